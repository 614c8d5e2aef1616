// What an instruction body works with: the hart, the instruction bits and
// its pc, seen through one of the eight handler builds.
//
// A body is a function template `reg_t insn_<name>(C& c)` over the build's
// context type insn_ctx<LOGGED, RVE, RV64>; the family translation unit
// instantiates it once per build (insn_family.h).  Everything a build
// changes is decided here at compile time:
//   XLEN 32   every register value and pc written is the sign extension of
//             its low 32 bits (sext_xlen);
//   E         a register number of 16 or more raises illegal instruction
//             where the register is used;
//   logged    a register write first records (rd << 4) -> value in
//             reg_write_log, x0 included.
#pragma once

#include <cstdint>

#include "riscv/decode.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/trap.h"

// The instruction bodies name CSR fields (MSTATUS_MPP, ENVCFG_LPE, ...)
// unqualified; only handler translation units include this header.
using namespace csr_bits;

// Register-use masks for insn_ctx::uses.
enum insn_reg_use_t : unsigned { USE_RD = 1, USE_RS1 = 2, USE_RS2 = 4 };

template <bool LOGGED, bool RVE, bool RV64>
class insn_ctx {
 public:
  static constexpr bool logged = LOGGED;
  static constexpr bool rve = RVE;
  static constexpr bool rv64 = RV64;
  static constexpr unsigned xlen = RV64 ? 64 : 32;

  // `column`: the row's extension column in the instruction table.
  insn_ctx(processor_t* p, insn_t insn, reg_t pc, const insn_ext_t& column)
      : p(p), s(*p->get_state()), insn(insn), b(insn.bits()), pc(pc), column(column) {}

  // ---- instruction fields: insn_t's extractors under the bodies' names ----
  unsigned rd() const { return insn.rd(); }
  unsigned rs1() const { return insn.rs1(); }
  unsigned rs2() const { return insn.rs2(); }
  unsigned funct3() const { return insn.funct3(); }
  unsigned shamt() const { return insn.shamt(); }
  unsigned csr() const { return insn.csr(); }
  reg_t zimm() const { return insn.zimm(); }
  sreg_t i_imm() const { return insn.i_imm(); }
  sreg_t s_imm() const { return insn.s_imm(); }
  sreg_t b_imm() const { return insn.b_imm(); }
  sreg_t u_imm() const { return insn.u_imm(); }
  sreg_t j_imm() const { return insn.j_imm(); }

  // Compressed fields.
  unsigned c_rd() const { return insn.rvc_rd(); }  // also rs1 of the CI/CR forms
  unsigned c_rs2() const { return insn.rvc_rs2(); }
  unsigned c_rs1s() const { return insn.rvc_rs1s(); }  // rs1' / rd'
  unsigned c_rs2s() const { return insn.rvc_rs2s(); }  // rs2' / rd'
  sreg_t c_imm() const { return insn.rvc_imm(); }      // CI, 6 bits signed
  unsigned c_shamt() const { return insn.rvc_shamt(); }
  reg_t c_addi4spn_imm() const { return insn.rvc_addi4spn_imm(); }
  sreg_t c_addi16sp_imm() const { return insn.rvc_addi16sp_imm(); }
  sreg_t c_lui_imm() const { return insn.rvc_lui_imm(); }
  reg_t c_lwsp_imm() const { return insn.rvc_lwsp_imm(); }
  reg_t c_ldsp_imm() const { return insn.rvc_ldsp_imm(); }
  reg_t c_swsp_imm() const { return insn.rvc_swsp_imm(); }
  reg_t c_sdsp_imm() const { return insn.rvc_sdsp_imm(); }
  reg_t c_lw_imm() const { return insn.rvc_lw_imm(); }
  reg_t c_ld_imm() const { return insn.rvc_ld_imm(); }
  sreg_t c_j_imm() const { return insn.rvc_j_imm(); }
  sreg_t c_b_imm() const { return insn.rvc_b_imm(); }

  // ---- traps and tests ---------------------------------------------------------
  [[noreturn]] void illegal() const { throw trap_illegal_instruction(false, b); }
  [[noreturn]] void virtual_insn() const { throw trap_virtual_instruction(false, b); }
  void require(bool ok) const {
    if (!ok) illegal();
  }
  // A letter: its misa bit now; anything else: the hart's enabled table.
  bool has(unsigned char letter) const { return p->extension_enabled(letter); }
  bool has(isa_extension_t ext) const { return p->extension_enabled(ext); }
  // The row's extension column, for a frame that tests it at its own step
  // (an INSN_LATE row; the decode has already tested every other row's).
  void require_column() const { require(p->column_holds(column)); }
  void require_rv64() const {
    if constexpr (!RV64) illegal();
  }
  // The E limit on one register number.
  void reg_ok(unsigned r) const {
    if constexpr (RVE) {
      if (r >= 16) illegal();
    }
  }
  // The E limit on the named fields, before any effect.
  void uses(unsigned fields) const {
    if constexpr (RVE) {
      if (fields & USE_RD) reg_ok(rd());
      if (fields & USE_RS1) reg_ok(rs1());
      if (fields & USE_RS2) reg_ok(rs2());
    }
  }

  // ---- registers -------------------------------------------------------------
  reg_t x(unsigned r) const {
    reg_ok(r);
    return s.xpr[r];
  }
  // Writes v as the build leaves it (sign-extended at XLEN 32): logged
  // first, x0 discarded.
  void set_x(unsigned r, reg_t v) {
    reg_ok(r);
    v = sext_xlen(v);
    if constexpr (LOGGED) s.reg_write_log[(reg_t(r) << 4) | COMMIT_LOG_XPR] = float128_t{{v, 0}};
    if (r) s.xpr[r] = v;
  }
  // An XLEN-wide value of a register: the low 32 bits zero-extended at XLEN 32.
  reg_t ux(unsigned r) const { return zext_xlen(x(r)); }
  sreg_t sx(unsigned r) const { return sreg_t(sext_xlen(x(r))); }

  void set_f(unsigned r, float128_t v) {
    if constexpr (LOGGED) s.reg_write_log[(reg_t(r) << 4) | COMMIT_LOG_FPR] = v;
    s.fpr[r] = v;
  }

  // ---- values and pcs ----------------------------------------------------------
  static reg_t sext32(reg_t v) { return reg_t(sreg_t(int32_t(uint32_t(v)))); }
  static reg_t sext_xlen(reg_t v) { return RV64 ? v : sext32(v); }
  static reg_t zext_xlen(reg_t v) { return RV64 ? v : (v & 0xffffffff); }
  // The sequential pc after an instruction of len bytes.
  reg_t next(unsigned len = 4) const { return sext_xlen(pc + len); }
  // A branch or jump target: instruction address misaligned when bit 1 is
  // set and Zca is off.
  reg_t jump_target(reg_t target) const {
    target = sext_xlen(target);
    if ((target & 2) && !has(EXT_ZCA)) throw trap_instruction_address_misaligned(s.v, target, 0, 0);
    return target;
  }
  // A pc the handler stores itself: sign-extended from XLEN like every pc,
  // bit 1 cleared while Zca is off.
  reg_t pc_mask(reg_t v) const { return sext_xlen(has(EXT_ZCA) ? v : (v & ~reg_t(2))); }

  mmu_t* mmu() const { return p->get_mmu(); }

  processor_t* const p;
  state_t& s;
  const insn_t insn;
  const reg_t b;
  const reg_t pc;
  const insn_ext_t& column;
};
