// Page-table entry reads of the builds without golden memory
// (CONFIG_MULTICORE_DIFF off): entries come from guest memory through the
// physical read path with all its checks.
#ifndef VOREL_PT_ENTRY_H
#define VOREL_PT_ENTRY_H

#include "common.h"

#ifndef CONFIG_MULTICORE_DIFF
// Reads the 8-byte entry at guest physical address `entry` for an access of
// `type` at `vaddr`. The read's access type is the read form of `type`
// (instruction fetch, store or load read). The entry's address is checked
// first (the fast build faults on device space and on addresses outside
// guest RAM, the bitmap-check build on device space), so no device is ever
// read. A first-stage entry is read with the read type as trap type, a
// G-stage entry with `trap_type`.
word_t pt_entry_read(paddr_t entry, vaddr_t vaddr, int type, int trap_type, bool first_stage);
#endif

#endif
