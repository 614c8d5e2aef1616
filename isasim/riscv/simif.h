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

// Kinds of the memory reports of cosim_log_mem.
enum mem_log_kind_t { MEM_INSTR = 0, MEM_LOAD = 1, MEM_STORE = 2, MEM_PTW = 3 };

// 8-byte words (address >> 3) seen by a kind of access, with a hit flag.
struct word_tracker_t {
  std::unordered_set<uint64_t> words;
  bool hit = false;
  void clear() {
    words.clear();
    hit = false;
  }
};

// One store of the REF's store trace: the 8-byte word, the data shifted to
// its byte lanes and the byte mask.
struct store_trace_t {
  uint64_t addr;
  uint64_t data;
  uint8_t mask;
};

class diff_trace_t {
 public:
  // printf-style trace line; written ("[Kestin] ", the text, a newline) only
  // while the REF trace is enabled.
  void cosim_log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A memory access the REF reports: the "mem_..." trace line, the fetch and
  // page-walk trackers, and (stores) the store trace.
  void cosim_log_mem(int kind, uint64_t paddr, uint64_t data, int len);

  word_tracker_t fetch_tracker;  // emptied by fence.i
  word_tracker_t ptw_tracker;    // emptied by sfence.vma
  bool walk_seen = false;        // a page walk other than Bare happened
  bool satp_changed_after_walk = false;
  bool skip_store_trace = false;  // the next store report stays out of store_trace
  bool force_sc_failure = false;
  bool trace_enabled = false;
  std::deque<store_trace_t> store_trace;
};

class simif_t : public diff_trace_t {
 public:
  // Host memory behind a physical address, or null when the address is not
  // plain memory (the memory unit then goes through mmio_load/mmio_store).
  virtual char* addr_to_mem(reg_t paddr) = 0;
  virtual bool mmio_load(reg_t paddr, size_t len, uint8_t* bytes) = 0;
  virtual bool mmio_store(reg_t paddr, size_t len, const uint8_t* bytes) = 0;
  virtual bool mmio_fetch(reg_t paddr, size_t len, uint8_t* bytes) { return mmio_load(paddr, len, bytes); }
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
