// Instruction bits, instruction handlers and the rows of a hart's opcode
// table.
//
// A row pairs a bit pattern with eight compiled builds of one handler: XLEN
// 32 or 64, 32 or 16 integer registers (E), without or with commit logging.
// The builds are listed once, in INSN_BUILDS, in their field order; the row,
// the handler names and the choice of a build all follow from that list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "riscv/reg.h"

typedef int64_t sreg_t;
typedef reg_t addr_t;

class processor_t;

// The instruction bits zero-extended to 64 bits: the 16-bit parcel of a
// compressed instruction (low two bits not both 1) or the 32-bit instruction
// (low two bits 11) assembled from two parcels.
//
// The members below are the one statement of where each operand field sits
// in an encoding; the handlers and the disassembler both read fields through
// them. Register numbers and unsigned fields come back as unsigned or reg_t,
// signed immediates sign-extended to sreg_t.
class insn_t {
 public:
  insn_t() = default;
  insn_t(reg_t bits) : b(bits) {}
  reg_t bits() const { return b; }
  // Length in bytes: 4 when the low two bits are both 1, else 2.
  int length() const { return (b & 3) == 3 ? 4 : 2; }

  // A field: `len` bits from bit `lo` up.
  struct field_t {
    unsigned lo, len;
    // The field's bits in place, for masks narrowed on a field.
    constexpr uint32_t mask() const { return uint32_t(((uint64_t(1) << len) - 1) << lo); }
    // v cut to the field's width and put in place, for building an instruction.
    constexpr uint32_t place(uint32_t v) const { return (v << lo) & mask(); }
  };
  static constexpr field_t RD{7, 5}, RS1{15, 5}, RS2{20, 5}, RS3{27, 5}, IMM12{20, 12}, U20{12, 20};

  // ---- 32-bit formats ----------------------------------------------------
  unsigned rd() const { return unsigned(x(RD)); }
  unsigned rs1() const { return unsigned(x(RS1)); }
  unsigned rs2() const { return unsigned(x(RS2)); }
  unsigned rs3() const { return unsigned(x(RS3)); }
  unsigned funct3() const { return unsigned(x(12, 3)); }
  unsigned rm() const { return funct3(); }  // floating-point rounding mode
  unsigned shamt() const { return unsigned(x(20, 6)); }
  unsigned csr() const { return unsigned(x(IMM12)); }
  reg_t zimm() const { return x(RS1); }  // CSR immediates, rs1 as a number
  sreg_t i_imm() const { return sx(20, 12); }
  sreg_t s_imm() const { return sext(x(7, 5) | x(25, 7) << 5, 12); }
  // The reverse of s_imm: a 12-bit offset placed in the S-immediate bits.
  static constexpr uint32_t s_imm_bits(uint32_t imm) {
    return (imm & 0x1f) << 7 | ((imm >> 5) & 0x7f) << 25;
  }
  sreg_t b_imm() const {
    return sext(x(8, 4) << 1 | x(25, 6) << 5 | x(7, 1) << 11 | x(31, 1) << 12, 13);
  }
  sreg_t u_imm() const { return sext(x(12, 20) << 12, 32); }
  sreg_t j_imm() const {
    return sext(x(21, 10) << 1 | x(20, 1) << 11 | x(12, 8) << 12 | x(31, 1) << 20, 21);
  }
  // The reverse of j_imm: a byte offset (even, +-1 MiB) placed in the
  // J-immediate bits, for building a jal.
  static constexpr uint32_t j_imm_bits(uint32_t off) {
    return ((off >> 1) & 0x3ff) << 21 | ((off >> 11) & 1) << 20 | ((off >> 12) & 0xff) << 12 |
           ((off >> 20) & 1) << 31;
  }
  reg_t u_field() const { return x(U20); }  // the 20 bits of U, unshifted (lui, lpad label)
  // fence: predecessor and successor sets, bits I O R W from high to low.
  unsigned fence_pred() const { return unsigned(x(24, 4)); }
  unsigned fence_succ() const { return unsigned(x(20, 4)); }
  // Scalar cryptography: byte select and round number.
  unsigned bs() const { return unsigned(x(30, 2)); }
  unsigned rcon() const { return unsigned(x(20, 4)); }

  // ---- compressed formats ------------------------------------------------
  unsigned rvc_rd() const { return rd(); }  // also rs1 of the CI/CR forms
  unsigned rvc_rs2() const { return unsigned(x(2, 5)); }
  unsigned rvc_rs1s() const { return 8 + unsigned(x(7, 3)); }          // rs1' / rd'
  unsigned rvc_rs2s() const { return 8 + unsigned(x(2, 3)); }          // rs2' / rd'
  sreg_t rvc_imm() const { return sext(x(2, 5) | x(12, 1) << 5, 6); }  // CI, 6 bits signed
  unsigned rvc_shamt() const { return unsigned(x(2, 5) | x(12, 1) << 5); }
  sreg_t rvc_lui_imm() const { return rvc_imm() << 12; }
  reg_t rvc_addi4spn_imm() const {
    return x(6, 1) << 2 | x(5, 1) << 3 | x(11, 2) << 4 | x(7, 4) << 6;
  }
  sreg_t rvc_addi16sp_imm() const {
    return sext(x(6, 1) << 4 | x(2, 1) << 5 | x(5, 1) << 6 | x(3, 2) << 7 | x(12, 1) << 9, 10);
  }
  reg_t rvc_lwsp_imm() const { return x(4, 3) << 2 | x(12, 1) << 5 | x(2, 2) << 6; }
  reg_t rvc_ldsp_imm() const { return x(5, 2) << 3 | x(12, 1) << 5 | x(2, 3) << 6; }
  reg_t rvc_swsp_imm() const { return x(9, 4) << 2 | x(7, 2) << 6; }
  reg_t rvc_sdsp_imm() const { return x(10, 3) << 3 | x(7, 3) << 6; }
  reg_t rvc_lw_imm() const { return x(6, 1) << 2 | x(10, 3) << 3 | x(5, 1) << 6; }
  reg_t rvc_ld_imm() const { return x(10, 3) << 3 | x(5, 2) << 6; }
  sreg_t rvc_b_imm() const {
    return sext(x(3, 2) << 1 | x(10, 2) << 3 | x(2, 1) << 5 | x(5, 2) << 6 | x(12, 1) << 8, 9);
  }
  sreg_t rvc_j_imm() const {
    return sext(x(3, 3) << 1 | x(11, 1) << 4 | x(2, 1) << 5 | x(7, 1) << 6 | x(6, 1) << 7 |
                    x(9, 2) << 8 | x(8, 1) << 10 | x(12, 1) << 11,
                12);
  }
  // Compressed byte and halfword loads and stores: the byte offset.
  reg_t rvc_lbimm() const { return x(6, 1) | x(5, 1) << 1; }
  reg_t rvc_lhimm() const { return x(5, 1) << 1; }
  // Push/pop: the register-list code and the extra stack units (16 bytes each).
  unsigned rvc_rlist() const { return unsigned(x(4, 4)); }
  unsigned rvc_spimm() const { return unsigned(x(2, 2)); }
  // Push/pop: the bytes the stack moves by, the register list's base for
  // the XLEN plus 16 for each spimm unit (0 base for the reserved lists).
  reg_t rvc_stack_adj(unsigned xlen) const {
    const unsigned rlist = rvc_rlist();
    const reg_t base = rlist < 4    ? 0  // reserved lists
                       : xlen == 64 ? (rlist == 15   ? 112
                                       : rlist == 14 ? 96
                                                     : 16 * ((rlist - 4) / 2 + 1))
                                    : (rlist == 15   ? 64
                                       : rlist >= 12 ? 48
                                       : rlist >= 8  ? 32
                                                     : 16);
    return base + 16 * rvc_spimm();
  }
  // cm.mva01s / cm.mvsa01: the two saved-register codes r1s and r2s, and
  // the s-register a code names (s0, s1, s2..s7).
  unsigned rvc_r1sc() const { return unsigned(x(7, 3)); }
  unsigned rvc_r2sc() const { return unsigned(x(2, 3)); }
  static unsigned rvc_sreg(unsigned code) { return code < 2 ? 8 + code : 16 + code; }
  // Table jump: the entry index.
  unsigned rvc_index() const { return unsigned(x(2, 8)); }

  // ---- vector formats ----------------------------------------------------
  unsigned v_vm() const { return unsigned(x(25, 1)); }  // 1: unmasked
  unsigned v_nf() const { return unsigned(x(29, 3)); }  // fields minus one
  sreg_t v_simm5() const { return sx(15, 5); }
  reg_t v_zimm5() const { return x(15, 5); }
  reg_t v_zimm6() const { return x(15, 5) | x(26, 1) << 5; }
  reg_t v_zimm10() const { return x(20, 10); }  // vsetivli
  reg_t v_zimm11() const { return x(20, 11); }  // vsetvli

 private:
  reg_t x(unsigned lo, unsigned len) const { return (b >> lo) & ((reg_t(1) << len) - 1); }
  reg_t x(field_t f) const { return x(f.lo, f.len); }
  static sreg_t sext(reg_t v, unsigned len) { return sreg_t(v << (64 - len)) >> (64 - len); }
  sreg_t sx(unsigned lo, unsigned len) const { return sext(x(lo, len), len); }

  reg_t b = 0;
};

// A handler takes the hart, the instruction and its pc, and answers the next
// pc (always even) or one of the two serialisation codes below.
typedef reg_t (*insn_func_t)(processor_t*, insn_t, reg_t);

// Nothing was done: leave the batch, then run the instruction again with
// state_t::replay_serialized set.
constexpr reg_t NPC_SERIALIZE_FIRST = 3;
// Done, and the next pc is already in state_t::pc: leave the batch.
constexpr reg_t NPC_SERIALIZE_DONE = 5;

// The eight handler builds in field order:
// X(build, logged, rve, rv64, extra...), `extra` passed through from the use.
#define INSN_BUILDS(X, ...) \
  X(fast_rv32i, false, false, false, __VA_ARGS__) \
  X(fast_rv64i, false, false, true, __VA_ARGS__) \
  X(fast_rv32e, false, true, false, __VA_ARGS__) \
  X(fast_rv64e, false, true, true, __VA_ARGS__) \
  X(logged_rv32i, true, false, false, __VA_ARGS__) \
  X(logged_rv64i, true, false, true, __VA_ARGS__) \
  X(logged_rv32e, true, true, false, __VA_ARGS__) \
  X(logged_rv64e, true, true, true, __VA_ARGS__)

// One row of the opcode table.
struct insn_desc_t {
  reg_t match;  // the row matches bits b when (b & mask) == match
  reg_t mask;
#define INSN_BUILD_FIELD(build, logged, rve, rv64, ...) insn_func_t build;
  INSN_BUILDS(INSN_BUILD_FIELD)
#undef INSN_BUILD_FIELD

  bool matches(insn_t insn) const { return (insn.bits() & mask) == match; }

  // Field index of a build among the eight, counting fast_rv32i as 0.
  static constexpr int build_index(bool logged, bool rve, bool rv64) {
    return (logged ? 4 : 0) + (rve ? 2 : 0) + (rv64 ? 1 : 0);
  }

  // The build for the hart's commit-logging switch, misa.E and XLEN.
  insn_func_t func(bool logged, bool rve, bool rv64) const {
    return this->*builds[build_index(logged, rve, rv64)];
  }

  bool all_builds_set() const {
    for (auto field : builds)
      if (!(this->*field)) return false;
    return true;
  }

  static constexpr insn_func_t insn_desc_t::*builds[8] = {
#define INSN_BUILD_MEMBER(build, logged, rve, rv64, ...) &insn_desc_t::build,
      INSN_BUILDS(INSN_BUILD_MEMBER)
#undef INSN_BUILD_MEMBER
  };

  // The catch-all row: match 0, mask 0, illegal_instruction in every build.
  static const insn_desc_t illegal_instruction;
};

static_assert(insn_desc_t::build_index(false, false, false) == 0 &&
              insn_desc_t::build_index(true, true, true) == 7);

// Handler of the catch-all row: throws trap_illegal_instruction carrying the
// low 32 bits of the instruction; never returns.
[[noreturn]] reg_t illegal_instruction(processor_t* p, insn_t insn, reg_t pc);

// The eight builds of the handler of row `name` (fast_rv32i_name ...
// logged_rv64e_name): declared, and named in row order for a row initialiser.
#define INSN_DECLARE_BUILD(build, logged, rve, rv64, name) \
  reg_t build##_##name(processor_t*, insn_t, reg_t);
#define INSN_DECLARE_HANDLERS(name) INSN_BUILDS(INSN_DECLARE_BUILD, name)
#define INSN_BUILD_NAME(build, logged, rve, rv64, name) build##_##name,
// insn_desc_t{match, mask, the eight builds of row `name`}
#define INSN_DESC(name, match, mask) \
  insn_desc_t { (match), (mask), INSN_BUILDS(INSN_BUILD_NAME, name) }
