// Minimal stand-ins for services that the CSR code calls and other units
// own: PMP / PMA entry views, the floating-point and vector dirty marks, the
// rounding-mode cache and the host TLB flush.
#include "cpu/cpu.h"
#include "csr_ops.h"

#define WEAK __attribute__((weak))

WEAK uint8_t pmpcfg_from_index(int i) {
  return (uint8_t)(csr_array[CSR_PMPCFG0 + (i / 8) * 2] >> (8 * (i % 8)));
}
WEAK word_t pmpaddr_from_index(int i) { return csr_array[CSR_PMPADDR0 + i]; }
WEAK uint8_t pmacfg_from_index(int i) {
  return (uint8_t)(csr_array[CSR_PMACFG0 + (i / 8) * 2] >> (8 * (i % 8)));
}
WEAK word_t pmaaddr_from_index(int i) { return csr_array[CSR_PMAADDR0 + i]; }

WEAK void fp_update_rm_cache(uint32_t) {}

static void set_dirty(int shift) {
  csr_array[CSR_MSTATUS] |= 3ULL << shift;
  if (cpu.v) csr_array[CSR_VSSTATUS] |= 3ULL << shift;
}
WEAK void fp_set_dirty() { set_dirty(13); }
WEAK void vp_set_dirty() { set_dirty(9); }

WEAK void mmu_tlb_flush(vaddr_t vaddr) {
  if (vaddr == 0) set_sys_state_flag(SYS_STATE_FLUSH_TCACHE);
}
