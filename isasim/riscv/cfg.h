// Configuration record of one simulator instance.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "riscv/endianness.h"
#include "riscv/reg.h"

// One physical memory region.
class mem_cfg_t {
 public:
  // A region is supported when it is not empty, base and size are multiples
  // of 4096 and it does not wrap past the top of the address space.
  static bool check_if_supported(reg_t base, reg_t size);

  // The region must be supported (callers test it first).
  mem_cfg_t(reg_t base, reg_t size);

  reg_t base;
  reg_t size;
};

// Filled once by its creator; read-only once the simulator top has it.
class cfg_t {
 public:
  cfg_t();

  std::pair<reg_t, reg_t> initrd_range;  // (start, end)
  const char* bootargs;                  // null: the device tree's own text
  const char* isa;
  const char* priv;
  bool misaligned;
  endianness_t endianness;
  reg_t pmpregions;
  reg_t pmpgranularity;
  std::vector<mem_cfg_t> mem_layout;
  std::optional<reg_t> entry_pc;
  std::vector<uint64_t> hartids;
  bool hartids_given;
  bool real_time_clint;
  uint64_t num_triggers;
  bool always_update_vtype;
};
