// Base of every device on the simulator's bus, and of a hart (whose
// machine software-interrupt bit a platform interrupt controller reaches as
// a four-byte device).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "riscv/reg.h"

class abstract_device_t {
 public:
  // The bus passes the address relative to the device's base.  true when the
  // device served the access; false makes the access fail (an access fault of
  // the fetch, load or store).
  virtual bool load(reg_t addr, size_t len, uint8_t* bytes) = 0;
  virtual bool store(reg_t addr, size_t len, const uint8_t* bytes) = 0;
  virtual ~abstract_device_t() = default;
  // rtc_ticks timer ticks have passed since the previous call.
  virtual void tick(reg_t /*rtc_ticks*/) {}
};

// A device that is plain memory: the simulator hands the memory unit a host
// pointer into it instead of going through load and store.
class abstract_mem_t : public abstract_device_t {
 public:
  // Host address of the byte at offset addr (addr below size()).
  virtual char* contents(reg_t addr) = 0;
  virtual reg_t size() = 0;
  // Writes the whole memory, size() bytes.
  virtual void dump(std::ostream& o) = 0;
};
