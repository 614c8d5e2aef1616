// The simulator interface a hart is built with.  Its diff_trace_t base is the
// REF trace object that the step loop writes its trace lines to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "riscv/reg.h"

class cfg_t;
class processor_t;

// Doublewords (address >> 3) that stores touched since the owner last
// emptied the tracker, and whether an access of the owner's kind met one.
//
// Its cost does not grow with what the guest stores.  The doublewords of up
// to EXACT_PAGES stored 4 KiB pages are kept one bit each, in a table
// indexed by page number; a page pushed out of that table by another one is
// kept whole (one bit per page, in bitmaps of 128 MiB of address space each),
// so every doubleword of it counts as stored.  The answer for such a page may
// be too cautious, never too lax: a doubleword stored to is always found.
class store_tracker_t {
 public:
  // Pages whose doublewords are kept one by one.
  static constexpr size_t EXACT_PAGES = 1024;

  store_tracker_t() = default;
  store_tracker_t(const store_tracker_t&) = delete;
  store_tracker_t& operator=(const store_tracker_t&) = delete;
  virtual ~store_tracker_t() = default;

  // The doubleword number of an address.
  virtual uint64_t hash_key(uint64_t addr) const { return addr >> 3; }
  // An 8-byte access at addr reaches into the next doubleword as well.
  virtual bool check_next(uint64_t addr) const { return addr % 8 != 0; }

  // A store at addr: the doubleword of its first byte joins the set.
  void note_store(uint64_t addr) { note_key(hash_key(addr)); }
  // The access at addr (8 bytes) touched a doubleword of the set.
  bool touches(uint64_t addr) const {
    const uint64_t key = hash_key(addr);
    return contains(key) || (check_next(addr) && contains(key + 1));
  }
  // Doubleword number key is in the set, by itself or with its whole page.
  bool contains(uint64_t key) const;
  // No store was noted since the tracker was last emptied.
  bool empty() const { return !any; }
  // Empties the set and clears the hit flag.
  void clear();

  bool hit = false;

 private:
  static constexpr unsigned WORDS_PER_PAGE = 512;         // 4 KiB of doublewords
  static constexpr unsigned PAGES_PER_REGION = 1u << 15;  // 128 MiB of pages
  struct exact_page_t {
    uint64_t page = 0;
    uint64_t epoch = 0;  // the entry holds a page only while this is the tracker's
    uint64_t words[WORDS_PER_PAGE / 64] = {};
  };
  using region_t = std::array<uint64_t, PAGES_PER_REGION / 64>;

  void note_key(uint64_t key);
  bool whole_page(uint64_t page) const;
  void add_whole_page(uint64_t page);

  bool any = false;
  uint64_t epoch = 1;
  std::vector<exact_page_t> exact;  // EXACT_PAGES entries once a store was noted
  std::unordered_map<uint64_t, std::unique_ptr<region_t>> whole_pages;  // by page >> 15
};

// ---- store_tracker_t, inline: the memory unit empties trackers too -------------

inline bool store_tracker_t::contains(uint64_t key) const {
  if (!any) return false;
  const uint64_t page = key / WORDS_PER_PAGE;
  const exact_page_t& e = exact[page % EXACT_PAGES];
  if (e.epoch == epoch && e.page == page) {
    const unsigned w = key % WORDS_PER_PAGE;
    return (e.words[w / 64] >> (w % 64)) & 1;
  }
  return whole_page(page);
}

inline void store_tracker_t::note_key(uint64_t key) {
  const uint64_t page = key / WORDS_PER_PAGE;
  const unsigned w = key % WORDS_PER_PAGE;
  if (exact.empty()) exact.resize(EXACT_PAGES);
  any = true;
  exact_page_t& e = exact[page % EXACT_PAGES];
  if (e.epoch != epoch || e.page != page) {
    if (whole_page(page)) return;
    // The entry's page, if any, is kept whole from now on.
    if (e.epoch == epoch) add_whole_page(e.page);
    e = exact_page_t{};
    e.page = page;
    e.epoch = epoch;
  }
  e.words[w / 64] |= uint64_t(1) << (w % 64);
}

inline bool store_tracker_t::whole_page(uint64_t page) const {
  if (whole_pages.empty()) return false;
  auto it = whole_pages.find(page / PAGES_PER_REGION);
  if (it == whole_pages.end()) return false;
  const unsigned p = page % PAGES_PER_REGION;
  return ((*it->second)[p / 64] >> (p % 64)) & 1;
}

inline void store_tracker_t::add_whole_page(uint64_t page) {
  std::unique_ptr<region_t>& r = whole_pages[page / PAGES_PER_REGION];
  if (!r) r = std::make_unique<region_t>(region_t{});
  const unsigned p = page % PAGES_PER_REGION;
  (*r)[p / 64] |= uint64_t(1) << (p % 64);
}

inline void store_tracker_t::clear() {
  // Entries of an older epoch hold no page; the bitmaps are given back.
  epoch++;
  whole_pages.clear();
  any = false;
  hit = false;
}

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
  // skip_store_trace is set, the store trace, then clears skip_store_trace.
  // A store made while host_write is set is the host's (program loading,
  // the host-target interface), not the guest's: it gets its line only.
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
  bool host_write = false;         // stores are the host's: lines only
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
