// Helpers shared by the scalar and vector floating-point engines: operand
// extraction from 64-bit cells and the library's flag state.
#pragma once

#include "common.h"
#include "fpu.h"

#include "softfloat.h"
#include "softfloat_riscv.h"

// A narrow scalar operand is NaN-boxed: the low bits count only when every
// higher bit of the cell is one; otherwise the operand is the default NaN.
static inline uint16_t unboxf16(uint64_t cell) {
  return (cell & HFBOX_MASK) == HFBOX_MASK ? (uint16_t)cell : 0x7E00;
}
static inline uint32_t unboxf32(uint64_t cell) {
  return (cell & FBOX_MASK) == FBOX_MASK ? (uint32_t)cell : 0x7FC00000;
}

// Scalar cell values as library values.
static inline float16_t rtlToF16(uint64_t cell) { return float16_t{unboxf16(cell)}; }
static inline float32_t rtlToF32(uint64_t cell) { return float32_t{unboxf32(cell)}; }
static inline float64_t rtlToF64(uint64_t cell) { return float64_t{cell}; }

// Vector element values: the low bits, no unboxing.
static inline float16_t rtlToVF16(uint64_t cell) { return float16_t{(uint16_t)cell}; }
static inline float32_t rtlToVF32(uint64_t cell) { return float32_t{(uint32_t)cell}; }

// Library flags as FPCALL_EX_* bits (the same positions).
static inline uint32_t fp_get_exception() {
  return softfloat_exceptionFlags &
         (FPCALL_EX_NX | FPCALL_EX_UF | FPCALL_EX_OF | FPCALL_EX_DZ | FPCALL_EX_NV);
}
static inline void fp_clear_exception() { softfloat_exceptionFlags = 0; }

// Moves raised flags into fflags and clears them in the library; nothing is
// called when no flag was raised.
static inline void fp_transfer_exception() {
  if (softfloat_exceptionFlags != 0) {
    isa_fp_set_ex(fp_get_exception());
    fp_clear_exception();
  }
}

// The fatal end of an operation code that the engine does not implement.
[[noreturn]] void fp_unsupported(uint32_t op);
