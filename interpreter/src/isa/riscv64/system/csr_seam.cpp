// Minimal stand-ins for services that the CSR code calls and other units
// own: the floating-point and vector dirty marks and the rounding-mode
// cache.
#include "cpu/cpu.h"
#include "csr_ops.h"

#define WEAK __attribute__((weak))

WEAK void fp_update_rm_cache(uint32_t) {}

static void set_dirty(int shift) {
  csr_array[CSR_MSTATUS] |= 3ULL << shift;
  if (cpu.v) csr_array[CSR_VSSTATUS] |= 3ULL << shift;
}
WEAK void fp_set_dirty() { set_dirty(13); }
WEAK void vp_set_dirty() { set_dirty(9); }
