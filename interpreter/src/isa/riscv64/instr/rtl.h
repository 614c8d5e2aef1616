// The `rtl_` operations in which the execute handlers are written, and the
// conventions every handler follows:
//
//  - a handler takes the decode record, reads its operand cells and writes
//    its result to `dest` unconditionally (an x0 destination points at
//    `zero_null`, so the x0 entry of the register file is never written);
//  - the execution loop has already set the guest pc to `snpc`; a handler
//    that does not transfer control leaves it alone, one that does goes
//    through rtl_j / rtl_jr, which apply the forced jump target of a guided
//    execution;
//  - guest exceptions leave through longjmp_exception(cause), after the
//    trap value has been stored in cpu.trapInfo.tval where the cause has one.
#pragma once

#include "cpu/cpu.h"
#include "decode.h"
#include "fpu.h"
#include "intr.h"
#include "isa-def.h"
#include "memory/vaddr.h"
#include "mmu.h"
#include "state_seam.h"

// Relation codes of the compare operations.
enum {
  RELOP_FALSE = 0,
  RELOP_TRUE = 1,
  RELOP_EQ = 2,
  RELOP_NE = 3,
  RELOP_LT = 4,
  RELOP_GE = 5,
  RELOP_LE = 6,
  RELOP_GT = 7,
  RELOP_LTU = 8,
  RELOP_GEU = 9,
  RELOP_LEU = 10,
  RELOP_GTU = 11,
};

// A constant 0 cell, for operations whose instruction has no such source.
extern const rtlreg_t rzero;
// Handler scratch cells (s0..s3; t0 is a second name of the fourth).  The
// handlers here use locals; nothing outside one handler reads these.
extern rtlreg_t tmp_reg[4];

// Name of integer register `index` for trace text; an index outside 0..31
// stops with an assertion.
const char *reg_name(int index);

static inline bool interpret_relop(uint32_t relop, word_t a, word_t b) {
  switch (relop) {
    case RELOP_FALSE: return false;
    case RELOP_TRUE: return true;
    case RELOP_EQ: return a == b;
    case RELOP_NE: return a != b;
    case RELOP_LT: return (sword_t)a < (sword_t)b;
    case RELOP_GE: return (sword_t)a >= (sword_t)b;
    case RELOP_LE: return (sword_t)a <= (sword_t)b;
    case RELOP_GT: return (sword_t)a > (sword_t)b;
    case RELOP_LTU: return a < b;
    case RELOP_GEU: return a >= b;
    case RELOP_LEU: return a <= b;
    case RELOP_GTU: return a > b;
    default: vorel_assert(0); return false;
  }
}

static inline word_t sext32(word_t x) { return (word_t)(sword_t)(int32_t)(uint32_t)x; }
static inline word_t zext32(word_t x) { return (uint32_t)x; }

/* ---- data movement ------------------------------------------------------ */

static inline void rtl_li(Decode *, rtlreg_t *dest, word_t imm) { *dest = imm; }
static inline void rtl_mv(Decode *, rtlreg_t *dest, const rtlreg_t *src) { *dest = *src; }
static inline void rtl_not(Decode *, rtlreg_t *dest, const rtlreg_t *src) { *dest = ~*src; }

static inline void rtl_sext(Decode *, rtlreg_t *dest, const rtlreg_t *src, int width) {
  vorel_assert(width == 1 || width == 2 || width == 4);
  int sh = 64 - 8 * width;
  *dest = (word_t)((sword_t)(*src << sh) >> sh);
}
static inline void rtl_zext(Decode *, rtlreg_t *dest, const rtlreg_t *src, int width) {
  vorel_assert(width == 1 || width == 2 || width == 4);
  *dest = *src & BITMASK(8 * width);
}

/* ---- arithmetic and logic ----------------------------------------------- */

#define RTL_BINARY(name, expr) \
  static inline void rtl_##name(Decode *, rtlreg_t *dest, const rtlreg_t *src1, \
                                const rtlreg_t *src2) { \
    word_t a = *src1, b = *src2; \
    *dest = (expr); \
  } \
  static inline void rtl_##name##i(Decode *, rtlreg_t *dest, const rtlreg_t *src1, word_t imm) { \
    word_t a = *src1, b = imm; \
    *dest = (expr); \
  }

// clang-format off
RTL_BINARY(add, a + b)
RTL_BINARY(sub, a - b)
RTL_BINARY(and, a & b)
RTL_BINARY(or, a | b)
RTL_BINARY(xor, a ^ b)
RTL_BINARY(shl, a << (b & 63))
RTL_BINARY(shr, a >> (b & 63))
RTL_BINARY(sar, (word_t)((sword_t)a >> (b & 63)))
RTL_BINARY(addw, sext32(a + b))
RTL_BINARY(subw, sext32(a - b))
RTL_BINARY(shlw, sext32((uint32_t)a << (b & 31)))
RTL_BINARY(shrw, sext32((uint32_t)a >> (b & 31)))
RTL_BINARY(sarw, sext32((uint32_t)((int32_t)(uint32_t)a >> (b & 31))))
RTL_BINARY(mulw, sext32((uint32_t)a * (uint32_t)b))
RTL_BINARY(mulu_lo, a * b)
RTL_BINARY(mulu_hi, (word_t)(((unsigned __int128)a * b) >> 64))
RTL_BINARY(muls_hi, (word_t)(((__int128)(sword_t)a * (sword_t)b) >> 64))
RTL_BINARY(divu_q, a / b)
RTL_BINARY(divu_r, a % b)
RTL_BINARY(divs_q, (word_t)((sword_t)a / (sword_t)b))
RTL_BINARY(divs_r, (word_t)((sword_t)a % (sword_t)b))
RTL_BINARY(min, (sword_t)a < (sword_t)b ? a : b)
RTL_BINARY(max, (sword_t)a > (sword_t)b ? a : b)
RTL_BINARY(minu, a < b ? a : b)
RTL_BINARY(maxu, a > b ? a : b)
// clang-format on
#undef RTL_BINARY

static inline void rtl_setrelop(Decode *, uint32_t relop, rtlreg_t *dest, const rtlreg_t *src1,
                                const rtlreg_t *src2) {
  *dest = interpret_relop(relop, *src1, *src2);
}
static inline void rtl_setrelopi(Decode *, uint32_t relop, rtlreg_t *dest, const rtlreg_t *src1,
                                 word_t imm) {
  *dest = interpret_relop(relop, *src1, imm);
}
static inline void rtl_mux(Decode *, rtlreg_t *dest, const rtlreg_t *cond, const rtlreg_t *src1,
                           const rtlreg_t *src2) {
  *dest = *cond != 0 ? *src1 : *src2;
}

/* ---- control transfer --------------------------------------------------- */

// The next pc, replaced by the forced jump target while a guided execution
// asks for one (taken or not taken alike).
static inline void rtl_j(Decode *, vaddr_t target) {
  if (cpu.guided_exec && cpu.execution_guide.force_set_jump_target)
    target = cpu.execution_guide.jump_target;
  cpu.pc = target;
}
static inline void rtl_jr(Decode *s, const rtlreg_t *target) { rtl_j(s, *target); }
static inline void rtl_jrelop(Decode *s, uint32_t relop, const rtlreg_t *src1, const rtlreg_t *src2,
                              vaddr_t target) {
  rtl_j(s, interpret_relop(relop, *src1, *src2) ? target : s->snpc);
}

// Takes exception `cause` with return pc `ret_pc`: the trap entry returns the
// handler address, which becomes the next pc.
static inline void rtl_trap(Decode *s, vaddr_t ret_pc, word_t cause) {
  rtlreg_t epc = ret_pc, handler = 0;
  rtl_hostcall(s, HOSTCALL_TRAP, &handler, &epc, nullptr, cause);
  rtl_jr(s, &handler);
}

/* ---- memory ------------------------------------------------------------- */

static inline void record_mem_event(vaddr_t addr, bool is_load) {
  cpu.query_mem_event.pc = cpu.debug.current_pc;
  cpu.query_mem_event.mem_access = true;
  cpu.query_mem_event.mem_access_is_load = is_load;
  cpu.query_mem_event.mem_access_vaddr = addr;
}

// Zero-extending load; records the access.
static inline void rtl_lm(Decode *s, rtlreg_t *dest, const rtlreg_t *addr, word_t offset, int len,
                          int mmu_mode) {
  vaddr_t a = *addr + offset;
  word_t v = vaddr_read(s, a, len, mmu_mode);
  *dest = len == 8 ? v : v & BITMASK(8 * len);
  record_mem_event(a, true);
}

// Sign-extending load; no record.
static inline void rtl_lms(Decode *s, rtlreg_t *dest, const rtlreg_t *addr, word_t offset, int len,
                           int mmu_mode) {
  vaddr_t a = *addr + offset;
  word_t v = vaddr_read(s, a, len, mmu_mode);
  switch (len) {
    case 1: *dest = (word_t)(sword_t)(int8_t)v; break;
    case 2: *dest = (word_t)(sword_t)(int16_t)v; break;
    case 4: *dest = (word_t)(sword_t)(int32_t)v; break;
    default: *dest = v; break;
  }
}

// Store of the low len bytes of *data; records the access.
static inline void rtl_sm(Decode *s, const rtlreg_t *data, const rtlreg_t *addr, word_t offset,
                          int len, int mmu_mode) {
  vaddr_t a = *addr + offset;
  vaddr_write(s, a, len, *data, mmu_mode);
  record_mem_event(a, false);
}

// The checked read-modify-write path of LR, SC, AMO and CAS.
void rtl_amo_slow_path(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2);
