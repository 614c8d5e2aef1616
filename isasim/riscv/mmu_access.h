// The memory operations of the instruction handlers beyond the plain load
// and store of mmu_t: store-conditional, the AMO read-modify-write,
// compare-and-swap, the shadow-stack accesses, the cache-block operations and
// the 16-byte floating-point accesses.  They are out of line in spirit:
// always correct rather than fast, built from the memory unit's access
// information, trigger checks, translation and slow paths.
//
// The REF's store trace: an atomic's own store (AMO, matching
// compare-and-swap, successful store-conditional) stays out of it.  The
// operation sets skip_store_trace right before that store and the store
// report clears it; when the store is not reported (a device store, a
// refused store, an exception on the way) the operation clears the flag
// itself, so that it never swallows a later plain store.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/simif.h"
#include "riscv/trap.h"

namespace mmu_access {

// A load-side memory trap raised on behalf of a store-like access is
// reported with the store cause (4->6, 5->7, 13->15, 21->23); anything else
// passes unchanged.  Call from a catch block.
[[noreturn]] inline void rethrow_as_store(const mem_trap_t& t) {
  switch (t.cause) {
    case trap_load_address_misaligned::CAUSE:
      throw trap_store_address_misaligned(t.gva, t.tval, t.tval2, t.tinst);
    case trap_load_access_fault::CAUSE:
      throw trap_store_access_fault(t.gva, t.tval, t.tval2, t.tinst);
    case trap_load_page_fault::CAUSE: throw trap_store_page_fault(t.gva, t.tval, t.tval2, t.tinst);
    case trap_load_guest_page_fault::CAUSE:
      throw trap_store_guest_page_fault(true, t.tval, t.tval2, t.tinst);
  }
  throw;
}

// Runs store() as the atomic's own store: skip_store_trace is set before it
// and is cleared again when the store did not reach the store report.
template <typename F>
void unreported_store(simif_t* sim, F store) {
  sim->skip_store_trace = true;
  try {
    store();
  } catch (...) {
    sim->skip_store_trace = false;
    throw;
  }
  sim->skip_store_trace = false;  // the report cleared it already on RAM
}

inline bool hart_virt(processor_t* p) { return p->get_state()->v; }

// ---- store-conditional (4 or 8 bytes) -------------------------------------------
template <typename T>
bool store_conditional(processor_t* p, reg_t addr, T val) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  mmu_t* mmu = p->get_mmu();
  simif_t* sim = mmu->get_sim();
  const mem_access_info_t info = mmu->generate_access_info(addr, STORE, {});
  mmu->check_triggers(triggers::OPERATION_STORE, info.masked_vaddr, info.effective_virt,
                      info.masked_vaddr);
  if (addr % sizeof(T)) mmu->store_slow_path(addr, sizeof(T), nullptr, {}, false, true);  // raises

  const reg_t paddr = mmu->translate(mmu->generate_access_info(addr, STORE, {}), 1);
  if (!sim->reservable(paddr)) throw trap_store_access_fault(hart_virt(p), addr, 0, 0);

  bool ok = true;
  if ((paddr ^ mmu->get_reservation()) > 63) {
    ok = false;
  } else if (sim->force_sc_failure) {
    sim->cosim_log("The REF is forced to have an SC failure according to the DUT.");
    ok = false;
  }
  sim->force_sc_failure = false;
  mmu->yield_load_reservation();
  if (ok) unreported_store(sim, [&] { mmu->store<T>(addr, val); });
  return ok;
}

// ---- AMO read-modify-write (1, 2, 4 or 8 bytes) -------------------------------------
// op(old) gives the new value; it may raise (the E limit on rs2) after the
// load.
template <typename T, typename Op>
T amo_rmw(processor_t* p, reg_t addr, Op op) {
  static_assert(std::is_unsigned_v<T> && sizeof(T) <= 8);
  mmu_t* mmu = p->get_mmu();
  simif_t* sim = mmu->get_sim();
  try {
    const mem_access_info_t info = mmu->generate_access_info(addr, LOAD, {});
    mmu->check_triggers(triggers::OPERATION_LOAD, info.masked_vaddr, info.effective_virt,
                        info.masked_vaddr);
    mmu->store_slow_path(addr, sizeof(T), nullptr, {}, false, true);
    const T old = mmu->load<T>(addr);
    unreported_store(sim, [&] { mmu->store<T>(addr, T(op(old))); });
    return old;
  } catch (const mem_trap_t& t) {
    rethrow_as_store(t);
  }
}

// ---- compare-and-swap (1, 2, 4 or 8 bytes) --------------------------------------------
template <typename T>
T amo_compare_and_swap(processor_t* p, reg_t addr, T compare, T swap) {
  static_assert(std::is_unsigned_v<T> && sizeof(T) <= 8);
  mmu_t* mmu = p->get_mmu();
  simif_t* sim = mmu->get_sim();
  mmu->store_slow_path(addr, sizeof(T), nullptr, {}, false, true);
  T old;
  try {
    old = mmu->load<T>(addr);
  } catch (const mem_trap_t& t) {
    rethrow_as_store(t);
  }
  if (old == compare) unreported_store(sim, [&] { mmu->store<T>(addr, swap); });
  return old;
}

// 16 bytes: the low and high doublewords; the trace line and the store
// report show the low doubleword with length 16.
struct u128_t {
  uint64_t lo, hi;
  bool operator==(const u128_t&) const = default;
};

inline u128_t amo_compare_and_swap128(processor_t* p, reg_t addr, u128_t compare, u128_t swap) {
  mmu_t* mmu = p->get_mmu();
  simif_t* sim = mmu->get_sim();
  const bool logging = p->get_log_commits_enabled();
  mmu->store_slow_path(addr, 16, nullptr, {}, false, true);
  uint8_t bytes[16];
  try {
    mmu->load_slow_path(addr, 16, bytes, {});
  } catch (const mem_trap_t& t) {
    rethrow_as_store(t);
  }
  u128_t old;
  memcpy(&old.lo, bytes, 8);
  memcpy(&old.hi, bytes + 8, 8);
  if (logging) p->get_state()->mem_read_log.push_back({addr, 0, 16});
  if (old == compare) {
    memcpy(bytes, &swap.lo, 8);
    memcpy(bytes + 8, &swap.hi, 8);
    unreported_store(sim, [&] { mmu->store_slow_path(addr, 16, bytes, {}, true, false); });
    if (logging) p->get_state()->mem_write_log.push_back({addr, swap.lo, 16});
  }
  return old;
}

// ---- shadow stack (4 or 8 bytes) ----------------------------------------------------------
template <typename T>
void ss_check_alignment(processor_t* p, reg_t addr) {
  if (addr % sizeof(T)) throw trap_store_access_fault(hart_virt(p), addr, 0, 0);
}

template <typename T>
T ss_load(processor_t* p, reg_t addr) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  ss_check_alignment<T>(p, addr);
  T v;
  xlate_flags_t flags;
  flags.ss_access = true;
  p->get_mmu()->load_slow_path(addr, sizeof(T), reinterpret_cast<uint8_t*>(&v), flags);
  if (p->get_log_commits_enabled()) p->get_state()->mem_read_log.push_back({addr, 0, sizeof(T)});
  return v;
}

template <typename T>
void ss_store(processor_t* p, reg_t addr, T v) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  ss_check_alignment<T>(p, addr);
  xlate_flags_t flags;
  flags.ss_access = true;
  p->get_mmu()->store_slow_path(addr, sizeof(T), reinterpret_cast<const uint8_t*>(&v), flags, true,
                                false);
  if (p->get_log_commits_enabled())
    p->get_state()->mem_write_log.push_back({addr, uint64_t(v), sizeof(T)});
}

// Its store enters the store trace like a plain store.
template <typename T>
T ssamoswap(processor_t* p, reg_t addr, T v) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  mmu_t* mmu = p->get_mmu();
  xlate_flags_t flags;
  flags.ss_access = true;
  mmu->store_slow_path(addr, sizeof(T), nullptr, flags, false, true);
  T old;
  mmu->load_slow_path(addr, sizeof(T), reinterpret_cast<uint8_t*>(&old), flags);
  if (p->get_log_commits_enabled()) p->get_state()->mem_read_log.push_back({addr, 0, sizeof(T)});
  mmu->store_slow_path(addr, sizeof(T), reinterpret_cast<const uint8_t*>(&v), flags, true, false);
  if (p->get_log_commits_enabled())
    p->get_state()->mem_write_log.push_back({addr, uint64_t(v), sizeof(T)});
  return old;
}

// ---- cache blocks -----------------------------------------------------------------------------
// Clean, flush or invalidate: checks and translates, and tells the memory
// tracers that watch the page; memory never changes.
inline void clean_inval(processor_t* p, reg_t addr, bool clean, bool inval) {
  mmu_t* mmu = p->get_mmu();
  xlate_flags_t flags;
  flags.clean_inval = true;
  const mem_access_info_t info = mmu->generate_access_info(addr, LOAD, flags);
  const reg_t blocksz = mmu->get_cache_blocksz();
  const reg_t base = info.masked_vaddr & ~(blocksz - 1);
  for (reg_t i = 0; i < blocksz; i++)
    mmu->check_triggers(triggers::OPERATION_STORE, base + i, false, info.masked_vaddr);
  reg_t paddr;
  try {
    paddr = mmu->translate(info, 1);
  } catch (const mem_trap_t& t) {
    rethrow_as_store(t);
  }
  if (!mmu->get_sim()->reservable(paddr))
    throw trap_store_access_fault(hart_virt(p), info.masked_vaddr, 0, 0);
  memtracer_list_t& tracers = mmu->get_tracers();
  if (!tracers.empty() && tracers.interested_in_range(paddr, paddr + mmu_t::PGSIZE, LOAD))
    tracers.clean_invalidate(paddr, blocksz, clean, inval);
}

// Zeroes the block byte by byte, each byte a plain 1-byte store; a fault
// part-way leaves the lower bytes zeroed.
inline void cbo_zero(processor_t* p, reg_t addr) {
  mmu_t* mmu = p->get_mmu();
  const mem_access_info_t info = mmu->generate_access_info(addr, STORE, {});
  const reg_t blocksz = mmu->get_cache_blocksz();
  const reg_t base = info.masked_vaddr & ~(blocksz - 1);
  for (reg_t i = 0; i < blocksz; i++) {
    mmu->check_triggers(triggers::OPERATION_STORE, base + i, false, info.masked_vaddr);
    mmu->store<uint8_t>(base + i, 0);
  }
}

// ---- 16-byte floating-point accesses ---------------------------------------------------------
inline u128_t load_float128(processor_t* p, reg_t addr) {
  if (addr % 16 && !p->get_mmu()->misaligned_allowed())
    throw trap_load_address_misaligned(hart_virt(p), addr, 0, 0);
  mmu_t* mmu = p->get_mmu();
  u128_t v;
  v.lo = mmu->load<uint64_t>(addr);
  v.hi = mmu->load<uint64_t>(addr + 8);
  return v;
}

inline void store_float128(processor_t* p, reg_t addr, u128_t v) {
  if (addr % 16 && !p->get_mmu()->misaligned_allowed())
    throw trap_store_address_misaligned(hart_virt(p), addr, 0, 0);
  mmu_t* mmu = p->get_mmu();
  mmu->store<uint64_t>(addr, v.lo);
  mmu->store<uint64_t>(addr + 8, v.hi);
}

}  // namespace mmu_access
