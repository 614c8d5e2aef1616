// Address translation, pointer masking, PMP and PMA of the hart, and the
// privileged instructions that work on them (trap return, fences,
// hypervisor loads and stores).
#ifndef VOREL_MMU_H
#define VOREL_MMU_H

#include "csr.h"
#include "isa-def.h"
#include "memory/paddr.h"
#include "memory/vaddr.h"

struct Decode;

/* ---- CSR fields (csr_list.h) ------------------------------------------- */

static inline word_t csr_bit(int csr, int bit) { return (csr_array[csr] >> bit) & 1; }
static inline void csr_set_bit(int csr, int bit, word_t v) {
  csr_array[csr] = (csr_array[csr] & ~(1ULL << bit)) | ((v & 1) << bit);
}
static inline void csr_set_field(int csr, int shift, word_t mask, word_t v) {
  csr_array[csr] = (csr_array[csr] & ~(mask << shift)) | ((v & mask) << shift);
}
// MODE field of satp, vsatp and hgatp.
static inline int atp_mode(int csr) { return (int)(csr_array[csr] >> 60); }
static inline word_t atp_ppn(int csr) { return csr_array[csr] & BITMASK(44); }

/* ---- translation state ------------------------------------------------- */

// Recomputes the cached translation decisions; true when the data
// decision changed.
bool update_mmu_state();
int get_data_mmu_state();
int get_hyperinst_mmu_state();
int get_ifetch_mmu_state();
bool has_two_stage_translation();

// Hypervisor load/store in progress (HLV, HLVX, HSV) and HLVX itself.
extern bool hld_st;
extern bool hlvx;

/* ---- translation ------------------------------------------------------- */

vaddr_t get_effective_address(vaddr_t vaddr, int type);
int isa_mmu_check(vaddr_t vaddr, int len, int type);

// The fetch decision cached by update_mmu_state.
extern int ifetch_mmu_state;

// Width of the virtual addresses whose range isa_mmu_check tests: 48 or 39
// by the translation modes in force (the guest's too when `guest`), 0 when
// none is on.
inline int checked_va_width(bool guest) {
  int sm = atp_mode(CSR_SATP), vm = atp_mode(CSR_VSATP), gm = atp_mode(CSR_HGATP);
  if (sm == 9 || (guest && (vm == 9 || gm == 9))) return 48;
  if (sm == 8 || (guest && (vm == 8 || gm == 8))) return 39;
  return 0;
}

// True when isa_mmu_check of any instruction fetch would answer MMU_DIRECT
// without testing the address (no translation and no range check apply):
// for a fetch the effective mode is the hart's and the virtualisation its
// own, and with M mode or no range to test isa_mmu_check answers
// ifetch_mmu_state before looking at the address. Every fetch asks.
inline bool ifetch_is_direct() {
  if (hld_st || ifetch_mmu_state != MMU_DIRECT) return false;
  return cpu.mode == MODE_M || checked_va_width(cpu.v == 1) == 0;
}
paddr_t isa_mmu_translate(vaddr_t vaddr, int len, int type);
paddr_t gpa_stage(paddr_t gpaddr, vaddr_t vaddr, int type, int trap_type, bool ishlvx,
                  bool is_support_vs);
[[noreturn]] void raise_guest_excep(paddr_t gpaddr, vaddr_t vaddr, int type, bool is_support_vs);
int force_raise_pf(vaddr_t vaddr, int type);
int force_raise_gpf(vaddr_t vaddr, int type);
void isa_misalign_data_addr_check(vaddr_t vaddr, int len, int type);
void isa_vec_misalign_data_addr_check(vaddr_t vaddr, int len, int type);
void isa_amo_misalign_data_addr_check(vaddr_t vaddr, int len, int type);
// Forgets the guided-fault repeat counts (at reset).
void reset_guided_fault_limiter();

/* ---- PMP and PMA ------------------------------------------------------- */

// Granule mask of a PMP / PMA address register: bits 9:0 are not
// significant at the 4 KiB granule.
static inline word_t pmp_tor_mask() { return ~(word_t)0x3ff; }
static inline word_t pma_tor_mask() { return ~(word_t)0x3ff; }

/* ---- privileged instructions ------------------------------------------- */

word_t riscv64_priv_sret();
word_t riscv64_priv_mret();
word_t riscv64_priv_mnret();
void riscv64_priv_wfi();
void riscv64_priv_wrs_nto();
void riscv64_priv_sfence_vma(vaddr_t vaddr, word_t asid);
void riscv64_priv_sfence_w_inval_ir();
void riscv64_priv_hfence_vvma(vaddr_t vaddr, word_t asid);
void riscv64_priv_hfence_gvma(vaddr_t vaddr, word_t vmid);
void riscv64_priv_hload(Decode *s, rtlreg_t *dest, vaddr_t addr, int len, bool is_signed,
                        bool is_hlvx);
void riscv64_priv_hstore(Decode *s, const rtlreg_t *src, vaddr_t addr, int len);
bool rvh_hlvx_check(Decode *s, int type);
void disable_time_intr();

#endif
