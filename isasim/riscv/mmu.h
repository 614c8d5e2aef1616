// The per-hart memory unit: what the hart core uses of it (instruction cache,
// translation-cache flushes, trigger-check switches).  Loads, stores, atomics
// and the page walk join this class with the memory system.
#pragma once

#include <cstddef>

#include "riscv/decode.h"
#include "riscv/endianness.h"

class processor_t;
class simif_t;

// A fetched and decoded instruction.
struct insn_fetch_t {
  insn_func_t func;
  insn_t insn;
};

// One instruction-cache entry: the pc it caches, the entry of the next
// sequential pc, and the decoded instruction.
struct icache_entry_t {
  reg_t tag;
  icache_entry_t* next;
  insn_fetch_t data;
};

class mmu_t {
 public:
  // hart is null for the simulator's debug memory unit (physical addresses).
  mmu_t(simif_t* sim, endianness_t endianness, processor_t* hart);
  ~mmu_t();

  static constexpr size_t ICACHE_ENTRIES = 1024;
  static size_t icache_index(reg_t pc) { return (pc >> 1) % ICACHE_ENTRIES; }
  icache_entry_t* access_icache(reg_t pc) { return &icache[icache_index(pc)]; }

  // Fetches the instruction at pc (one or two 16-bit parcels), decodes it
  // through processor_t::decode_insn and fills entry; throws fetch traps.
  icache_entry_t* refill_icache(reg_t pc, icache_entry_t* entry);

  // Empties the translation caches and the instruction cache.
  void flush_tlb();
  void flush_tlb_on_satp_update(bool virt);

  bool check_triggers_fetch = false;
  bool check_triggers_load = false;
  bool check_triggers_store = false;

 protected:
  simif_t* sim;
  processor_t* hart;
  icache_entry_t icache[ICACHE_ENTRIES];
};
