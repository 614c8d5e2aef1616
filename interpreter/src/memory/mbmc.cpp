// The memory bitmap check: one bit per 4 KiB page number, bit (page & 7) of
// the byte at base + page / 8; a set bit marks a page that must not be
// accessed. The granule follows the leaf size of the last walk.
#include "memory/mbmc.h"

#include "csr_ops.h"
#include "isa-def.h"
#include "memory/paddr.h"

#ifdef CONFIG_RV_MBMC

uint32_t pt_level = 0;

word_t mbmc_write_value(word_t old, word_t value) {
  word_t m = (old & MBMC_ENABLE) ? MBMC_WMASK_LOCKED : MBMC_WMASK_UNLOCKED;
  return (value & m) | (old & ~m);
}

uint8_t bitmap_read(paddr_t addr) {
  // The base comes from guest software: a bitmap byte outside guest RAM
  // reads as 0 (page not marked) and never reaches host memory beyond it.
  if (get_pmem() == nullptr || !in_pmem(addr)) return 0;
  return *guest_to_host(addr);
}

bool isa_bmc_check_permission(paddr_t addr, int, int, int) {
  word_t mbmc = csr_array[CSR_MBMC];
  if (!(mbmc & MBMC_ENABLE) || (mbmc & MBMC_BYPASS)) return true;
  unsigned shift = 9 * pt_level;
  word_t page = (addr >> (12 + shift)) << shift;
  uint8_t byte = bitmap_read((mbmc & MBMC_BASE_MASK) + page / 8);
  return ((byte >> (page & 7)) & 1) == 0;
}

#endif
