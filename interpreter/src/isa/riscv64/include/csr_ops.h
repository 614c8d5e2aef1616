// The CSR operations of the privileged architecture: existence, access
// permission, composed reads, legalised writes with their side effects, and
// the CSR instructions built on them.
#ifndef VOREL_CSR_OPS_H
#define VOREL_CSR_OPS_H

#include "csr.h"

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
void riscv64_priv_csrrw(rtlreg_t *dest, word_t val, uint32_t csrid, uint32_t rd);
void riscv64_priv_csrrs(rtlreg_t *dest, word_t val, uint32_t csrid, uint32_t rs1);
void riscv64_priv_csrrc(rtlreg_t *dest, word_t val, uint32_t csrid, uint32_t rs1);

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
