// The scalar floating-point engine: one operation of an F, D, Zfh or Zfa
// instruction on NaN-boxed operand cells, with the rounding mode of the
// instruction and the raised flags accumulated into fflags.
#include "fp_formats.h"
#include "cpu/cpu.h"
#include "isa/riscv64/instr/decode.h"
#include "intr.h"

void fp_unsupported(uint32_t op) { panic("op = %d not supported", (int)op); }

namespace {

// Operations whose effect is the same at every width, given the unboxed
// operands a and b and the unboxed destination value d. Returns false for a
// code it does not know.
template <class F>
bool scalar_op(uint32_t op, rtlreg_t *dest, const rtlreg_t *src1, uint64_t a_raw, uint64_t b_raw,
               uint64_t d_raw) {
  using T = typename F::T;
  const T a = F::make(a_raw), b = F::make(b_raw);
  const uint8_t rm = softfloat_roundingMode;
  switch (op) {
    case FPCALL_ADD: *dest = F::raw(F::add(a, b)); return true;
    case FPCALL_SUB: *dest = F::raw(F::sub(a, b)); return true;
    case FPCALL_MUL: *dest = F::raw(F::mul(a, b)); return true;
    case FPCALL_DIV: *dest = F::raw(F::div(a, b)); return true;
    case FPCALL_SQRT: *dest = F::raw(F::sqrt(a)); return true;
    case FPCALL_MADD: *dest = F::raw(F::mulAdd(a, b, F::make(d_raw))); return true;
    // Integer sources are the raw cell.
    case FPCALL_I32ToF: *dest = F::raw(F::from_i32((int32_t)*src1)); return true;
    case FPCALL_U32ToF: *dest = F::raw(F::from_ui32((uint32_t)*src1)); return true;
    case FPCALL_I64ToF: *dest = F::raw(F::from_i64((int64_t)*src1)); return true;
    case FPCALL_U64ToF: *dest = F::raw(F::from_ui64(*src1)); return true;
    case FPCALL_FToI32: *dest = (uint64_t)(int64_t)F::to_i32(a, rm); return true;
    case FPCALL_FToU32: *dest = (uint64_t)F::to_ui32(a, rm); return true;
    case FPCALL_FToI64: *dest = (uint64_t)F::to_i64(a, rm); return true;
    case FPCALL_FToU64: *dest = F::to_ui64(a, rm); return true;
    case FPCALL_FROUND: *dest = F::raw(F::roundToInt(a, rm, false)); return true;
    case FPCALL_FROUNDNX: *dest = F::raw(F::roundToInt(a, rm, true)); return true;
    case FPCALL_MAX: *dest = F::raw(F::max(a, b)); return true;
    case FPCALL_MIN: *dest = F::raw(F::min(a, b)); return true;
    case FPCALL_LE: *dest = F::le(a, b); return true;
    case FPCALL_EQ: *dest = F::eq(a, b); return true;
    case FPCALL_LT: *dest = F::lt(a, b); return true;
    case FPCALL_FLEQ: *dest = F::le_quiet(a, b); return true;
    case FPCALL_FLTQ: *dest = F::lt_quiet(a, b); return true;
    case FPCALL_MAXM: *dest = F::raw(F::maxm(a, b)); return true;
    case FPCALL_MINM: *dest = F::raw(F::minm(a, b)); return true;
    // The index is the instruction's 5-bit rs1 field; only those bits count.
    case FPCALL_FLI: *dest = F::raw(F::fli((unsigned)(*src1 & 31))); return true;
    default: return false;
  }
}

bool scalar_w16(uint32_t op, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2) {
  const uint16_t a = unboxf16(*src1), b = unboxf16(*src2);
  switch (op) {
    case FPCALL_F16ToF32: *dest = f16_to_f32(float16_t{a}).v; return true;
    case FPCALL_F16ToF64: *dest = f16_to_f64(float16_t{a}).v; return true;
    case FPCALL_SGNJ: *dest = (a & 0x7FFF) | (b & 0x8000); return true;
    case FPCALL_SGNJN: *dest = (a & 0x7FFF) | (~b & 0x8000); return true;
    case FPCALL_SGNJX: *dest = (a & 0x7FFF) | ((a ^ b) & 0x8000); return true;
  }
  return op <= FPCALL_FLTQ && scalar_op<FmtF16>(op, dest, src1, a, b, unboxf16(*dest));
}

bool scalar_w32(uint32_t op, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2) {
  const uint32_t a = unboxf32(*src1), b = unboxf32(*src2);
  if (op == FPCALL_F32ToF16) {
    *dest = f32_to_f16(float32_t{a}).v;
    return true;
  }
  return scalar_op<FmtF32>(op, dest, src1, a, b, unboxf32(*dest));
}

bool scalar_w64(uint32_t op, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2) {
  const uint64_t a = *src1, b = *src2;
  switch (op) {
    case FPCALL_F32ToF64: *dest = f32_to_f64(rtlToF32(*src1)).v; return true;
    case FPCALL_F64ToF32: *dest = f64_to_f32(float64_t{a}).v; return true;
    case FPCALL_F64ToF16: *dest = f64_to_f16(float64_t{a}).v; return true;
    case FPCALL_FCVTMOD: *dest = (uint64_t)f64_fcvtmod(float64_t{a}); return true;
  }
  return scalar_op<FmtF64>(op, dest, src1, a, b, *dest);
}

}  // namespace

void rtl_fpcall(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2, word_t cmd) {
  isa_fp_csr_check();
  const uint32_t op = FPCALL_OP(cmd), w = FPCALL_W(cmd);
  if (op < FPCALL_NEED_RM) {
    uint32_t rm = isa_fp_get_rm(s);
    softfloat_roundingMode = (uint8_t)rm;
    isa_fp_rm_check(rm);
  }
  // Flags left behind by anything outside the engines never reach fflags.
  fp_clear_exception();

  bool done = true;
  switch (w) {
    case FPCALL_W16: done = op <= FPCALL_SGNJX && scalar_w16(op, dest, src1, src2); break;
    case FPCALL_W32: done = op <= FPCALL_FLTQ && scalar_w32(op, dest, src1, src2); break;
    case FPCALL_W64: done = op <= FPCALL_FLTQ && scalar_w64(op, dest, src1, src2); break;
    default: break;  // no operation at the other widths
  }
  if (!done) fp_unsupported(op);
  fp_transfer_exception();
}

void rtl_fclass(Decode *, rtlreg_t *fdest, const rtlreg_t *src, int width) {
  switch (width) {
    case FPCALL_W16: *fdest = f16_classify(rtlToF16(*src)); return;
    case FPCALL_W32: *fdest = f32_classify(rtlToF32(*src)); return;
    case FPCALL_W64: *fdest = f64_classify(rtlToF64(*src)); return;
  }
  vorel_assert(width >= FPCALL_W16 && width <= FPCALL_W64);
}
