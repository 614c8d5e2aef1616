// Strict memory rules of the fast build (CONFIG_STRICT_REF): guided
// hardware errors on physical accesses, vector accesses that never reach a
// device, page-table entries that must lie in guest RAM, and cache-block
// operations on pages with a non-default memory type.
#ifndef VOREL_STRICT_REF_H
#define VOREL_STRICT_REF_H

#include "common.h"
#include "isa-def.h"

#ifdef CONFIG_STRICT_REF
// First step of every physical read and write: when a guided execution
// forces a hardware error (19) whose expected trap value, taken from the
// guide by where 19 would be delegated, equals vaddr, raises it with vaddr
// as trap value. Otherwise returns.
void strict_guided_hwe_check(vaddr_t vaddr);

// True while a vector load or store runs: its element accesses must not
// reach a device.
static inline bool strict_device_refused() { return cpu.vec_mem_access != 0; }

// Page-table entry address check of a walk: an entry in device space or
// outside guest RAM raises the access fault of the walk's access type
// (1 fetch, 7 store, 5 otherwise) with vaddr as trap value.
void strict_pt_entry_check(paddr_t entry, vaddr_t vaddr, int type);

// Cache-block operation after its translation: a leaf with a non-zero
// memory type (cpu.pbmt) raises a store access fault with vaddr.
void strict_cbo_pbmt_check(vaddr_t vaddr);
#endif

#endif
