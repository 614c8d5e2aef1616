// Decoded-instruction cache of the fast build.
#include "cpu/tcache.h"

#ifdef CONFIG_TCACHE

Decode *DecodedInstrCache::lookup(vaddr_t pc) {
  Entry &e = entries_[index_of(pc)];
  return (e.valid == mark() && e.tag == pc) ? &e.decode : nullptr;
}

Decode *DecodedInstrCache::insert(vaddr_t pc, const Decode &d) {
  Entry &e = entries_[index_of(pc)];
  e.tag = pc;
  e.decode = d;
  e.valid = mark();
  return &e.decode;
}

void DecodedInstrCache::flush() {
  if (++flushes_ != UINT32_MAX) return;
  // The mark would wrap to 0 and old fills could match again: clear every
  // valid word once and start over.
  for (Entry &e : entries_) e.valid = 0;
  flushes_ = 0;
}

static DecodedInstrCache tcache;

Decode *tcache_lookup_instr(vaddr_t pc) { return tcache.lookup(pc); }
Decode *tcache_insert_instr(vaddr_t pc, const Decode *s) {
  return tcache.insert(pc, *s);
}
void tcache_handle_flush() { tcache.flush(); }

#endif
