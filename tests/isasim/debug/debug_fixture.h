// A hart with a trigger bank and a debug module on the test stand-in
// simulator: RAM at 0x80000000, the debug module's window below 0x1000.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/debug_module.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/triggers.h"
#include "test_sim.h"

constexpr reg_t RAM = 0x80000000;

// The stand-in simulator with the debug module at address 0.
struct debug_sim_t : test_sim_t {
  explicit debug_sim_t(const cfg_t& cfg) : test_sim_t(cfg, RAM, 0x10000) {}
  bool mmio_load(reg_t a, size_t len, uint8_t* b) override {
    return dm && a < 0x1000 && dm->load(a, len, b);
  }
  bool mmio_store(reg_t a, size_t len, const uint8_t* b) override {
    return dm && a < 0x1000 && dm->store(a, len, b);
  }
  void proc_reset(unsigned id) override {
    test_sim_t::proc_reset(id);
    if (dm) dm->proc_reset(id);
  }
  debug_module_t* dm = nullptr;
};

inline cfg_t debug_cfg(const char* isa, const char* priv, unsigned triggers, std::vector<uint64_t> ids = {0}) {
  cfg_t c;
  c.isa = isa;
  c.priv = priv;
  c.pmpregions = 0;
  c.num_triggers = triggers;
  c.always_update_vtype = true;
  c.hartids = ids;
  return c;
}

// One hart (id 0) with `triggers` triggers; a debug module when asked.
struct debug_hart_t {
  explicit debug_hart_t(const char* isa = "rv64imac_zicsr_zifencei", const char* priv = "MSU",
                        unsigned triggers = 4)
      : cfg(debug_cfg(isa, priv, triggers)), sim(cfg) {
    hart = std::make_unique<processor_t>(isa, priv, &cfg, &sim, 0, false, stderr, std::cout);
    sim.harts[0] = hart.get();
    st().pc = RAM;
  }
  void add_debug_module(const debug_module_config_t& c) {
    dm = std::make_unique<debug_module_t>(&sim, c);
    sim.dm = dm.get();
  }

  state_t& st() { return *hart->get_state(); }
  triggers::module_t& bank() { return hart->get_trigger_module(); }
  reg_t& x(unsigned r) { return st().xpr[r]; }
  reg_t csr(reg_t n) { return st().csr_map.at(n)->read(); }
  void set_csr(reg_t n, reg_t v) { st().csr_map.at(n)->write(v); }

  // Loads a program built at test time into RAM.
  void load_program(const std::string& name, reg_t at = RAM) {
    const std::vector<char> bytes = read_file(std::string(DEBUG_PROGRAM_DIR) + "/" + name + ".bin");
    memcpy(sim.addr_to_mem(at), bytes.data(), bytes.size());
  }
  static std::vector<char> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  cfg_t cfg;
  debug_sim_t sim;
  std::unique_ptr<processor_t> hart;
  std::unique_ptr<debug_module_t> dm;
};

// tdata1 values (RV64): the type in bits 63..60, dmode in bit 59.
constexpr reg_t T(unsigned type) { return reg_t(type) << 60; }
constexpr reg_t DMODE = reg_t(1) << 59;
// mcontrol / mcontrol6 fields.
constexpr reg_t A_LOAD = 1, A_STORE = 2, A_EXEC = 4, U = 1 << 3, S = 1 << 4, M = 1 << 6;
constexpr reg_t CHAIN = 1 << 11;
constexpr reg_t match(unsigned m) { return reg_t(m) << 7; }
constexpr reg_t action(unsigned a) { return reg_t(a) << 12; }
