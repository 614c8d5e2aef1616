// A hart over 2 MiB of flat RAM at 0x80000000 whose devices sit on a bus,
// and a page-table writer that lays out tables by the ISA's PTE format.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/devices.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/trap.h"
#include "test_sim.h"

constexpr reg_t RAM_BASE = 0x80000000;
constexpr reg_t RAM_SIZE = 0x200000;

// The simulator stand-in with its device accesses routed through a bus.
struct bus_sim_t : test_sim_t {
  bus_sim_t(const cfg_t& cfg) : test_sim_t(cfg, RAM_BASE, RAM_SIZE) {}
  bool mmio_load(reg_t a, size_t len, uint8_t* b) override { return bus.load(a, len, b); }
  bool mmio_store(reg_t a, size_t len, const uint8_t* b) override { return bus.store(a, len, b); }
  bus_t bus;
};

// PTE bits.
constexpr reg_t V = 1, R = 2, W = 4, X = 8, U = 16, G = 32, A = 64, D = 128;
constexpr reg_t RWX = R | W | X;
constexpr reg_t PBMT_NC = reg_t(1) << 61, PBMT_RSVD = reg_t(3) << 61, NAPOT = reg_t(1) << 63;

struct mmu_fixture_t {
  explicit mmu_fixture_t(const char* isa, bool misaligned = false, FILE* log = stderr, const char* priv = "MSU")
      : cfg(make_cfg(isa, misaligned, priv)), sim(cfg) {
    hart = std::make_unique<processor_t>(isa, priv, &cfg, &sim, 0, false, log, std::cout);
    sim.trace_enabled = true;
    captured_trace_lines().clear();
  }

  static cfg_t make_cfg(const char* isa, bool misaligned, const char* priv) {
    cfg_t c;
    c.isa = isa;
    c.priv = priv;
    c.pmpregions = 0;
    c.num_triggers = 0;
    c.misaligned = misaligned;
    c.always_update_vtype = true;
    return c;
  }

  processor_t& p() { return *hart; }
  mmu_t& mmu() { return *hart->get_mmu(); }
  state_t& st() { return *hart->get_state(); }
  void csr_write(reg_t number, reg_t val) { st().csr_map.at(number)->write(val); }
  reg_t csr_read(reg_t number) { return st().csr_map.at(number)->read(); }
  void mode(reg_t prv, bool virt = false) { hart->set_privilege(prv, virt); }

  char* host(reg_t pa) { return sim.addr_to_mem(pa); }
  uint64_t r64(reg_t pa) { uint64_t v; memcpy(&v, host(pa), 8); return v; }
  void w64(reg_t pa, uint64_t v) { memcpy(host(pa), &v, 8); }
  uint32_t r32(reg_t pa) { uint32_t v; memcpy(&v, host(pa), 4); return v; }
  void w32(reg_t pa, uint32_t v) { memcpy(host(pa), &v, 4); }

  // Trace lines that start with prefix.
  static std::vector<std::string> lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& l : captured_trace_lines())
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
  }

  cfg_t cfg;
  bus_sim_t sim;
  std::unique_ptr<processor_t> hart;
};

// Writes page tables: levels of idxbits-bit indices, PTEs of ptesize bytes,
// top_extra more index bits at the top level (the G stage's x4 forms).
struct page_tables_t {
  page_tables_t(mmu_fixture_t& f, int levels, int idxbits, int ptesize, reg_t root, int top_extra = 0)
      : f(f), levels(levels), idxbits(idxbits), ptesize(ptesize), top_extra(top_extra), root(root),
        next_free(root + (reg_t(4096) << top_extra)) {
    std::memset(f.host(root), 0, size_t(4096) << top_extra);
  }

  reg_t index(reg_t va, int lvl) const {
    int bits = idxbits + (lvl == levels - 1 ? top_extra : 0);
    return (va >> (12 + lvl * idxbits)) & ((reg_t(1) << bits) - 1);
  }
  reg_t read(reg_t a) { return ptesize == 8 ? f.r64(a) : f.r32(a); }
  void write(reg_t a, reg_t v) { ptesize == 8 ? f.w64(a, v) : f.w32(a, uint32_t(v)); }
  static reg_t pte(reg_t pa, reg_t flags) { return ((pa >> 12) << 10) | flags; }

  // The address of the PTE for va at level lvl, creating pointer tables
  // above it.
  reg_t slot(reg_t va, int lvl) {
    reg_t table = root;
    for (int l = levels - 1; l > lvl; l--) {
      reg_t a = table + index(va, l) * ptesize;
      reg_t e = read(a);
      if (!(e & V)) {
        reg_t t = next_free;
        next_free += 4096;
        std::memset(f.host(t), 0, 4096);
        e = pte(t, V);
        write(a, e);
      }
      table = ((e >> 10) & ((reg_t(1) << 44) - 1)) << 12;
    }
    return table + index(va, lvl) * ptesize;
  }
  void map(reg_t va, reg_t pa, int lvl, reg_t flags) { write(slot(va, lvl), pte(pa, flags)); }

  mmu_fixture_t& f;
  int levels, idxbits, ptesize, top_extra;
  reg_t root, next_free;
};

// The cause of the trap fn throws, or -1.
template <typename F>
long long trap_cause(F fn, reg_t* tval = nullptr, reg_t* tval2 = nullptr, reg_t* tinst = nullptr,
                     bool* gva = nullptr) {
  try {
    fn();
  } catch (trap_t& t) {
    if (tval) *tval = t.get_tval();
    if (tval2) *tval2 = t.get_tval2();
    if (tinst) *tinst = t.get_tinst();
    if (gva) *gva = t.has_gva();
    return (long long)t.cause;
  }
  return -1;
}
