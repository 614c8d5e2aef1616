// Minimal translation state and physical checks: no translation, every
// physical access allowed.
#include "csr.h"
#include "memory/paddr.h"

#define WEAK __attribute__((weak))

WEAK void update_mmu_state() {}
WEAK void init_pma() {}
WEAK bool isa_pmp_check_permission(paddr_t, int, int, int) { return true; }
WEAK bool isa_pma_check_permission(paddr_t, int, int) { return true; }
