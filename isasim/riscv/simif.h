// The simulator interface a hart is built with.  Its diff_trace_t base is the
// REF trace object that the step loop writes its trace lines to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_set>

#include "riscv/reg.h"

class cfg_t;
class processor_t;

// Doublewords (address >> 3) that stores touched since the owner last
// emptied the set, and whether an access of the owner's kind met one.
class store_tracker_t {
 public:
  // The doubleword number of an address.
  virtual uint64_t hash_key(uint64_t addr) const { return addr >> 3; }
  // An 8-byte access at addr reaches into the next doubleword as well.
  virtual bool check_next(uint64_t addr) const { return addr % 8 != 0; }

  // The access at addr (8 bytes) touched a doubleword of the set.
  bool touches(uint64_t addr) const {
    const uint64_t key = hash_key(addr);
    return words.count(key) || (check_next(addr) && words.count(key + 1));
  }
  void clear() {
    words.clear();
    hit = false;
  }

  bool hit = false;
  std::unordered_set<uint64_t> words;
};

// One store of the REF's store trace, in doubleword form: the address
// rounded down to 8, the stored bytes in their byte lanes (other bits 0) and
// one mask bit per byte lane written.
struct store_trace_t {
  uint64_t addr;
  uint64_t data;
  uint8_t mask;
};

// The REF's trace object: the optional trace lines on standard error, the
// store trace that the DUT's committed stores are checked against, and the
// trackers and flags behind the address-disambiguation query.  Harts, the
// memory unit and the simulator top reach it as the base of simif_t.
class diff_trace_t {
 public:
  // Kinds of cosim_log_mem.
  enum MemAccessType { MEM_INSTR = 0, MEM_LOAD = 1, MEM_STORE = 2, MEM_PTW = 3 };

  // Records kept in the store trace at most: a run whose stores are never
  // checked drops its oldest records instead of growing without end.
  static constexpr size_t STORE_TRACE_LIMIT = size_t(1) << 16;

  // printf-style trace line; written ("[Kestin] ", the text, a newline) only
  // while trace_enabled is set.
  void cosim_log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A physical access (kind: MemAccessType; len 1 to 8): the "mem_..." trace
  // line; a fetch or page-table read sets its tracker's hit flag when it
  // touches a stored doubleword; a store enters both trackers and, unless
  // skip_store_trace is set, the store trace.  Always clears
  // skip_store_trace after a store.
  void cosim_log_mem(int kind, uint64_t paddr, uint64_t data, int len);
  // Checks the DUT's next committed store against the oldest record: 0 and
  // the record is consumed on a match; -1 otherwise, with the record written
  // back through the three pointers (left untouched, with a message, when
  // the store trace is empty).
  int dut_store_commit(uint64_t* addr, uint64_t* data, uint8_t* mask);

  std::deque<store_trace_t> store_trace;  // oldest first
  store_tracker_t fetch_tracker;          // emptied by fence.i
  store_tracker_t ptw_tracker;            // emptied by sfence.vma
  bool satp_changed_after_walk = false;
  bool trace_enabled = false;
  bool walk_seen = false;          // a page walk happened; never cleared
  bool skip_store_trace = false;   // the next store stays out of store_trace
  bool force_sc_failure = false;   // the next store-conditional fails
  size_t store_trace_dropped = 0;  // records dropped at STORE_TRACE_LIMIT
};

// The kinds unqualified, as the memory unit writes them.
using enum diff_trace_t::MemAccessType;

class simif_t : public diff_trace_t {
 public:
  // Host memory behind a physical address, or null when the address is not
  // plain memory (the memory unit then goes through mmio_load/mmio_store).
  virtual char* addr_to_mem(reg_t paddr) = 0;
  virtual bool mmio_load(reg_t paddr, size_t len, uint8_t* bytes) = 0;
  virtual bool mmio_store(reg_t paddr, size_t len, const uint8_t* bytes) = 0;
  virtual bool mmio_fetch(reg_t paddr, size_t len, uint8_t* bytes) {
    return mmio_load(paddr, len, bytes);
  }
  // A load reservation may be taken on the address: plain memory only.
  virtual bool reservable(reg_t paddr) { return addr_to_mem(paddr) != nullptr; }
  // Told by every hart reset.
  virtual void proc_reset(unsigned id) = 0;
  virtual const cfg_t& get_cfg() const = 0;
  // Hart id to hart, ascending; empty while the simulator is being built.
  virtual const std::map<size_t, processor_t*>& get_harts() const = 0;
  // Name of the symbol at an address, or null.
  virtual const char* get_symbol(reg_t addr) = 0;
  virtual ~simif_t() = default;
};
