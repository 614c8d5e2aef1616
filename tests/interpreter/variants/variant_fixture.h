// Shared set-up of the build-variant tests: a small guest RAM, a fresh
// hart, and a way to run an access as an instruction would so that a
// raised guest exception comes back as its cause.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "cosim/cosim_api.h"
#include "intr.h"
#include "cpu/cpu.h"
#include "isa-def.h"
#include "memory/paddr.h"
#include "memory/store_queue.h"
#include "../guest_context.h"

namespace variants {

constexpr uint64_t kRamBase = 0x80000000;
constexpr uint64_t kRamSize = 0x400000;  // 4 MiB
constexpr uint64_t kClint = CONFIG_CLINT_MMIO;

class Variant : public ::testing::Test {
 protected:
  void SetUp() override {
    cosim_set_ramsize(kRamSize);
    cosim_init();
    DynamicConfig off{false, false, false};
    update_dynamic_config(&off);
    cpu.guided_exec = false;
  }
  void TearDown() override { context_idx = -1; }
};

inline std::vector<store_commit_t> drain_store_queue() {
  std::vector<store_commit_t> v;
  int flag = 1;
  for (;;) {
    store_commit_t r = store_commit_queue_pop(&flag);
    if (!flag) break;
    v.push_back(r);
  }
  return v;
}

inline uint64_t ram64(uint64_t addr) { return host_read(guest_to_host(addr), 8); }
inline void set_ram64(uint64_t addr, uint64_t v) { host_write(guest_to_host(addr), 8, v); }

}  // namespace variants
