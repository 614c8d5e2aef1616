// Trap return (SRET, MRET, MNRET), WFI, WRS.NTO, the fences of the
// privileged architecture and the hypervisor loads and stores.
#include "cpu/cpu.h"
#include "csr.h"
#include "device/map.h"
#include "intr.h"
#include "isa/riscv64/instr/decode.h"
#include "mmu.h"
#include "utils.h"

namespace {

// Return the named bit of mstatus or hstatus, as read by csr_bit.
word_t ms_bit(int bit) { return csr_bit(CSR_MSTATUS, bit); }
word_t hs_bit(int bit) { return csr_bit(CSR_HSTATUS, bit); }

// Both helpers are noreturn. A failed check below therefore ends the instruction at once, and any
// later line runs only when every earlier check has passed.
[[noreturn]] void illegal() { longjmp_exception(EX_II); }
[[noreturn]] void virtual_instr() { longjmp_exception(EX_VI); }

// Targets of a trap return.
enum Target { TO_U, TO_S, TO_VU, TO_VS, TO_M };

// An M-mode target ignores virt. For example, priv=S with virt=true gives TO_VS, and priv=U with
// virt=false gives TO_U.
Target target_of(word_t priv, bool virt) {
  if (priv == MODE_M) return TO_M;
  if (virt) return priv == MODE_S ? TO_VS : TO_VU;
  return priv == MODE_S ? TO_S : TO_U;
}

// Where an SRET executed in HS or M mode goes.
Target sretTo() {
  // SRET only reaches this point with V clear. The target therefore comes from mstatus.SPP and
  // hstatus.SPV, before either is cleared.
  if (!(cpu.mode == MODE_S || cpu.mode == MODE_M))
    vorel_assert_fail("execIn(CPU_MODE_S) || execIn(CPU_MODE_M)", __FILE__, __LINE__, __func__);
  return target_of(ms_bit(MSTATUS_SPP_BIT), hs_bit(HSTATUS_SPV_BIT));
}

// Each return calls this last, after mode and V are final. The translation cache flag, MMU state
// and CSR preparation then all see the new privilege.
void after_return() {
  set_sys_state_flag(SYS_STATE_FLUSH_TCACHE);
  update_mmu_state();
  csr_prepare();
}

void record_mem_event(Decode *s, vaddr_t addr, bool is_load) {
  // With no Decode, the event takes the debug PC instead.
  cpu.query_mem_event.pc = s ? s->pc : cpu.debug.current_pc;
  cpu.query_mem_event.mem_access = true;
  cpu.query_mem_event.mem_access_is_load = is_load;
  cpu.query_mem_event.mem_access_vaddr = addr;
}

// Privilege checks shared by HLV, HLVX and HSV.
void hyper_access_check() {
  // The virtual-instruction check comes first, so U mode with V=1 never reaches the HU test.
  if (cpu.v == 1) virtual_instr();
  if (cpu.mode == MODE_U && !hs_bit(HSTATUS_HU_BIT)) illegal();
}

}  // namespace

word_t riscv64_priv_sret() {
  // A virtualized SRET works only on vsstatus and returns vsepc, and V stays 1. The mode is read
  // from SPP before SPP is cleared, and SIE takes SPIE's old value before SPIE is set to 1.
  if (cpu.v == 1) {
    if (cpu.mode == MODE_U || (cpu.mode == MODE_S && hs_bit(HSTATUS_VTSR_BIT))) virtual_instr();
    cpu.mode = csr_bit(CSR_VSSTATUS, MSTATUS_SPP_BIT);
    csr_set_bit(CSR_VSSTATUS, MSTATUS_SIE_BIT, csr_bit(CSR_VSSTATUS, MSTATUS_SPIE_BIT));
    csr_set_bit(CSR_VSSTATUS, MSTATUS_SPIE_BIT, 1);
    csr_set_bit(CSR_VSSTATUS, MSTATUS_SPP_BIT, 0);
    csr_set_bit(CSR_VSSTATUS, MSTATUS_SDT_BIT, 0);
    after_return();
    return csr_array[CSR_VSEPC];
  }
  if (cpu.mode == MODE_U) illegal();
  if (cpu.mode == MODE_S && ms_bit(MSTATUS_TSR_BIT)) illegal();
  // The target is computed before any bit changes, because SPP and SPV are overwritten below.
  Target t = sretTo();
  if (cpu.mode == MODE_S) {
    csr_set_bit(CSR_MSTATUS, MSTATUS_SDT_BIT, 0);
    if (t == TO_VU) csr_set_bit(CSR_VSSTATUS, MSTATUS_SDT_BIT, 0);
  } else {
    if (t == TO_VU || t == TO_VS || t == TO_U) csr_set_bit(CSR_MSTATUS, MSTATUS_SDT_BIT, 0);
    if (t == TO_VU) csr_set_bit(CSR_VSSTATUS, MSTATUS_SDT_BIT, 0);
    csr_set_bit(CSR_MSTATUS, MSTATUS_MDT_BIT, 0);
  }
  // V and mode must be read from SPV and SPP before those bits are zeroed a line later. Reversing
  // the order would always return to U with V=0.
  cpu.v = hs_bit(HSTATUS_SPV_BIT);
  csr_set_bit(CSR_HSTATUS, HSTATUS_SPV_BIT, 0);
  cpu.mode = ms_bit(MSTATUS_SPP_BIT);
  csr_set_bit(CSR_MSTATUS, MSTATUS_SIE_BIT, ms_bit(MSTATUS_SPIE_BIT));
  csr_set_bit(CSR_MSTATUS, MSTATUS_SPIE_BIT, 1);
  csr_set_bit(CSR_MSTATUS, MSTATUS_SPP_BIT, 0);
  csr_set_bit(CSR_MSTATUS, MSTATUS_MPRV_BIT, 0);
  after_return();
  return csr_array[CSR_SEPC];
}

word_t riscv64_priv_mret() {
  if (cpu.mode < MODE_M) illegal();
  // MPP is a two-bit field, and MPV chooses the virtual targets.
  word_t mpp = (csr_array[CSR_MSTATUS] >> MSTATUS_MPP_SHIFT) & 3;
  bool mpv = ms_bit(MSTATUS_MPV_BIT);
  Target t = target_of(mpp, mpv);
  csr_set_bit(CSR_MSTATUS, MSTATUS_MIE_BIT, ms_bit(MSTATUS_MPIE_BIT));
  csr_set_bit(CSR_MSTATUS, MSTATUS_MPIE_BIT, 1);
  if (t == TO_VS || t == TO_U || t == TO_VU) csr_set_bit(CSR_MSTATUS, MSTATUS_SDT_BIT, 0);
  if (t == TO_VU) csr_set_bit(CSR_VSSTATUS, MSTATUS_SDT_BIT, 0);
  csr_set_bit(CSR_MSTATUS, MSTATUS_MDT_BIT, 0);
  // A return to M forces V to 0 and leaves MPRV alone. Any lower target clears MPRV.
  if (mpp == MODE_M) {
    cpu.v = 0;
    csr_set_bit(CSR_MSTATUS, MSTATUS_MPV_BIT, 0);
  } else {
    cpu.v = mpv;
    csr_set_bit(CSR_MSTATUS, MSTATUS_MPV_BIT, 0);
    csr_set_bit(CSR_MSTATUS, MSTATUS_MPRV_BIT, 0);
  }
  // The mode is taken before MPP is reset to U on the next line.
  cpu.mode = mpp;
  csr_set_field(CSR_MSTATUS, MSTATUS_MPP_SHIFT, 3, MODE_U);
  after_return();
  return csr_array[CSR_MEPC];
}

word_t riscv64_priv_mnret() {
  if (cpu.mode < MODE_M) illegal();
  // This follows MRET, but uses mnstatus and mnepc. It also sets NMIE back to 1 on every return.
  word_t mnpp = (csr_array[CSR_MNSTATUS] >> MNSTATUS_MNPP_SHIFT) & 3;
  bool mnpv = csr_bit(CSR_MNSTATUS, MNSTATUS_MNPV_BIT);
  Target t = target_of(mnpp, mnpv);
  if (mnpp == MODE_M) {
    csr_set_bit(CSR_MNSTATUS, MNSTATUS_MNPV_BIT, 0);
    cpu.v = 0;
  } else {
    csr_set_bit(CSR_MSTATUS, MSTATUS_MPRV_BIT, 0);
    cpu.v = mnpv;
    csr_set_bit(CSR_MNSTATUS, MNSTATUS_MNPV_BIT, 0);
    csr_set_bit(CSR_MSTATUS, MSTATUS_MDT_BIT, 0);
    if (t == TO_U || t == TO_VU || t == TO_VS) csr_set_bit(CSR_MSTATUS, MSTATUS_SDT_BIT, 0);
    if (t == TO_VU) csr_set_bit(CSR_VSSTATUS, MSTATUS_SDT_BIT, 0);
  }
  cpu.mode = mnpp;
  csr_set_field(CSR_MNSTATUS, MNSTATUS_MNPP_SHIFT, 3, MODE_U);
  csr_set_bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT, 1);
  after_return();
  return csr_array[CSR_MNEPC];
}

void riscv64_priv_wfi() {
  bool tw = ms_bit(MSTATUS_TW_BIT);
  // In a virtualized U, or in S with VTW, the TW bit takes precedence and raises illegal
  // instruction. Otherwise a virtual-instruction exception is raised.
  if (cpu.v == 1 && (cpu.mode == MODE_U || (cpu.mode == MODE_S && hs_bit(HSTATUS_VTW_BIT)))) {
    if (tw) illegal();
    virtual_instr();
  }
  if (cpu.mode == MODE_U) illegal();
  if (cpu.mode == MODE_S && tw) illegal();
  update_riscv_timer();
  // The emulator waits only when no interrupt is already pending. Either way, the system state
  // flag is raised afterwards.
  if (isa_query_intr() == INTR_EMPTY) timer_wait_for_interrupt();
  set_sys_state_flag(SYS_STATE_UPDATE);
}

void riscv64_priv_wrs_nto() {
  // The TW check runs before the VTW check, so TW wins when both apply.
  if (cpu.mode < MODE_M && ms_bit(MSTATUS_TW_BIT)) illegal();
  if (cpu.v == 1 && hs_bit(HSTATUS_VTW_BIT)) virtual_instr();
}

// The second operand is ignored, and only vaddr is passed to the TLB flush.
void riscv64_priv_sfence_vma(vaddr_t vaddr, word_t) {
  if (cpu.v == 1) {
    if (cpu.mode == MODE_U || (cpu.mode == MODE_S && hs_bit(HSTATUS_VTVM_BIT))) virtual_instr();
  } else if (cpu.mode == MODE_U || (cpu.mode == MODE_S && ms_bit(MSTATUS_TVM_BIT))) {
    illegal();
  }
  mmu_tlb_flush(vaddr);
}

// This performs only privilege checks and has no other effect.
void riscv64_priv_sfence_w_inval_ir() {
  if (cpu.mode == MODE_U) {
    if (cpu.v == 1) virtual_instr();
    illegal();
  }
}

void riscv64_priv_hfence_vvma(vaddr_t vaddr, word_t) {
  if (cpu.v == 1) virtual_instr();
  if (cpu.mode == MODE_U) illegal();
  mmu_tlb_flush(vaddr);
}

void riscv64_priv_hfence_gvma(vaddr_t vaddr, word_t) {
  if (cpu.v == 1) virtual_instr();
  if (cpu.mode == MODE_U) illegal();
  // HFENCE.GVMA adds the mstatus.TVM trap for S mode, which HFENCE.VVMA lacks.
  if (cpu.mode == MODE_S && ms_bit(MSTATUS_TVM_BIT)) illegal();
  mmu_tlb_flush(vaddr);
}

// The global hlvx flag is set to the result. It is false whenever s is null or the access is not a
// read, and riscv64_priv_hload clears it after its read.
bool rvh_hlvx_check(Decode *s, int type) {
  bool is_hlvx = false;
  if (s != nullptr && type == MEM_TYPE_READ) {
    uint32_t instr = s->isa.instr.val;
    uint32_t funct12 = instr >> 20;
    is_hlvx = (instr & 0x7f) == 0x73 && ((instr >> 12) & 7) == 4 &&
              (funct12 == 0x643 || funct12 == 0x683);
  }
  hlvx = is_hlvx;
  return is_hlvx;
}

void riscv64_priv_hload(Decode *s, rtlreg_t *dest, vaddr_t addr, int len, bool is_signed, bool) {
  hyper_access_check();
  // Unsigned hypervisor loads may be 1, 2 or 4 bytes, so an 8-byte load must arrive as signed.
  if (!is_signed && !(len == 1 || len == 2 || len == 4))
    vorel_assert_fail("len == 1 || len == 2 || len == 4", __FILE__, __LINE__, __func__);
  // hld_st is held true only for the duration of the access, so the hypervisor MMU state applies
  // to this read alone.
  hld_st = true;
  word_t data = vaddr_read(s, addr, len, get_hyperinst_mmu_state());
  hld_st = false;
  hlvx = false;
  if (is_signed) {
    // This sign-extends from len bytes. For len=1, sh=56 and 0x80 becomes 0xffffffffffffff80. For
    // len=8, sh=0 and the data is kept as is.
    int sh = 64 - 8 * len;
    data = sh ? (word_t)((sword_t)(data << sh) >> sh) : data;
  } else {
    record_mem_event(s, addr, true);
  }
  *dest = data;
}

void riscv64_priv_hstore(Decode *s, const rtlreg_t *src, vaddr_t addr, int len) {
  hyper_access_check();
  if (!(len == 1 || len == 2 || len == 4 || len == 8))
    vorel_assert_fail("len == 1 || len == 2 || len == 4 || len == 8", __FILE__, __LINE__, __func__);
  word_t data = *src;
  // As in hload, hld_st brackets only the write.
  hld_st = true;
  vaddr_write(s, addr, len, data, get_hyperinst_mmu_state());
  hld_st = false;
  record_mem_event(s, addr, false);
}
