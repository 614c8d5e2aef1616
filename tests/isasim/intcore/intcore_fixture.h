// A hart over flat RAM at 0x80000000 (and a small device window at
// 0x40000000 that accepts loads and, when told, stores), with encoders for
// the instruction formats worked from the ISA's encoding tables, and a
// runner that executes one instruction the way the step loop would.
#pragma once

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/trap.h"
#include "test_sim.h"
#include "isa_bits.h"

using namespace isa_bits;

constexpr reg_t RAM = 0x80000000;
constexpr reg_t DEV = 0x40000000;
constexpr reg_t DEV_SIZE = 0x1000;

// RAM, plus a device window whose bytes are kept here.
struct intcore_sim_t : test_sim_t {
  explicit intcore_sim_t(const cfg_t& cfg) : test_sim_t(cfg, RAM, 0x20000), dev(DEV_SIZE, 0) {}
  bool mmio_load(reg_t a, size_t len, uint8_t* b) override {
    if (a < DEV || a + len > DEV + DEV_SIZE) return false;
    memcpy(b, &dev[a - DEV], len);
    return true;
  }
  bool mmio_store(reg_t a, size_t len, const uint8_t* b) override {
    if (!dev_writable || a < DEV || a + len > DEV + DEV_SIZE) return false;
    memcpy(&dev[a - DEV], b, len);
    return true;
  }
  std::vector<uint8_t> dev;
  bool dev_writable = true;
};

// ---- encoders --------------------------------------------------------------------
inline uint32_t enc_r(uint32_t f7, unsigned rs2, unsigned rs1, uint32_t f3, unsigned rd, uint32_t op) {
  return (f7 << 25) | (rs2 << 20) | (rs1 << 15) | (f3 << 12) | (rd << 7) | op;
}
inline uint32_t enc_i(int32_t imm, unsigned rs1, uint32_t f3, unsigned rd, uint32_t op) {
  return (uint32_t(imm & 0xfff) << 20) | (rs1 << 15) | (f3 << 12) | (rd << 7) | op;
}
inline uint32_t enc_s(int32_t imm, unsigned rs2, unsigned rs1, uint32_t f3, uint32_t op = 0x23) {
  return (uint32_t((imm >> 5) & 0x7f) << 25) | (rs2 << 20) | (rs1 << 15) | (f3 << 12) |
         (uint32_t(imm & 0x1f) << 7) | op;
}
inline uint32_t enc_b(int32_t imm, unsigned rs2, unsigned rs1, uint32_t f3) {
  return (uint32_t((imm >> 12) & 1) << 31) | (uint32_t((imm >> 5) & 0x3f) << 25) | (rs2 << 20) | (rs1 << 15) |
         (f3 << 12) | (uint32_t((imm >> 1) & 0xf) << 8) | (uint32_t((imm >> 11) & 1) << 7) | 0x63;
}
inline uint32_t enc_u(uint32_t imm20, unsigned rd, uint32_t op) { return (imm20 << 12) | (rd << 7) | op; }
inline uint32_t enc_j(int32_t imm, unsigned rd) {
  return (uint32_t((imm >> 20) & 1) << 31) | (uint32_t((imm >> 1) & 0x3ff) << 21) |
         (uint32_t((imm >> 11) & 1) << 20) | (uint32_t((imm >> 12) & 0xff) << 12) | (rd << 7) | 0x6f;
}
// AMO / LR / SC: funct5, aq = rl = 0.
inline uint32_t enc_amo(uint32_t f5, unsigned rs2, unsigned rs1, uint32_t width_f3, unsigned rd) {
  return enc_r(f5 << 2, rs2, rs1, width_f3, rd, 0x2f);
}
inline uint32_t enc_csr(uint32_t f3, unsigned csr, unsigned rs1, unsigned rd) {
  return (csr << 20) | (rs1 << 15) | (f3 << 12) | (rd << 7) | 0x73;
}

struct trap_seen_t {
  reg_t cause;
  reg_t tval;  // instruction bits for instruction traps, the address for memory traps
};

struct intcore_fixture_t {
  explicit intcore_fixture_t(const char* isa, const char* priv = "MSU", bool misaligned = false)
      : cfg(make_cfg(isa, priv, misaligned)), sim(cfg) {
    hart = std::make_unique<processor_t>(isa, priv, &cfg, &sim, 0, false, stderr, std::cout);
    sim.harts[0] = hart.get();
    start = hart->get_xlen() == 32 ? reg_t(int64_t(int32_t(uint32_t(RAM)))) : RAM;
    st().pc = start;
  }
  static cfg_t make_cfg(const char* isa, const char* priv, bool misaligned) {
    cfg_t c;
    c.isa = isa;
    c.priv = priv;
    c.pmpregions = 0;
    c.num_triggers = 0;
    c.misaligned = misaligned;
    c.always_update_vtype = true;
    return c;
  }

  state_t& st() { return *hart->get_state(); }
  reg_t& x(unsigned r) { return st().xpr[r]; }
  mmu_t& mmu() { return *hart->get_mmu(); }

  // Executes one instruction at the current pc as the step loop would: a
  // serialising handler is called again with replay_serialized set; the
  // next pc is stored.  A trap propagates.
  void exec(reg_t bits) {
    const insn_t insn(bits);
    const insn_func_t f = hart->decode_insn(insn);
    const reg_t pc = st().pc;
    reg_t npc = f(hart.get(), insn, pc);
    if (npc == NPC_SERIALIZE_FIRST) {
      st().replay_serialized = true;
      npc = f(hart.get(), insn, pc);
    }
    if (npc != NPC_SERIALIZE_DONE) st().pc = npc;
  }
  // exec, answering the trap it raised (cause and carried value), if any.
  std::optional<trap_seen_t> try_exec(reg_t bits) {
    try {
      exec(bits);
    } catch (insn_trap_t& t) {
      return trap_seen_t{t.cause, t.tval};
    } catch (mem_trap_t& t) {
      return trap_seen_t{t.cause, t.tval};
    } catch (trap_t& t) {
      return trap_seen_t{t.cause, 0};
    }
    return std::nullopt;
  }

  char* host(reg_t pa) { return sim.addr_to_mem(pa); }
  template <typename T>
  T rd_mem(reg_t pa) {
    T v;
    memcpy(&v, host(pa), sizeof v);
    return v;
  }
  template <typename T>
  void wr_mem(reg_t pa, T v) {
    memcpy(host(pa), &v, sizeof v);
  }

  reg_t start;  // the first pc: RAM as the hart's XLEN holds it
  cfg_t cfg;
  intcore_sim_t sim;
  std::unique_ptr<processor_t> hart;
};

// Store reports seen since the capture was last cleared.
int count_trace_lines(const std::string& prefix);
