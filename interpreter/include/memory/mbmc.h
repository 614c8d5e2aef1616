// Memory bitmap check (builds with CONFIG_RV_MBMC): a bitmap in guest RAM
// marks physical pages that must not be accessed; the custom CSR mbmc
// switches the check on and holds the bitmap's address.
#ifndef VOREL_MBMC_H
#define VOREL_MBMC_H

#include "common.h"

#ifdef CONFIG_RV_MBMC
// Fields of mbmc.
#define MBMC_BYPASS 0x1ULL
#define MBMC_ENABLE 0x4ULL
#define MBMC_BASE_MASK 0x03FFFFFFFFFFFFC0ULL
// Bits a write may change while the register is unlocked and while it is
// locked (enable set).
#define MBMC_WMASK_UNLOCKED 0xFFFFFFFFFFFFFFC5ULL
#define MBMC_WMASK_LOCKED MBMC_BYPASS

// Leaf level of the last first-stage walk (0 for 4 KiB, 1 for 2 MiB, ...);
// 0 again at the start of every G-stage translation. Sets the page granule
// of the check.
extern uint32_t pt_level;

// The new value of mbmc after a CSR write of `value` over `old`.
word_t mbmc_write_value(word_t old, word_t value);
// Byte of guest RAM at guest physical address addr, read without access
// checks; 0 for an address outside guest RAM.
uint8_t bitmap_read(paddr_t addr);
// True when the access may go on. Only addr is used.
bool isa_bmc_check_permission(paddr_t addr, int len, int type, int mode);
#endif

#endif
