// A hart for the CSR tests: the hart fixture's stand-ins, a chosen trigger
// count, and shorthands for privilege, CSR access and the commit log.
#pragma once

#include <memory>
#include <optional>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/trap.h"
#include "test_sim.h"

struct csr_hart_t {
  explicit csr_hart_t(const char* isa, const char* priv = "MSU", uint64_t triggers = 0,
                      unsigned id = 0)
      : cfg(make_cfg(isa, priv, triggers)), sim(cfg) {
    hart = std::make_unique<processor_t>(isa, priv, &cfg, &sim, id, false, stderr, std::cout);
  }

  static cfg_t make_cfg(const char* isa, const char* priv, uint64_t triggers) {
    cfg_t c;
    c.isa = isa;
    c.priv = priv;
    c.pmpregions = 0;
    c.num_triggers = triggers;
    c.always_update_vtype = true;
    return c;
  }

  processor_t* operator->() { return hart.get(); }
  state_t* st() { return hart->get_state(); }

  void mode(reg_t prv, bool v = false) {
    st()->prv = prv;
    st()->v = v;
  }

  csr_t_p csr(reg_t number) {
    auto it = st()->csr_map.find(number);
    return it == st()->csr_map.end() ? nullptr : it->second;
  }

  // The value a CSR instruction reads (no permission check).
  reg_t read(reg_t number) { return csr(number)->read(); }
  // The hart's logged write, as trap entry and the REF adapter use it.
  void write(reg_t number, reg_t val) { csr(number)->write(val); }

  // Marks the instruction cache so that a later flush shows.
  void arm_flush_probe() { hart->get_mmu()->access_icache(0)->tag = 0; }
  bool flushed() { return hart->get_mmu()->access_icache(0)->tag != 0; }

  // The commit-log record under a CSR number, if any.
  std::optional<reg_t> logged(reg_t number) {
    auto it = st()->reg_write_log.find((number << 4) | 4);
    if (it == st()->reg_write_log.end()) return std::nullopt;
    return it->second.v[0];
  }

  cfg_t cfg;
  test_sim_t sim;
  std::unique_ptr<processor_t> hart;
};

// What an access does: succeeds, or raises one of the two traps.
enum class access_t { ok, illegal, virt };

inline const char* access_name(access_t a) {
  return a == access_t::ok ? "ok" : a == access_t::illegal ? "illegal" : "virtual";
}

// The outcome of a CSR instruction's access check on `number`: through
// processor_t::get_csr, as the CSR instructions do.
inline access_t try_access(csr_hart_t& h, reg_t number, bool write) {
  // csrrw x0, number, x1 / csrrs x1, number, x0
  const reg_t insn = (number << 20) | (write ? 0x00009073 : 0x000020f3);
  try {
    h->get_csr(static_cast<int>(number), insn_t(insn), write, false);
    return access_t::ok;
  } catch (const trap_illegal_instruction&) {
    return access_t::illegal;
  } catch (const trap_virtual_instruction&) {
    return access_t::virt;
  }
}
