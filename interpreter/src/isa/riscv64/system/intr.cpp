// Trap entry: delegation to HS or VS, the resumable-NMI path, double traps,
// trap values, and the interrupt query used by WFI.
#include "cpu/cpu.h"
#include "csr.h"
#include "intr.h"
#include "mmu.h"
#include "trigger.h"
#include "utils.h"

namespace {

// `INTR_BIT` marks a cause number as an interrupt rather than an exception.
bool is_interrupt(word_t NO) { return (NO & INTR_BIT) != 0; }

struct TrapValues {
  word_t tval, tval2, tinst;
};

// Trap values written by trap entry for cause NO taken at epc.
TrapValues trap_values(word_t NO, vaddr_t epc) {
  // Interrupts report zeros. Access, misaligned and page faults report only tval. Illegal and
  // virtual instruction report the instruction bits. Guest-page faults keep all three captured
  // values. Other causes report zeros.
  TrapValues t{cpu.trapInfo.tval, cpu.trapInfo.tval2, cpu.trapInfo.tinst};
  if (is_interrupt(NO)) return {0, 0, 0};
  switch (NO) {
    case EX_IAF:
    case EX_LAM:
    case EX_LAF:
    case EX_SAM:
    case EX_SAF:
    case EX_IPF:
    case EX_LPF:
    case EX_SPF:
#ifdef CONFIG_STRICT_REF
    case EX_HWE:  // a guided hardware error keeps its trap value
#endif
      return {t.tval, 0, 0};
    case EX_II:
    case EX_VI: return {cpu.instr, 0, 0};
    case EX_BP:
      // Without a trigger action, tval is epc. A trigger breakpoint reports `triggered_tval` and
      // consumes the action. Any other action panics.
      if (trigger_action == TRIG_ACTION_NONE) return {epc, 0, 0};
      if (trigger_action != TRIG_ACTION_BKPT_EXCPT)
        panic("Unsupported trigger action %d", trigger_action);
      trigger_action = TRIG_ACTION_NONE;
      return {triggered_tval, 0, 0};
    case EX_IGPF:
    case EX_LGPF:
    case EX_SGPF: return t;
    default: return {0, 0, 0};
  }
}

// Base of a trap-vector CSR plus the vectored-interrupt offset.
word_t vector_target(word_t tvec, word_t NO, word_t code) {
  // Only interrupts are offset, and only in vectored mode. For example, tvec 0x80000001 with code
  // 7 gives 0x8000001c.
  word_t base = tvec & ~3ULL;
  if (is_interrupt(NO) && (tvec & 3) == 1) base += 4 * code;
  return base;
}

}  // namespace

void clear_trapinfo() { cpu.trapInfo = trap_info_t{0, 0, 0}; }

// Codes of 64 and up are never delegated. A trap taken in M mode stays in M. An interrupt while
// `hasNMI` is set stays in M.
bool intr_deleg_S(word_t NO) {
  bool intr = is_interrupt(NO);
  word_t code = NO & ~INTR_BIT;
  if (code >= 64) return false;
  word_t deleg = csr_array[intr ? CSR_MIDELEG : CSR_MEDELEG];
  return ((deleg >> code) & 1) && cpu.mode != MODE_M && !(cpu.hasNMI && intr);
}

// VS delegation needs S delegation and V = 1 first, then the matching bit of `hideleg` or
// `hedeleg`.
bool intr_deleg_VS(word_t NO) {
  if (!intr_deleg_S(NO) || cpu.v != 1) return false;
  bool intr = is_interrupt(NO);
  word_t code = NO & ~INTR_BIT;
  word_t deleg = intr ? get_hideleg() : csr_array[CSR_HEDELEG];
  return (deleg >> code) & 1;
}

// Guest-page faults always set GVA. Fetch-side faults set it under V = 1. Memory faults also set
// it for hypervisor loads/stores and for virtualised MPRV accesses.
int gen_gva(word_t NO, bool is_hls, bool is_mem_access_virtual) {
  if (is_interrupt(NO)) return 0;
  switch (NO) {
    case EX_IGPF:
    case EX_LGPF:
    case EX_SGPF: return 1;
    case EX_IAM:
    case EX_IAF:
    case EX_BP:
    case EX_IPF: return cpu.v == 1;
    case EX_LAM:
    case EX_LAF:
    case EX_SAM:
    case EX_SAF:
    case EX_LPF:
    case EX_SPF: return is_hls || cpu.v == 1 || is_mem_access_virtual;
    default: return 0;
  }
}

word_t raise_intr(word_t NO, vaddr_t epc) {
  // With NMIE clear, any trap is unrecoverable: the hart is marked critical and 0 is returned as
  // the handler.
  if (!csr_bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT)) {
    cpu.critical_error = true;
    return 0;
  }
  bool intr = is_interrupt(NO);
  word_t code = NO & ~INTR_BIT;
  bool isNMI = cpu.hasNMI && intr;
  // The hypervisor load/store flags are captured, then cleared so they do not carry into the next
  // access.
  bool is_hls = hld_st;
  hld_st = false;
  hlvx = false;

  bool delegS = intr_deleg_S(NO);
  bool delegVS = intr_deleg_VS(NO);
  if (isNMI) {
    // An NMI is never delegated, whatever the last delegation record says.
    delegS = delegVS = false;
  } else if (intr) {
    // Interrupts use the delegation decided when they were picked, not a fresh table lookup.
    delegS = cpu.interrupt_delegate.interrupt_to_hs;
    delegVS = cpu.interrupt_delegate.interrupt_to_vs;
  } else if (delegVS) {
    // An exception delegated to VS clears `delegS` so only the VS branch handles it.
    delegS = false;
  }
  bool delegM = !(isNMI || delegS || delegVS);

  // A double trap means the target level's SDT or MDT is already set, so the trap cannot be taken
  // there.
  bool sDT = delegS && csr_bit(CSR_MSTATUS, MSTATUS_SDT_BIT);
  bool vsDT = delegVS && csr_bit(CSR_VSSTATUS, MSTATUS_SDT_BIT);
  bool mDT = delegM && csr_bit(CSR_MSTATUS, MSTATUS_MDT_BIT);

  word_t mode = cpu.mode;
  word_t handler;
  if ((delegVS && !vsDT) || (cpu.virtualInterruptIsHvictlInject && !isNMI)) {
    word_t vcode = code;
    // VS interrupt codes 2, 6 and 10 are reported as 1, 5 and 9. For example, code 6 yields
    // `vscause` 5 with the interrupt bit set.
    if (intr && (code == 2 || code == 6 || code == 10)) vcode = code - 1;
    TrapValues t = trap_values(NO, epc);
    csr_array[CSR_VSCAUSE] = intr ? (vcode | INTR_BIT) : vcode;
    csr_array[CSR_VSEPC] = epc;
    csr_set_bit(CSR_VSSTATUS, MSTATUS_SPP_BIT, mode & 1);
    csr_set_bit(CSR_VSSTATUS, MSTATUS_SPIE_BIT, csr_bit(CSR_VSSTATUS, MSTATUS_SIE_BIT));
    csr_set_bit(CSR_VSSTATUS, MSTATUS_SIE_BIT, 0);
    csr_set_bit(CSR_VSSTATUS, MSTATUS_SDT_BIT,
                csr_bit(CSR_HENVCFG, ENVCFG_DTE_BIT) & csr_bit(CSR_MENVCFG, ENVCFG_DTE_BIT));
    csr_array[CSR_VSTVAL] = t.tval;
    cpu.v = 1;
    cpu.mode = MODE_S;
    handler = vector_target(csr_array[CSR_VSTVEC], NO, vcode & 0xff);
  } else if (delegS && !sDT) {
    // GVA, SPV and SPVP are written before `cpu.v` is cleared, since SPV records the V value at
    // the trap.
    csr_set_bit(CSR_HSTATUS, HSTATUS_GVA_BIT, gen_gva(NO, is_hls, false));
    csr_set_bit(CSR_HSTATUS, HSTATUS_SPV_BIT, cpu.v);
    if (cpu.v == 1) csr_set_bit(CSR_HSTATUS, HSTATUS_SPVP_BIT, mode & 1);
    cpu.v = 0;
    TrapValues t = trap_values(NO, epc);
    csr_array[CSR_SCAUSE] = NO;
    csr_array[CSR_SEPC] = epc;
    csr_set_bit(CSR_MSTATUS, MSTATUS_SPIE_BIT, csr_bit(CSR_MSTATUS, MSTATUS_SIE_BIT));
    csr_set_bit(CSR_MSTATUS, MSTATUS_SIE_BIT, 0);
    csr_set_bit(CSR_MSTATUS, MSTATUS_SPP_BIT, mode & 1);
    csr_set_bit(CSR_MSTATUS, MSTATUS_SDT_BIT, csr_bit(CSR_MENVCFG, ENVCFG_DTE_BIT));
    csr_array[CSR_STVAL] = t.tval;
    csr_array[CSR_HTVAL] = t.tval2;
    csr_array[CSR_HTINST] = t.tinst;
    cpu.mode = MODE_S;
    handler = vector_target(csr_array[CSR_STVEC], NO, code);
  } else if (isNMI || mDT) {
    csr_array[CSR_MNEPC] = epc;
    csr_array[CSR_MNCAUSE] = NO;
    csr_set_field(CSR_MNSTATUS, MNSTATUS_MNPP_SHIFT, 3, mode);
    csr_set_bit(CSR_MNSTATUS, MNSTATUS_MNPV_BIT, cpu.v);
    csr_set_bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT, 0);
    cpu.mode = MODE_M;
    cpu.v = 0;
    handler = vector_target(csr_array[CSR_MTVEC], NO, code);
  } else {
    word_t ms = csr_array[CSR_MSTATUS];
    bool mem_virt = ((ms >> MSTATUS_MPRV_BIT) & 1) && ((ms >> MSTATUS_MPV_BIT) & 1) &&
                    ((ms >> MSTATUS_MPP_SHIFT) & 3) != MODE_M;
    int gva = gen_gva(NO, is_hls, mem_virt);
    TrapValues t = trap_values(NO, epc);
    csr_array[CSR_MCAUSE] = NO;
    csr_array[CSR_MEPC] = epc;
    csr_set_field(CSR_MSTATUS, MSTATUS_MPP_SHIFT, 3, mode);
    csr_set_bit(CSR_MSTATUS, MSTATUS_MPIE_BIT, csr_bit(CSR_MSTATUS, MSTATUS_MIE_BIT));
    csr_set_bit(CSR_MSTATUS, MSTATUS_MIE_BIT, 0);
    csr_set_bit(CSR_MSTATUS, MSTATUS_GVA_BIT, gva);
    csr_set_bit(CSR_MSTATUS, MSTATUS_MPV_BIT, cpu.v);
    cpu.v = 0;
    csr_array[CSR_MTVAL] = t.tval;
    csr_array[CSR_MTVAL2] = t.tval2;
    csr_array[CSR_MTINST] = t.tinst;
    // MDT is set on every ordinary M trap, so a second M trap before software clears it takes the
    // NMI path.
    csr_set_bit(CSR_MSTATUS, MSTATUS_MDT_BIT, 1);
    cpu.mode = MODE_M;
    // An S or VS double trap lands in M with cause `EX_DT`, the original cause in `mtval2`, and
    // always the direct base.
    if (sDT || vsDT) {
      csr_array[CSR_MCAUSE] = EX_DT;
      csr_array[CSR_MTVAL2] = NO;
      handler = csr_array[CSR_MTVEC] & ~3ULL;
    } else {
      handler = vector_target(csr_array[CSR_MTVEC], NO, code);
    }
  }
  // The MMU state is recomputed after mode and V have changed; only then are the trap info and CSR
  // caches reset.
  update_mmu_state();
  clear_trapinfo();
  csr_prepare();
  return handler;
}

word_t isa_query_intr() {
  if (!csr_bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT)) return INTR_EMPTY;
  // Codes are checked in this fixed order, and the first one that is pending, enabled and allowed
  // at the current level wins.
  static const int order[] = {11, 3, 7, 9, 1, 5, 8, 0, 4, 12, 10, 2, 6, 13};
  word_t pending = csr_array[CSR_MIE] & get_mip();
  word_t mideleg = csr_array[CSR_MIDELEG];
  word_t hideleg = get_hideleg();
  bool v = cpu.v == 1;
  for (int code : order) {
    if (!((pending >> code) & 1)) continue;
    bool to_s = (mideleg >> code) & 1;
    bool to_vs = to_s && ((hideleg >> code) & 1);
    bool allowed;
    // A VS-level interrupt is taken only under V = 1: always from U, or from S with
    // `vsstatus.SIE`.
    if (to_vs)
      allowed = v && (cpu.mode == MODE_U ||
                      (cpu.mode == MODE_S && csr_bit(CSR_VSSTATUS, MSTATUS_SIE_BIT)));
    else if (to_s)
      allowed =
          v || cpu.mode == MODE_U || (cpu.mode == MODE_S && csr_bit(CSR_MSTATUS, MSTATUS_SIE_BIT));
    else
      allowed = cpu.mode < MODE_M || csr_bit(CSR_MSTATUS, MSTATUS_MIE_BIT);
    if (allowed) return (word_t)code | INTR_BIT;
  }
  return INTR_EMPTY;
}

word_t isa_hostcall(uint32_t id, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *,
                    word_t imm) {
  if (id == HOSTCALL_TRAP) {
    // The immediate is the cause and `src1` holds the epc. The handler address goes to `dest` when
    // one is given.
    word_t target = raise_intr(imm, *src1);
    if (dest) *dest = target;
    return 0;
  }
  panic("Unsupported hostcall ID = %d", (int)id);
}

void disable_time_intr() {
  log_write(
      "[%s] Disabled machine/supervisor/virtualized-supervisor time "
      "interruption\n\n",
      __func__);
  // Clears bits 5, 6 and 7 of `mie`.
  csr_array[CSR_MIE] &= ~((1ULL << 5) | (1ULL << 6) | (1ULL << 7));
}
