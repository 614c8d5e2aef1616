// Minimal CSR image operations: existence marks, mirror refresh and the
// composed reads used by the register display.
#include "csr.h"

#define WEAK __attribute__((weak))

WEAK void init_csr() { cpu.v = 0; }
WEAK void init_custom_csr() {}
WEAK void init_smstateen() {}

WEAK word_t get_mip() { return csr_array[CSR_MIP]; }

WEAK word_t get_hideleg() {
  word_t h = csr_array[CSR_HIDELEG];
  return (h & csr_array[CSR_MIDELEG] & 0x2444) |
         (h & csr_array[CSR_MVIEN] & ~0x1fffULL);
}

static word_t with_sd(word_t status) {
  bool dirty = ((status >> 13) & 3) == 3 || ((status >> 15) & 3) == 3 ||
               ((status >> 9) & 3) == 3;
  return dirty ? (status | MSTATUS_SD) : (status & ~MSTATUS_SD);
}

WEAK void csr_prepare() {
  cpu.mstatus = with_sd(csr_array[CSR_MSTATUS]);
  cpu.sstatus = cpu.mstatus & 0x80000003000de762ULL;
  cpu.mip = get_mip();
  cpu.hideleg = get_hideleg();
  cpu.vsstatus = with_sd(csr_array[CSR_VSSTATUS]);
  cpu.mepc = csr_array[CSR_MEPC];
  cpu.sepc = csr_array[CSR_SEPC];
  cpu.mtval = csr_array[CSR_MTVAL];
  cpu.stval = csr_array[CSR_STVAL];
  cpu.mtvec = csr_array[CSR_MTVEC];
  cpu.stvec = csr_array[CSR_STVEC];
  cpu.mcause = csr_array[CSR_MCAUSE];
  cpu.scause = csr_array[CSR_SCAUSE];
  cpu.satp = csr_array[CSR_SATP];
  cpu.mie = csr_array[CSR_MIE];
  cpu.mscratch = csr_array[CSR_MSCRATCH];
  cpu.sscratch = csr_array[CSR_SSCRATCH];
  cpu.mideleg = csr_array[CSR_MIDELEG];
  cpu.medeleg = csr_array[CSR_MEDELEG];
  cpu.mtval2 = csr_array[CSR_MTVAL2];
  cpu.mtinst = csr_array[CSR_MTINST];
  cpu.hstatus = csr_array[CSR_HSTATUS];
  cpu.hedeleg = csr_array[CSR_HEDELEG];
  cpu.hcounteren = csr_array[CSR_HCOUNTEREN];
  cpu.htval = csr_array[CSR_HTVAL];
  cpu.htinst = csr_array[CSR_HTINST];
  cpu.hgatp = csr_array[CSR_HGATP];
  cpu.vstvec = csr_array[CSR_VSTVEC];
  cpu.vsepc = csr_array[CSR_VSEPC];
  cpu.vscause = csr_array[CSR_VSCAUSE];
  cpu.vstval = csr_array[CSR_VSTVAL];
  cpu.vsatp = csr_array[CSR_VSATP];
  cpu.vsscratch = csr_array[CSR_VSSCRATCH];
  cpu.vstart = csr_array[CSR_VSTART];
  cpu.vxsat = csr_array[CSR_VXSAT];
  cpu.vxrm = csr_array[CSR_VXRM];
  cpu.vcsr = csr_array[CSR_VCSR];
  cpu.vl = csr_array[CSR_VL];
  cpu.vtype = csr_array[CSR_VTYPE];
  cpu.vlenb = csr_array[CSR_VLENB];
  cpu.fcsr = csr_array[CSR_FCSR];
  cpu.tselect = csr_array[CSR_TSELECT];
  cpu.tinfo = csr_array[CSR_TINFO];
  cpu.tdata1 = (cpu.TM && cpu.tselect < TRIGGER_ENTRIES)
                   ? cpu.TM->triggers[cpu.tselect].tdata1
                   : 0;
}

WEAK uint8_t pmpcfg_from_index(int i) {
  return (uint8_t)(csr_array[CSR_PMPCFG0 + (i / 8) * 2] >> (8 * (i % 8)));
}
WEAK word_t pmpaddr_from_index(int i) { return csr_array[CSR_PMPADDR0 + i]; }
WEAK uint8_t pmacfg_from_index(int i) {
  return (uint8_t)(csr_array[CSR_PMACFG0 + (i / 8) * 2] >> (8 * (i % 8)));
}
WEAK word_t pmaaddr_from_index(int i) { return csr_array[CSR_PMAADDR0 + i]; }

WEAK void fp_update_rm_cache(uint32_t) {}
