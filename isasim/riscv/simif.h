// The simulator interface a hart is built with.  Its diff_trace_t base is the
// REF trace object that the step loop writes its trace lines to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "riscv/reg.h"

class cfg_t;
class processor_t;

class diff_trace_t {
 public:
  // printf-style trace line; written ("[Kestin] ", the text, a newline) only
  // while the REF trace is enabled.
  void cosim_log(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

class simif_t : public diff_trace_t {
 public:
  // Host memory behind a physical address, or null when the address is not
  // plain memory (the memory unit then goes through mmio_load/mmio_store).
  virtual char* addr_to_mem(reg_t paddr) = 0;
  virtual bool mmio_load(reg_t paddr, size_t len, uint8_t* bytes) = 0;
  virtual bool mmio_store(reg_t paddr, size_t len, const uint8_t* bytes) = 0;
  // Told by every hart reset.
  virtual void proc_reset(unsigned id) = 0;
  virtual const cfg_t& get_cfg() const = 0;
  // Hart id to hart, ascending; empty while the simulator is being built.
  virtual const std::map<size_t, processor_t*>& get_harts() const = 0;
  // Name of the symbol at an address, or null.
  virtual const char* get_symbol(reg_t addr) = 0;
  virtual ~simif_t() = default;
};
