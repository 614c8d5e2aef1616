// The CSR operations of the privileged architecture: existence, access
// permission, composed reads, legalised writes with their side effects, and
// the CSR instructions built on them.
#ifndef VOREL_CSR_OPS_H
#define VOREL_CSR_OPS_H

#include "csr.h"

// CSR numbers not named in csr.h.
enum {
  CSR_CYCLE = 0xc00, CSR_TIME = 0xc01, CSR_INSTRET = 0xc02,
  CSR_SIE = 0x104, CSR_SSTATEEN0 = 0x10c, CSR_SIREG2 = 0x152,
  CSR_SIREG6 = 0x157, CSR_SCONTEXT = 0x5a8,
  CSR_SBPCTL = 0x5c0, CSR_SPFCTL = 0x5c1, CSR_SLVPREDCTL = 0x5c2,
  CSR_SMBLOCKCTL = 0x5c3, CSR_SRNCTL = 0x5c4,
  CSR_VSIE = 0x204, CSR_VSIP = 0x244, CSR_VSIREG2 = 0x252, CSR_VSIREG6 = 0x257,
  CSR_HIE = 0x604, CSR_HGEIE = 0x607, CSR_HSTATEEN0 = 0x60c,
  CSR_HIP = 0x644, CSR_HVIP = 0x645, CSR_HCONTEXT = 0x6a8,
  CSR_MSTATEEN0 = 0x30c, CSR_MIREG2 = 0x352, CSR_MIREG6 = 0x357,
  CSR_MSECCFG = 0x747, CSR_MCONTEXT = 0x7a8,
  CSR_MCOREPWR = 0xbc0, CSR_MBMC = 0xbc2,
  CSR_MHPMCOUNTER31 = 0xb1f, CSR_HPMCOUNTER31 = 0xc1f,
  CSR_MHPMEVENT31 = 0x33f, CSR_PMPADDR15 = 0x3bf, CSR_PMACFG2 = 0x7c2,
  CSR_PMAADDR15 = 0x7d7, CSR_MCONFIGPTR = 0xf15,
};

// Field positions used across the CSR code.
#define MSTATUS_SIE (1ULL << 1)
#define MSTATUS_MIE (1ULL << 3)
#define MSTATUS_MPP_SHIFT 11
#define MSTATUS_SDT (1ULL << 24)
#define MSTATUS_MDT (1ULL << 42)
#define ENVCFG_STCE (1ULL << 63)
#define ENVCFG_DTE (1ULL << 59)
#define MVIEN_SSIE (1ULL << 1)
#define MVIEN_SEIE (1ULL << 9)
#define HVICTL_VTI (1ULL << 30)
#define STATEEN_C 0
#define STATEEN_CONTEXT 57
#define STATEEN_IMSIC 58
#define STATEEN_AIA 59
#define STATEEN_CSRIND 60
#define STATEEN_ENVCFG 62
#define STATEEN_SE0 63

// Is `addr` an implemented CSR of this build?
bool csr_exists(uint32_t addr);

// Raises illegal-instruction or virtual-instruction exception when the
// current mode may not access CSR `addr` (as a write when is_write).
void csr_permit_check(uint32_t addr, bool is_write);
// Architectural read value of CSR `csrid` (no side effects).
word_t csr_read(uint32_t csrid);
// Legalising write with every side effect of the CSR.
void csr_write(uint32_t csrid, word_t src);

// The CSR instructions: `rd` / `rs1` are the raw 5-bit instruction fields
// that suppress the read (csrrw, rd = 0) or the write (csrrs / csrrc,
// rs1 = 0).
void riscv64_priv_csrrw(rtlreg_t *dest, word_t val, uint32_t csrid,
                        uint32_t rd);
void riscv64_priv_csrrs(rtlreg_t *dest, word_t val, uint32_t csrid,
                        uint32_t rs1);
void riscv64_priv_csrrc(rtlreg_t *dest, word_t val, uint32_t csrid,
                        uint32_t rs1);

// Shared read formulas.
word_t gen_status_sd(word_t status);
word_t mstatus_read();
word_t sstatus_read(bool vsreg_read, bool bare_read);
bool iselect_is_major_ip(word_t iselect);

// vsatp write rule (also satp written with V = 1).
void update_vsatp(word_t value);

// Raw image access for the vector engines: no legalisation, no side effects.
void vcsr_write(uint32_t addr, const rtlreg_t *src);
void vcsr_read(uint32_t addr, rtlreg_t *dest);

// Copies of the top-interrupt values that reads return, taken at the end of
// each CSR instruction.
void sync_old_xtopei();
void sync_old_xtopi();

/* ---- services of other units called by the CSR code ------------------- */
// Floating-point / vector unit state marked Dirty (mstatus, and vsstatus
// while V = 1).
void fp_set_dirty();
void vp_set_dirty();
// Host TLB flush for one page, or all of it when vaddr is 0.
void mmu_tlb_flush(vaddr_t vaddr);

#endif
