// Virtual access path used by decode and the handlers, and the host TLB.
#ifndef VOREL_VADDR_H
#define VOREL_VADDR_H

#include "common.h"

// Translation decisions: the mmu_mode argument of vaddr_read / vaddr_write
// and the cached decisions of the translation code.
enum { MMU_DIRECT = 0, MMU_TRANSLATE = 1, MMU_DYNAMIC = 2 };

struct Decode;
word_t vaddr_ifetch(vaddr_t addr, int len);
word_t vaddr_read(Decode *s, vaddr_t addr, int len, int mmu_mode);
void vaddr_write(Decode *s, vaddr_t addr, int len, word_t data, int mmu_mode);
// Read of the expression evaluator: always with the translation decision of
// the current state.
word_t vaddr_read_safe(vaddr_t addr, int len);

// Host TLB flush for one page, or all of it when vaddr is 0 (which also
// asks the loop to drop cached translations).
void mmu_tlb_flush(vaddr_t vaddr);

/* ---- host TLB: guest virtual page -> host address ---------------------- */

#define HOSTTLB_SIZE 4096
typedef struct HostTLBEntry {
  ptrdiff_t offset;  // host address minus guest virtual address
  word_t gvpn;       // guest virtual page number
} HostTLBEntry;
static_assert(sizeof(HostTLBEntry) == 16, "host TLB entry");
static_assert(offsetof(HostTLBEntry, gvpn) == 8, "host TLB entry gvpn");
// Entries 0..4095 reads, 4096..8191 writes, 8192..12287 fetches.
extern HostTLBEntry hosttlb[3 * HOSTTLB_SIZE];

// The access path of this build neither reads nor fills the host TLB;
// address-space changes flush it.
void hosttlb_init();
void hosttlb_flush(vaddr_t vaddr);

#endif
