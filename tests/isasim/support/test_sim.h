// Test stand-in for the simulator top: a flat memory buffer at a base
// address, the configuration, the harts, and capture of the trace lines and
// hart resets.  The trace lines are those the library's trace object writes
// (to standard error, while trace_enabled is set).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/simif.h"

class test_sim_t : public simif_t {
 public:
  explicit test_sim_t(const cfg_t& cfg, reg_t mem_base = 0x80000000, size_t mem_size = 0x10000)
      : cfg(cfg), mem_base(mem_base), mem(mem_size, 0) {}

  char* addr_to_mem(reg_t paddr) override {
    if (paddr < mem_base || paddr - mem_base >= mem.size()) return nullptr;
    return &mem[paddr - mem_base];
  }
  bool mmio_load(reg_t, size_t, uint8_t*) override { return false; }
  bool mmio_store(reg_t, size_t, const uint8_t*) override { return false; }
  void proc_reset(unsigned id) override { resets.push_back(id); }
  const cfg_t& get_cfg() const override { return cfg; }
  const std::map<size_t, processor_t*>& get_harts() const override { return harts; }
  const char* get_symbol(reg_t addr) override {
    auto it = symbols.find(addr);
    return it == symbols.end() ? nullptr : it->second.c_str();
  }

  const cfg_t& cfg;
  reg_t mem_base;
  std::vector<char> mem;
  std::map<size_t, processor_t*> harts;
  std::map<reg_t, std::string> symbols;
  std::vector<unsigned> resets;  // ids told by proc_reset, in order
};

// Trace lines written through diff_trace_t::cosim_log, in order, without
// their "[Kestin] " prefix.  The first call starts capturing standard error
// for the rest of the process; each call takes in what was written since the
// last one and passes every other line on to the real standard error.
// clear() on the result drops the lines taken in so far.
std::vector<std::string>& captured_trace_lines();
