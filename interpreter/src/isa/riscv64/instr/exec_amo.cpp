// Atomics: load-reserved, store-conditional, the AMOs and compare-and-swap.
// Every one runs rtl_amo_slow_path, which makes all the checks of an atomic
// access before memory is touched and keeps the hart's one reservation.
#include "device/map.h"
#include "memory/paddr.h"
#include "rtl.h"

namespace {

// Compared with bits 31..27 of the instruction.
enum {
  AMO_ADD = 0,
  AMO_SWAP = 1,
  AMO_LR = 2,
  AMO_SC = 3,
  AMO_XOR = 4,
  AMO_CAS = 5,
  AMO_OR = 8,
  AMO_AND = 12,
  AMO_MIN = 16,
  AMO_MAX = 20,
  AMO_MINU = 24,
  AMO_MAXU = 28,
};

// The address a is both what the triggers match and the value passed to the trigger handler.
inline void check_trigger(int op, vaddr_t a) {
  int action = check_triggers_mcontrol6(cpu.TM, op, a, TRIGGER_NO_VALUE);
  trigger_handler(TRIG_TYPE_MCONTROL6, action, a);
}

// New memory value of an AMO.  Word forms compare the low words.
word_t amo_result(uint32_t op, int width, word_t old, word_t src) {
  // Word forms compare only the low 32 bits, signed or unsigned. For width 4, old 0xFFFFFFFF and
  // src 1 make MIN pick old (-1 < 1) and MINU pick src. The chosen operand is returned at full
  // width.
  sword_t so = width == 4 ? (int32_t)old : (sword_t)old;
  sword_t ss = width == 4 ? (int32_t)src : (sword_t)src;
  word_t uo = width == 4 ? (uint32_t)old : old;
  word_t us = width == 4 ? (uint32_t)src : src;
  switch (op) {
    case AMO_ADD: return old + src;
    case AMO_SWAP: return src;
    case AMO_XOR: return old ^ src;
    case AMO_OR: return old | src;
    case AMO_AND: return old & src;
    case AMO_MIN: return so < ss ? old : src;
    case AMO_MAX: return so > ss ? old : src;
    case AMO_MINU: return uo < us ? old : src;
    case AMO_MAXU: return uo > us ? old : src;
    default: vorel_assert(0); return 0;
  }
}

}  // namespace

void rtl_amo_slow_path(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2) {
  uint32_t instr = get_instr(s);
  uint32_t funct3 = BITS(instr, 14, 12);
  uint32_t op = BITS(instr, 31, 27);
  uint32_t rd = BITS(instr, 11, 7), rs2 = BITS(instr, 24, 20);
  // For example, funct3 4 gives 16 (the quad CAS), funct3 3 gives 8, and funct3 2 gives 4.
  int width = (funct3 & 4) ? 16 : (funct3 & 1) ? 8 : 4;
  const vaddr_t a = *src1;
  const rtlreg_t addr = a;
  const rtlreg_t src = *src2;
  // The old rd value is the CAS compare value, read here before any write to dest replaces it.
  const rtlreg_t cmp = *dest;
  int type = op == AMO_LR ? MEM_TYPE_READ : MEM_TYPE_WRITE;

  // 1. Register pairs of amocas.q.
  if (width == 16 && ((rd & 1) || (rs2 & 1))) longjmp_exception(EX_II);

  // 2. Triggers.
  if (op == AMO_LR) {
    check_trigger(TRIG_OP_LOAD, a);
  } else if (op == AMO_SC) {
    check_trigger(TRIG_OP_STORE, a);
  } else {
    // A read-modify-write matches load and store triggers on the same address.
    check_trigger(TRIG_OP_LOAD, a);
    check_trigger(TRIG_OP_STORE, a);
  }

  // 3. Alignment.
  isa_amo_misalign_data_addr_check(a, width, type);

  // 4. Translation.
  paddr_t p = a;
  if (isa_mmu_check(a, width, type) == MMU_TRANSLATE) {
    paddr_t r = isa_mmu_translate(a, width, type);
    // The page offset comes from a, and only when the translated value's low 12 bits are zero;
    // otherwise p stays equal to a.
    if ((r & 0xFFF) == 0) p = r | (a & 0xFFF);
  }

  // 5. Memory type, device space, RAM, PMP and PMA.
  if (cpu.pbmt != 0 || is_in_mmio(p) || !range_in_pmem(p, width) ||
      !isa_pmp_check_permission(p, width, type, (int)cpu.mode) ||
      !isa_pma_check_permission(p, width, type)) {
    // The trap value is the virtual address. A failing SC also drops the reservation, and only LR
    // reports a load fault.
    cpu.trapInfo.tval = a;
    if (op == AMO_SC) cpu.lr_valid = 0;
    longjmp_exception(op == AMO_LR ? EX_LAF : EX_SAF);
  }

  // 6. Load-reserved.
  if (op == AMO_LR) {
    vorel_assert(!cpu.amo);
    // The reservation records the physical address p, not the virtual one.
    rtl_lms(s, dest, &addr, 0, width, MMU_DYNAMIC);
    cpu.lr_valid = 1;
    cpu.lr_addr = p;
    return;
  }

  // 7. The accesses of SC, AMO and CAS report their faults as store faults.
  cpu.amo = true;
  switch (op) {
    case AMO_SC: {
      // Success needs a valid reservation in the same aligned set. With a set width of 6, p 0x1040
      // and lr_addr 0x1070 both shift to 0x41 and succeed. The reservation is cleared whether it
      // succeeds or fails, and dest gets 0 for success and 1 for failure.
      bool ok = cpu.lr_valid != 0 && (p >> CONFIG_RESERVATION_SET_WIDTH) ==
                                         (cpu.lr_addr >> CONFIG_RESERVATION_SET_WIDTH);
      cpu.lr_valid = 0;
      if (ok) rtl_sm(s, &src, &addr, 0, width, MMU_DYNAMIC);
      *dest = ok ? 0 : 1;
      break;
    }
    case AMO_CAS:
      if (width == 16) {
        rtlreg_t lo, hi;
        rtl_lms(s, &lo, &addr, 0, 8, MMU_DYNAMIC);
        rtl_lms(s, &hi, &addr, 8, 8, MMU_DYNAMIC);
        // Register pairs are read straight from the register file, low half from the even register
        // and high half from the next. Register 0 reads as zero for both halves.
        word_t cmp_lo = rd ? cpu.gpr[rd]._64 : 0, cmp_hi = rd ? cpu.gpr[rd + 1]._64 : 0;
        rtlreg_t new_lo = rs2 ? cpu.gpr[rs2]._64 : 0, new_hi = rs2 ? cpu.gpr[rs2 + 1]._64 : 0;
        if (lo == cmp_lo && hi == cmp_hi) {
          rtl_sm(s, &new_lo, &addr, 0, 8, MMU_DYNAMIC);
          rtl_sm(s, &new_hi, &addr, 8, 8, MMU_DYNAMIC);
        }
        // With rd 0 the loaded pair is dropped and no register changes.
        if (rd) {
          cpu.gpr[rd]._64 = lo;
          cpu.gpr[rd + 1]._64 = hi;
        }
      } else {
        rtlreg_t old;
        rtl_lms(s, &old, &addr, 0, width, MMU_DYNAMIC);
        // The word form compares only the low 32 bits, but dest receives the loaded value as
        // rtl_lms returned it.
        bool equal = width == 4 ? (uint32_t)old == (uint32_t)cmp : old == cmp;
        if (equal) rtl_sm(s, &src, &addr, 0, width, MMU_DYNAMIC);
        *dest = old;
      }
      break;
    default: {
      rtlreg_t old;
      rtl_lms(s, &old, &addr, 0, width, MMU_DYNAMIC);
      // The load, the computed value and the store run in this order, so dest returns the memory
      // value from before the operation.
      const rtlreg_t val = amo_result(op, width, old, src);
      rtl_sm(s, &val, &addr, 0, width, MMU_DYNAMIC);
      *dest = old;
      break;
    }
  }
  cpu.amo = false;
}

// Every atomic handler makes the same call; the operation and the width are read again from the
// instruction bits, not taken from the handler's name.
#define DEF_AMO(name) \
  void exec_##name(Decode *s) { rtl_amo_slow_path(s, s->dest.preg, s->src1.preg, s->src2.preg); }
// clang-format off
#define AMO_HANDLERS(f)                                                         \
  f(lr_w) f(lr_d) f(sc_w) f(sc_d) f(amoswap_w) f(amoadd_w) f(amoxor_w)        \
  f(amoand_w) f(amoor_w) f(amomin_w) f(amomax_w) f(amominu_w) f(amomaxu_w)    \
  f(amoswap_d) f(amoadd_d) f(amoxor_d) f(amoand_d) f(amoor_d) f(amomin_d)     \
  f(amomax_d) f(amominu_d) f(amomaxu_d) f(amocas_w) f(amocas_d) f(amocas_q)
// clang-format on
AMO_HANDLERS(DEF_AMO)
#undef DEF_AMO
#undef AMO_HANDLERS
