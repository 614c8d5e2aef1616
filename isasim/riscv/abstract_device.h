// Base of every device on the simulator's bus, and of a hart (whose
// machine software-interrupt bit a platform interrupt controller reaches as
// a four-byte device).
#pragma once

#include <cstddef>
#include <cstdint>

#include "riscv/reg.h"

class abstract_device_t {
 public:
  // The bus passes the address relative to the device's base.  true when the
  // device served the access; false makes the access fail (an access fault of
  // the fetch, load or store).
  virtual bool load(reg_t addr, size_t len, uint8_t* bytes) = 0;
  virtual bool store(reg_t addr, size_t len, const uint8_t* bytes) = 0;
  virtual ~abstract_device_t() = default;
  virtual void tick(reg_t /*rtc_ticks*/) {}
};
