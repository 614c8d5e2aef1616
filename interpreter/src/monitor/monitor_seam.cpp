// Stand-in for the evaluator's memory read until the virtual access path
// defines it: an untranslated read with every physical check.
#include "isa-def.h"
#include "memory/paddr.h"

__attribute__((weak)) word_t vaddr_read_safe(vaddr_t addr, int len) {
  return paddr_read(addr, len, MEM_TYPE_READ, MEM_TYPE_READ, (int)cpu.mode, addr);
}
