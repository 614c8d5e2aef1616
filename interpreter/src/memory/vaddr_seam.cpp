// Untranslated virtual accesses: the access path used until address
// translation and the host TLB are in place (weak, so the full path
// replaces it by defining the same functions).
#include "isa-def.h"
#include "memory/paddr.h"
#include "memory/vaddr.h"

__attribute__((weak)) word_t vaddr_ifetch(vaddr_t addr, int len) {
  return paddr_read(addr, len, MEM_TYPE_IFETCH, MEM_TYPE_IFETCH, (int)cpu.mode,
                    addr);
}

__attribute__((weak)) word_t vaddr_read(Decode *, vaddr_t addr, int len,
                                        int) {
  return paddr_read(addr, len, MEM_TYPE_READ, MEM_TYPE_READ, (int)cpu.mode,
                    addr);
}

__attribute__((weak)) void vaddr_write(Decode *, vaddr_t addr, int len,
                                       word_t data, int) {
  paddr_write(addr, len, data, (int)cpu.mode, addr);
}
