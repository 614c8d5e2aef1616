// Hart reset.
#include <initializer_list>

#include "cpu/cpu.h"
#include "csr.h"
#include "csr_ops.h"
#include "device/map.h"
#include "intr.h"
#include "isa.h"
#include "memory/vaddr.h"
#include "mmu.h"

// Global, so every field starts at zero before the first reset. A repeat reset wipes only
// csr_array, so any cpu field this function does not set keeps its old value.
riscv64_CPU_state cpu = {};
rtlreg_t csr_array[CSR_IMAGE_WORDS] = {};


void init_isa() {
  // Marks whether a reset has already run. On repeat calls the CSR image is cleared first, and
  // init_device is skipped so existing devices are kept.
  static bool reset_done = false;
  if (reset_done)
    for (auto &w : csr_array) w = 0;

  // Runs before the fixed assignments below, so the values set here override whatever these
  // routines store in the same CSRs.
  init_csr();
  init_custom_csr();

  cpu.pc = CONFIG_MMIO_RESET_VECTOR + CONFIG_PC_RESET_OFFSET;
  cpu.lr_valid = 0;
  cpu.gpr[0]._64 = 0;
  cpu.mode = MODE_M;

  // Drops any trap values left from before the reset, so the next trap entry does not write stale
  // tval, tval2 or tinst.
  clear_trapinfo();

  csr_array[CSR_MSTATUS] = 0xa00000000ULL;
  csr_array[CSR_MNSTATUS] |= 1ULL << 3;
  csr_array[CSR_MENVCFG] = (csr_array[CSR_MENVCFG] & 0x37ffffffffffff0fULL) | 0x80000000000000f0ULL;
  csr_array[CSR_HENVCFG] = (csr_array[CSR_HENVCFG] & 0x37ffffffffffff0fULL) | 0x80000000000000f0ULL;
  csr_array[CSR_SENVCFG] |= 0xf0;
  // Set to all ones so the compare against the time value is not met until software writes a
  // smaller value.
  csr_array[CSR_STIMECMP] = ~0ULL;
  csr_array[CSR_VSTIMECMP] = ~0ULL;
  csr_array[CSR_PMPCFG0] = 0;
  csr_array[CSR_PMPCFG2] = 0;

  cpu.critical_error = false;

  init_pma();

  csr_array[CSR_MIDELEG] |= 0x1444;
  for (int c : {CSR_MISELECT, CSR_SISELECT, CSR_VSISELECT, CSR_MIREG, CSR_SIREG, CSR_VSIREG})
    csr_array[c] = 0;
  csr_array[CSR_HSTATUS] = (csr_array[CSR_HSTATUS] & ~(3ULL << 32)) | (2ULL << 32);
  // Derived from mstatus through a mask, so it must come after mstatus is set above.
  csr_array[CSR_VSSTATUS] = csr_array[CSR_MSTATUS] & 0x80000003010de762ULL;
  csr_array[CSR_MISA] = (csr_array[CSR_MISA] & 0x3ffffffffc000000ULL) | 0x80000000003411afULL;
  for (int c : {CSR_MTOPI, CSR_STOPI, CSR_VSTOPI, CSR_MVIEN, CSR_MVIP, CSR_HVIEN, CSR_HVICTL,
                CSR_HVIPRIO1, CSR_HVIPRIO2, CSR_MTOPEI, CSR_STOPEI, CSR_VSTOPEI})
    csr_array[c] = 0;

  // Kept in step with the topi and topei CSRs zeroed just above, so the previous and current
  // values agree after reset.
  cpu.old_mtopei = cpu.old_stopei = cpu.old_vstopei = 0;
  cpu.old_mtopi = cpu.old_stopi = cpu.old_vstopi = 0;

  csr_array[CSR_VL] = 0;
  csr_array[CSR_VTYPE] = 0x8000000000000000ULL;
  csr_array[CSR_VLENB] = VLENB;

  csr_array[CSR_MCYCLE] = 0;
  csr_array[CSR_MINSTRET] = 0;
  csr_array[CSR_MCOUNTINHIBIT] = 0;
  // Clears the 29 counters and event selectors numbered 3 through 31.
  for (int i = 0; i < 29; i++) {
    csr_array[CSR_HPMCOUNTER3 + i] = 0;
    csr_array[CSR_MHPMCOUNTER3 + i] = 0;
    csr_array[CSR_MHPMEVENT3 + i] = 0;
  }

  csr_array[CSR_MVENDORID] = 0;
  csr_array[CSR_MARCHID] = 25;
  csr_array[CSR_MIMPID] = 0;

  init_trigger();
#ifdef CONFIG_STRICT_REF
  csr_array[CSR_MCONTEXT] = 0;
  csr_array[CSR_SCONTEXT] = 0;
#endif
  init_iprio();
  init_smstateen();
  init_riscv_timer();

  if (!reset_done) init_device();

  hld_st = false;
  hlvx = false;
  reset_guided_fault_limiter();
  hosttlb_init();
  // Comes after hld_st, hlvx and the translation CSRs are reset, because it recomputes the cached
  // translation decisions from them.
  update_mmu_state();

  csr_prepare();
  // Takes the frm field, bits 7:5 of the cpu.fcsr mirror; for example fcsr 0x60 gives rounding
  // mode 3.
  fp_update_rm_cache((cpu.fcsr >> 5) & 7);
  // Set last, so every step above still sees a first reset on the first call.
  reset_done = true;
}
