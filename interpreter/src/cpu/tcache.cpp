// Decoded-instruction cache of the fast build.
#include "cpu/tcache.h"

#ifdef CONFIG_TCACHE

void DecodedInstrCache::restart_epochs() {
  for (Entry &e : entries_) e.valid = 0;
  flushes_ = 0;
}

DecodedInstrCache tcache;

#endif
