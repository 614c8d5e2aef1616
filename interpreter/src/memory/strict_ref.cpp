// Strict memory rules of the fast build.
#include "memory/strict_ref.h"

#include "cpu/cpu.h"
#include "device/map.h"
#include "intr.h"
#include "memory/paddr.h"

#ifdef CONFIG_STRICT_REF

void strict_guided_hwe_check(vaddr_t vaddr) {
  const ExecutionGuide &g = cpu.execution_guide;
  // This acts only in guided execution that forces a hardware-error exception. vaddr must equal
  // the tval of the level that takes the exception, checked in the order VS, then S, then M.
  if (!cpu.guided_exec || !g.force_raise_exception || g.exception_num != EX_HWE) return;
  word_t expected = intr_deleg_VS(EX_HWE) ? g.vstval : intr_deleg_S(EX_HWE) ? g.stval : g.mtval;
  if (vaddr != expected) return;
  cpu.trapInfo.tval = vaddr;
  cpu.amo = false;
  longjmp_exception(EX_HWE);
}

void strict_pt_entry_check(paddr_t entry, vaddr_t vaddr, int type) {
  // A page-table entry must lie in RAM and outside every device range.
  if (in_pmem(entry) && !is_in_mmio(entry)) return;
  int cause = type == MEM_TYPE_IFETCH ? EX_IAF : type == MEM_TYPE_WRITE ? EX_SAF : EX_LAF;
  cpu.trapInfo.tval = vaddr;
  cpu.amo = false;
  longjmp_exception(cause);
}

void strict_cbo_pbmt_check(vaddr_t vaddr) {
  // Any nonzero pbmt makes the access a store access fault.
  if (cpu.pbmt == 0) return;
  cpu.trapInfo.tval = vaddr;
  cpu.amo = false;
  longjmp_exception(EX_SAF);
}

#endif
