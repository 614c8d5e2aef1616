// Stand-ins for services that the translation and floating-point code own,
// used by the memory and atomic handlers until that code defines them (a
// strong definition elsewhere replaces each one at link time).
#include "csr.h"
#include "memory/paddr.h"
#include "rtl.h"

#define WEAK __attribute__((weak))

// No translation.
WEAK int isa_mmu_check(vaddr_t, int, int) { return MMU_DIRECT; }
WEAK paddr_t isa_mmu_translate(vaddr_t vaddr, int, int) { return vaddr & ~0xFFFull; }

WEAK void isa_amo_misalign_data_addr_check(vaddr_t vaddr, int len, int type) {
  if ((vaddr & (vaddr_t)(len - 1)) == 0) return;
  cpu.trapInfo.tval = vaddr;
  longjmp_exception(type == MEM_TYPE_WRITE || cpu.amo ? EX_SAM : EX_LAM);
}

WEAK void fp_set_dirty() {
  const word_t fs_dirty = 3ull << 13;
  csr_array[CSR_MSTATUS] |= fs_dirty;
  cpu.mstatus |= fs_dirty;
  if (cpu.v) {
    csr_array[CSR_VSSTATUS] |= fs_dirty;
    cpu.vsstatus |= fs_dirty;
  }
}
