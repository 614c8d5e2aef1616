// Decoded-instruction cache of the fast build (CONFIG_TCACHE).
//
// A direct-mapped cache of decode records indexed by the guest pc: the entry
// of pc is (pc >> 2) & (TCACHE_SIZE - 1), so pcs 32 KiB apart share an entry
// and a compressed instruction at pc + 2 shares the entry of pc; the tag (the
// full pc) tells them apart. The cache knows nothing of translation or of
// memory writes: a record stays in use until its entry is replaced or the
// cache is flushed. Only the execution loop uses it.
#ifndef VOREL_TCACHE_H
#define VOREL_TCACHE_H

#include "cpu/decode_seam.h"

#ifdef CONFIG_TCACHE

#define TCACHE_SIZE 0x2000

class DecodedInstrCache {
 public:
  static constexpr size_t kEntries = TCACHE_SIZE;

  static constexpr size_t index_of(vaddr_t pc) { return (size_t)(pc >> 2) & (kEntries - 1); }

  // The entry's record when the entry of pc is valid and tagged pc.
  Decode *lookup(vaddr_t pc) {
    Entry &e = entries_[index_of(pc)];
    return (e.valid == mark() && e.tag == pc) ? &e.decode : nullptr;
  }
  // Fills the entry of pc with a copy of d (replacing what it held) and
  // returns the entry's record.
  Decode *insert(vaddr_t pc, const Decode &d) {
    Entry &e = entries_[index_of(pc)];
    e.tag = pc;
    e.decode = d;
    e.valid = mark();
    return &e.decode;
  }
  // Fills the entry of pc in place, in two steps: open() invalidates the
  // entry and returns its record to be written; commit() tags the entry
  // with pc and makes it valid. Between the two the entry is a miss for
  // every pc.
  Decode *open(vaddr_t pc) {
    Entry &e = entries_[index_of(pc)];
    e.valid = 0;
    return &e.decode;
  }
  void commit(vaddr_t pc) {
    Entry &e = entries_[index_of(pc)];
    e.tag = pc;
    e.valid = mark();
  }
  // Invalidates every entry; tags and records stay. Costs O(1): an entry is
  // valid only while its valid word equals the mark of the current epoch.
  void flush() {
    if (++flushes_ == UINT32_MAX) restart_epochs();
  }

 private:
  // The tag and the valid word sit next to the start of the record, so that
  // a hit reads one cache line for the lookup and the record's pc, next pc
  // and handler.
  struct Entry {
    uint64_t tag;
    uint32_t valid;  // mark of the epoch of the fill; 0 never matches
    Decode decode;
  };
  // The mark of the current epoch, never 0. All state starts zero, so the
  // cache lives in zero-initialised storage.
  uint32_t mark() const { return flushes_ + 1; }
  // The mark would wrap to 0 and old fills could match again: clears every
  // valid word once and starts over.
  void restart_epochs();

  Entry entries_[kEntries] = {};
  uint32_t flushes_ = 0;
};

// The loop's cache (static storage; empty when the library is loaded).
// The operations are inline: the loop runs them for every instruction.
extern DecodedInstrCache tcache;

inline Decode *tcache_lookup_instr(vaddr_t pc) { return tcache.lookup(pc); }
inline Decode *tcache_insert_instr(vaddr_t pc, const Decode *s) { return tcache.insert(pc, *s); }
inline void tcache_handle_flush() { tcache.flush(); }

#endif
#endif
