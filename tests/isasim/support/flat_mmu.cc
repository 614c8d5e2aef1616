// Test stand-in for the memory unit: physical addresses are virtual ones,
// instructions are fetched from the simulator's flat buffer, and an address
// outside it is an instruction access fault.
#include <cstring>

#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/simif.h"
#include "riscv/trap.h"

mmu_t::mmu_t(simif_t* sim, endianness_t, processor_t* hart) : sim(sim), hart(hart) { flush_tlb(); }

mmu_t::~mmu_t() = default;

static uint16_t fetch_parcel(simif_t* sim, reg_t addr) {
  char* host = sim->addr_to_mem(addr);
  if (!host || !sim->addr_to_mem(addr + 1)) throw trap_instruction_access_fault(false, addr, 0, 0);
  uint16_t parcel;
  memcpy(&parcel, host, sizeof parcel);
  return parcel;
}

icache_entry_t* mmu_t::refill_icache(reg_t pc, icache_entry_t* entry) {
  reg_t bits = fetch_parcel(sim, pc);
  if ((bits & 3) == 3) bits |= reg_t(fetch_parcel(sim, pc + 2)) << 16;
  insn_t insn(bits);
  entry->tag = pc;
  entry->next = &icache[icache_index(pc + insn.length())];
  entry->data = insn_fetch_t{hart->decode_insn(insn), insn};
  return entry;
}

void mmu_t::flush_tlb() {
  for (auto& e : icache) e.tag = ~reg_t(0);
}

void mmu_t::flush_tlb_on_satp_update(bool) { flush_tlb(); }
