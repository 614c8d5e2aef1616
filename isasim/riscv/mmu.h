// The per-hart memory unit: every fetch, load, store and atomic of a hart
// goes through it.  It keeps a software TLB that maps a virtual page straight
// to host memory, a direct-mapped cache of decoded instructions, the load
// reservation, the memory-access trigger hooks and the reports to the REF
// trace object.  The page walk, the G stage and PMP are in mmu.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "riscv/decode.h"
#include "riscv/endianness.h"
#include "riscv/processor.h"
#include "riscv/simif.h"
#include "riscv/trap.h"
#include "riscv/triggers.h"

class processor_t;
class simif_t;

// Kind of a memory access; store also covers AMOs, store-conditionals and
// cache-block writes.
enum access_type { LOAD = 0, STORE = 1, FETCH = 2 };

// Translation flags of the slow paths.
struct xlate_flags_t {
  bool forced_virt : 1 = false;  // hypervisor load/store: as V = 1 at hstatus.SPVP
  bool hlvx : 1 = false;         // hypervisor load that needs execute permission
  bool lr : 1 = false;           // load-reserved: takes the reservation
  bool ss_access : 1 = false;    // shadow-stack access: counts as a store
  bool clean_inval : 1 = false;  // cache-block clean, flush or invalidate

  bool is_special_access() const { return forced_virt || hlvx || lr || ss_access || clean_inval; }
};

// One access as translation sees it.
struct mem_access_info_t {
  reg_t vaddr;         // as passed in
  reg_t masked_vaddr;  // after pointer masking: translated and reported
  reg_t effective_priv;
  bool effective_virt;
  xlate_flags_t flags;
  access_type type;
};

// A fetched and decoded instruction.
struct insn_fetch_t {
  insn_func_t func;
  insn_t insn;
};

// One instruction-cache entry: the pc it caches (all ones = empty), the entry
// of the next sequential pc, and the decoded instruction.
struct icache_entry_t {
  reg_t tag;
  icache_entry_t* next;
  insn_fetch_t data;
};

// Host and physical offsets of a cached page: host address minus virtual
// address, physical address minus virtual address (modular arithmetic).
struct tlb_entry_t {
  uintptr_t host_offset;
  reg_t paddr_offset;
};

// Something that watches memory accesses.
class memtracer_t {
 public:
  virtual ~memtracer_t() = default;
  virtual bool interested_in_range(reg_t begin, reg_t end, access_type type) = 0;
  virtual void trace(reg_t addr, size_t bytes, access_type type) = 0;
  virtual void clean_invalidate(reg_t addr, size_t bytes, bool clean, bool inval) = 0;
};

// Fans every call out to its members (not owned), in order.
class memtracer_list_t : public memtracer_t {
 public:
  bool empty() const { return list.empty(); }
  bool interested_in_range(reg_t begin, reg_t end, access_type type) override {
    for (auto* t : list)
      if (t->interested_in_range(begin, end, type)) return true;
    return false;
  }
  void trace(reg_t addr, size_t bytes, access_type type) override {
    for (auto* t : list) t->trace(addr, bytes, type);
  }
  void clean_invalidate(reg_t addr, size_t bytes, bool clean, bool inval) override {
    for (auto* t : list) t->clean_invalidate(addr, bytes, clean, inval);
  }
  void hook(memtracer_t* h) { list.push_back(h); }

 private:
  std::vector<memtracer_t*> list;
};

// The PMP decision over a hart's entries, in priority order: the first entry
// that holds any 4-byte word of [addr, addr + len) decides; it must hold all
// of them (else denied) and its permissions must allow the access.  With no
// matching entry only M mode may pass (not with MMWP; fetches not with MML).
// entry(i) gives an object with match4(addr) and access_ok(type, priv, hlvx).
template <typename EntryOf>
bool pmp_decide(reg_t n, EntryOf entry, reg_t addr, reg_t len, access_type type, reg_t priv,
                bool hlvx, bool mml, bool mmwp) {
  const reg_t words = len == 0 ? 0 : len <= 4 ? 1 : len / 4;
  for (reg_t i = 0; i < n; i++) {
    const auto* e = entry(i);
    if (!e) continue;
    reg_t hits = 0;
    for (reg_t w = 0; w < words; w++) hits += e->match4(addr + 4 * w) ? 1 : 0;
    if (hits == 0) continue;
    return hits == words && e->access_ok(type, priv, hlvx);
  }
  return priv == PRV_M && !mmwp && !(type == FETCH && mml);
}

class mmu_t {
 public:
  static constexpr size_t ICACHE_ENTRIES = 1024;
  static constexpr size_t TLB_ENTRIES = 256;
  static constexpr reg_t PGSHIFT = 12;
  static constexpr reg_t PGSIZE = reg_t(1) << PGSHIFT;
  // Set in a tag while triggers of that kind are armed: the inline fast
  // paths, which compare the whole tag, then miss.
  static constexpr reg_t TLB_CHECK_TRIGGERS = reg_t(1) << 63;
  // Physical addresses of the debug module.
  static constexpr reg_t DEBUG_END = 0x1000;

  // proc is null for the simulator's debug memory unit, which translates
  // and checks nothing.  Little-endian memory only.
  mmu_t(simif_t* sim, endianness_t endianness, processor_t* proc);
  ~mmu_t();
  mmu_t(const mmu_t&) = delete;
  mmu_t& operator=(const mmu_t&) = delete;

  // ---- instruction cache ------------------------------------------------
  static size_t icache_index(reg_t pc) { return (pc >> 1) % ICACHE_ENTRIES; }
  // The slot of pc, whatever it holds.
  icache_entry_t* access_icache(reg_t pc) { return &icache[icache_index(pc)]; }
  // The entry of pc: the slot when it holds pc, else refilled.
  icache_entry_t* lookup_icache(reg_t pc) {
    icache_entry_t* e = access_icache(pc);
    return e->tag == pc ? e : refill_icache(pc, e);
  }
  // Fetches the instruction at pc (one or two 16-bit parcels), decodes it
  // and fills entry; throws fetch traps and a pending trigger match.
  icache_entry_t* refill_icache(reg_t pc, icache_entry_t* entry);

  // ---- flushes --------------------------------------------------------------
  void flush_tlb();
  void flush_icache();
  void flush_icache_on_fence_i();
  void flush_tlb_on_sfence_vma();
  // A write of satp (virt false) or vsatp (virt true).
  void flush_tlb_on_satp_update(bool virt);

  // ---- translation --------------------------------------------------------
  mem_access_info_t generate_access_info(reg_t addr, access_type type, xlate_flags_t flags);
  // Number of masked high address bits: 0, 7 or 16.
  unsigned get_pmlen(bool effective_virt, reg_t effective_priv, xlate_flags_t flags) const;
  // Physical address of an access of len bytes: walk, then PMP.
  reg_t translate(mem_access_info_t info, reg_t len);
  tlb_entry_t refill_tlb(reg_t vaddr, reg_t paddr, char* host_addr, access_type type);

  // First-stage walk: the physical page (low 12 bits clear).
  reg_t walk(mem_access_info_t info);
  // G stage: the host physical address of a guest physical address.
  reg_t s2xlate(reg_t gva, reg_t gpa, access_type type, access_type trap_type, bool virt, bool hlvx,
                bool is_for_vs_pt_addr);
  bool pmp_ok(reg_t addr, reg_t len, access_type type, reg_t priv, bool hlvx);
  // No PMP entry covers only part of the naturally aligned block.
  bool pmp_homogeneous(reg_t addr, reg_t len);
  [[noreturn]] void throw_access_exception(bool gva, reg_t tval, access_type type);

  // ---- slow paths -----------------------------------------------------------
  tlb_entry_t fetch_slow_path(reg_t vaddr);
  // Fetch translation of vaddr: the fetch TLB on a hit, else fetch_slow_path
  // (also the table jumps' reads of their table).
  tlb_entry_t translate_insn_addr(reg_t vaddr);
  void load_slow_path(reg_t addr, reg_t len, uint8_t* bytes, xlate_flags_t flags);
  void load_slow_path_intrapage(reg_t len, uint8_t* bytes, mem_access_info_t info);
  // store false: only check that the store would be allowed.  require_alignment:
  // a misaligned address is refused even where misaligned accesses are allowed.
  void store_slow_path(reg_t addr, reg_t len, const uint8_t* bytes, xlate_flags_t flags, bool store,
                       bool require_alignment);
  void store_slow_path_intrapage(reg_t len, const uint8_t* bytes, mem_access_info_t info,
                                 bool store);
  void check_triggers(triggers::operation_t operation, reg_t address, bool virt, reg_t tval,
                      std::optional<reg_t> data = std::nullopt);
  void register_memtracer(memtracer_t* t);

  // ---- device access ----------------------------------------------------------
  bool mmio_ok(reg_t paddr, access_type type);
  bool mmio_fetch(reg_t paddr, size_t len, uint8_t* bytes);
  bool mmio_load(reg_t paddr, size_t len, uint8_t* bytes);
  bool mmio_store(reg_t paddr, size_t len, const uint8_t* bytes);
  bool mmio(reg_t paddr, size_t len, uint8_t* bytes, access_type type);
  static reg_t reg_from_bytes(size_t len, const uint8_t* bytes);

  // ---- plain loads and stores of 1, 2, 4 or 8 bytes ---------------------------
  // One tag compare and one host access on a TLB hit; the load trace line
  // costs one flag test while the REF trace is off.
  template <typename T>
  T load(reg_t addr, xlate_flags_t flags = {}) {
    const reg_t vpn = addr >> PGSHIFT;
    const size_t idx = vpn % TLB_ENTRIES;
    T res;
    if (__builtin_expect(
            !flags.is_special_access() && addr % sizeof(T) == 0 && tlb_load_tag[idx] == vpn, 1)) {
      memcpy(&res, reinterpret_cast<const void*>(tlb_entries[idx].host_offset + addr), sizeof(T));
      if (__builtin_expect(sim->trace_enabled, 0))
        trace_load(tlb_entries[idx].paddr_offset + addr, reinterpret_cast<const uint8_t*>(&res),
                   sizeof(T));
    } else {
      load_slow_path(addr, sizeof(T), reinterpret_cast<uint8_t*>(&res), flags);
    }
    if (__builtin_expect(proc && proc->get_log_commits_enabled(), 0))
      proc->get_state()->mem_read_log.push_back({addr, 0, sizeof(T)});
    return res;
  }

  template <typename T>
  void store(reg_t addr, T val, xlate_flags_t flags = {}) {
    const reg_t vpn = addr >> PGSHIFT;
    const size_t idx = vpn % TLB_ENTRIES;
    if (__builtin_expect(
            !flags.is_special_access() && addr % sizeof(T) == 0 && tlb_store_tag[idx] == vpn, 1)) {
      memcpy(reinterpret_cast<void*>(tlb_entries[idx].host_offset + addr), &val, sizeof(T));
      sim->cosim_log_mem(MEM_STORE, tlb_entries[idx].paddr_offset + addr, uint64_t(val), sizeof(T));
    } else {
      store_slow_path(addr, sizeof(T), reinterpret_cast<const uint8_t*>(&val), flags, true, false);
    }
    if (__builtin_expect(proc && proc->get_log_commits_enabled(), 0))
      proc->get_state()->mem_write_log.push_back({addr, uint64_t(val), sizeof(T)});
  }

  // ---- state ---------------------------------------------------------------------
  simif_t* get_sim() { return sim; }
  memtracer_list_t& get_tracers() { return tracers; }
  // The hart allows misaligned data accesses (split by the slow paths).
  bool misaligned_allowed() const;
  void set_cache_blocksz(reg_t size) { blocksz = size; }
  reg_t get_cache_blocksz() const { return blocksz; }
  reg_t get_reservation() const { return reservation_paddr; }
  void set_reservation(reg_t paddr) { reservation_paddr = paddr; }
  void yield_load_reservation() { reservation_paddr = ~reg_t(0); }
  const triggers::matched_t* get_pending_match() const { return pending_match.get(); }
  void clear_pending_match() { pending_match.reset(); }
  // The tag of a kind of access at the TLB index of vaddr (tests and tools).
  reg_t tlb_tag(access_type type, reg_t vaddr) const {
    const size_t idx = (vaddr >> PGSHIFT) % TLB_ENTRIES;
    return type == LOAD    ? tlb_load_tag[idx]
           : type == STORE ? tlb_store_tag[idx]
                           : tlb_insn_tag[idx];
  }

  bool check_triggers_fetch = false;
  bool check_triggers_load = false;
  bool check_triggers_store = false;

 private:
  bool mprv_in_effect() const;
  void trace_load(reg_t paddr, const uint8_t* bytes, reg_t len);
  [[noreturn]] void throw_page_fault(access_type type, reg_t tval, bool gva);
  template <typename T>
  reg_t pte_load(reg_t pte_paddr, reg_t vaddr, bool virt, access_type trap_type);
  template <typename T>
  void pte_store(reg_t pte_paddr, reg_t new_pte, reg_t vaddr, bool virt, access_type trap_type);
  // The entries' PMP objects, by index.
  const pmpaddr_csr_t* pmp_entry(reg_t i) const;

  simif_t* sim;
  processor_t* proc;
  memtracer_list_t tracers;
  reg_t reservation_paddr = ~reg_t(0);
  uint8_t fetch_buffer[8] = {};
  reg_t blocksz = 64;  // cache-block size of the cache-block operations
  icache_entry_t icache[ICACHE_ENTRIES];
  tlb_entry_t tlb_entries[TLB_ENTRIES];
  reg_t tlb_insn_tag[TLB_ENTRIES];
  reg_t tlb_load_tag[TLB_ENTRIES];
  reg_t tlb_store_tag[TLB_ENTRIES];
  std::unique_ptr<triggers::matched_t> pending_match;
};
