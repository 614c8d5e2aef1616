// Stand-ins for the hart-state queries that decode makes, used until the
// translation, floating-point, vector and trigger code define them.  A
// strong definition elsewhere replaces each of them at link time.
#include "csr.h"
#include "decode_internal.h"

#define WEAK __attribute__((weak))

// No translation until the translation code tracks it.
WEAK int get_data_mmu_state() { return MMU_DIRECT; }

static bool unit_on(word_t status_field_mask) {
  if ((csr_array[CSR_MSTATUS] & status_field_mask) == 0) return false;
  return cpu.v == 0 || (csr_array[CSR_VSSTATUS] & status_field_mask) != 0;
}

WEAK bool fp_enable() { return unit_on(0x3ull << 13); }
WEAK bool vp_enable() { return unit_on(0x3ull << 9); }
