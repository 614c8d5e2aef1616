// Virtual access path used by decode and the handlers.
#ifndef VOREL_VADDR_H
#define VOREL_VADDR_H

#include "common.h"

struct Decode;
word_t vaddr_ifetch(vaddr_t addr, int len);
word_t vaddr_read(Decode *s, vaddr_t addr, int len, int mmu_mode);
void vaddr_write(Decode *s, vaddr_t addr, int len, word_t data, int mmu_mode);

#endif
