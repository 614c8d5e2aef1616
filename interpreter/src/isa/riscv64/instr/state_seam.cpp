// Stand-in for the translation decision that decode reads, used until the
// translation code defines it (a strong definition replaces it at link
// time). fp_enable and vp_enable live in fp_unit.cpp.
#include "csr.h"
#include "decode_internal.h"

#define WEAK __attribute__((weak))

// No translation until the translation code tracks it.
WEAK int get_data_mmu_state() { return MMU_DIRECT; }
