// A hart with a vector unit over the test stand-ins, the vector encodings
// worked from the ISA's encoding tables, and direct access to the register
// file, the vector type and the handler builds of a row.
#pragma once

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/instructions/insn_rows.h"
#include "riscv/processor.h"
#include "riscv/trap.h"
#include "test_sim.h"
#include "isa_bits.h"

using namespace isa_bits;

constexpr reg_t CAUSE_ILLEGAL = 2;  // illegal instruction

constexpr reg_t VRAM = 0x80000000;

// ---- encodings -----------------------------------------------------------------
// funct3 of the OP-V major opcode.
enum vfunct3_t : uint32_t { OPIVV = 0, OPMVV = 2, OPIVI = 3, OPIVX = 4, OPMVX = 6, OPCFG = 7 };

inline uint32_t enc_v(uint32_t funct6, bool vm, unsigned vs2, unsigned vs1, uint32_t funct3, unsigned vd) {
  return (funct6 << 26) | (uint32_t(vm) << 25) | (vs2 << 20) | (vs1 << 15) | (funct3 << 12) | (vd << 7) | 0x57;
}
inline uint32_t enc_vsetvli(unsigned rd, unsigned rs1, uint32_t zimm11) {
  return ((zimm11 & 0x7ff) << 20) | (rs1 << 15) | (OPCFG << 12) | (rd << 7) | 0x57;
}
inline uint32_t enc_vsetivli(unsigned rd, unsigned uimm5, uint32_t zimm10) {
  return (3u << 30) | ((zimm10 & 0x3ff) << 20) | (uimm5 << 15) | (OPCFG << 12) | (rd << 7) | 0x57;
}
inline uint32_t enc_vsetvl(unsigned rd, unsigned rs1, unsigned rs2) {
  return (0x40u << 25) | (rs2 << 20) | (rs1 << 15) | (OPCFG << 12) | (rd << 7) | 0x57;
}
// vtype: vsew field (0..3 for 8..64), vlmul field (0..7), vta, vma.
inline reg_t vtype_of(unsigned sew_field, unsigned lmul_field, bool vta = false, bool vma = false) {
  return (reg_t(vma) << 7) | (reg_t(vta) << 6) | (sew_field << 3) | lmul_field;
}

struct vtrap_t {
  reg_t cause;
  reg_t tval;
};

// The eight builds in insn_desc_t field order.
enum build_t { FAST_RV32I, FAST_RV64I, FAST_RV32E, FAST_RV64E, LOGGED_RV32I, LOGGED_RV64I, LOGGED_RV32E, LOGGED_RV64E };

// The row of the instruction table the library carries for bits: of the
// matching rows, the one whose mask fixes the most bits.
inline const insn_row_t* vrow_of(reg_t bits) {
  const insn_row_t* best = nullptr;
  for (const auto& r : implemented_insn_rows())
    if (r.desc.matches(insn_t(bits)) && (!best || __builtin_popcountll(r.desc.mask) > __builtin_popcountll(best->desc.mask)))
      best = &r;
  return best;
}
inline insn_func_t build_of(const insn_desc_t& d, build_t b) {
  const insn_func_t f[8] = {d.fast_rv32i, d.fast_rv64i, d.fast_rv32e, d.fast_rv64e,
                            d.logged_rv32i, d.logged_rv64i, d.logged_rv32e, d.logged_rv64e};
  return f[b];
}

struct vector_fixture_t {
  explicit vector_fixture_t(const char* isa) : cfg(make_cfg(isa)), sim(cfg, VRAM, 0x1000) {
    hart = std::make_unique<processor_t>(isa, "MSU", &cfg, &sim, 0, false, stderr, std::cout);
    sim.harts[0] = hart.get();
    st().pc = VRAM;
    if (vu().VLEN) vs(1);
  }
  static cfg_t make_cfg(const char* isa) {
    cfg_t c;
    c.isa = isa;
    c.priv = "MSU";
    c.pmpregions = 0;
    c.num_triggers = 0;
    c.always_update_vtype = true;
    return c;
  }

  state_t& st() { return *hart->get_state(); }
  vectorUnit_t& vu() { return hart->VU(); }
  reg_t& x(unsigned r) { return st().xpr[r]; }

  // mstatus.VS: 0 Off, 1 Initial, 2 Clean, 3 Dirty.
  void vs(unsigned v) { st().mstatus->write((st().mstatus->read() & ~MSTATUS_VS) | (reg_t(v) << 9)); }
  unsigned vs() { return unsigned((st().mstatus->read() & MSTATUS_VS) >> 9); }

  // Sets the vector type and vl (AVL from a register, so vl = min(avl, VLMAX)).
  void config(reg_t vtype, reg_t avl) { vu().set_vl(1, 1, avl, vtype); }

  uint8_t* vreg(unsigned r) { return vu().reg_file + r * vu().vlenb; }
  std::vector<uint8_t> regfile() { return std::vector<uint8_t>(vreg(0), vreg(0) + 32 * vu().vlenb); }
  // Element n of width sew bits of the group at r, zero-extended.
  uint64_t get(unsigned r, reg_t n, unsigned sew) {
    uint64_t v = 0;
    memcpy(&v, vreg(r) + n * (sew / 8), sew / 8);
    return v;
  }
  void put(unsigned r, reg_t n, unsigned sew, uint64_t v) { memcpy(vreg(r) + n * (sew / 8), &v, sew / 8); }

  // Runs bits in one build (found through its table row) at pc; the next pc
  // is stored.  Answers the trap it raised, if any.
  std::optional<vtrap_t> run(reg_t bits, build_t b = LOGGED_RV64I, reg_t pc = VRAM) {
    const insn_row_t* row = vrow_of(bits);
    if (!row) return vtrap_t{~reg_t(0), 0};
    try {
      next_pc = build_of(row->desc, b)(hart.get(), insn_t(bits), pc);
    } catch (insn_trap_t& t) {
      return vtrap_t{t.cause, t.tval};
    }
    return std::nullopt;
  }

  // The vector registers entered in the commit log (kind 2).
  std::vector<unsigned> logged_vregs() {
    std::vector<unsigned> v;
    for (const auto& [k, val] : st().reg_write_log)
      if ((k & 0xf) == COMMIT_LOG_VREG) v.push_back(unsigned(k >> 4));
    return v;
  }
  bool marker_logged() { return st().reg_write_log.count(COMMIT_LOG_VMARKER) != 0; }

  cfg_t cfg;
  test_sim_t sim;
  std::unique_ptr<processor_t> hart;
  reg_t next_pc = 0;
};
