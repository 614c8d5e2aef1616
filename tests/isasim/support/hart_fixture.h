// A hart built on the test simulator: flat memory and captured trace lines.
#pragma once

#include <iostream>
#include <memory>

#include "riscv/cfg.h"
#include "riscv/processor.h"
#include "test_sim.h"

struct test_hart_t {
  explicit test_hart_t(const char* isa, const char* priv = "MSU", unsigned id = 0,
                       FILE* log_file = stderr, std::ostream& out = std::cout)
      : cfg(make_cfg(isa, priv)), sim(cfg) {
    // The hart is built in the body, after cfg and sim exist, because it takes pointers to both;
    // id, log_file and out pass straight through to it.
    hart = std::make_unique<processor_t>(isa, priv, &cfg, &sim, id, false, log_file, out);
  }

  static cfg_t make_cfg(const char* isa, const char* priv) {
    cfg_t c;
    c.isa = isa;
    c.priv = priv;
    c.pmpregions = 0;
    c.num_triggers = 0;
    c.always_update_vtype = true;
    return c;
  }

  processor_t* operator->() { return hart.get(); }
  processor_t& operator*() { return *hart; }

  // Declared before sim, which keeps a reference to it; moving it below sim would bind that
  // reference to an unbuilt config.
  cfg_t cfg;
  test_sim_t sim;
  std::unique_ptr<processor_t> hart;
};
