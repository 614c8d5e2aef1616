// Interrupt selection, trap entry with delegation to VS, HS or M (double
// traps and resumable NMIs included), privilege changes, debug-mode entry,
// trigger actions, the landing-pad check and the trigger-check flags.
#include "riscv/check.h"
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "riscv/csrs.h"
#include "riscv/debug_rom_defines.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/triggers.h"

using namespace csr_bits;

namespace {

// Interrupts below 14 in the order they are taken.  The supervisor guest
// external interrupt (12) takes its place in the ISA's order, after STI.
constexpr reg_t INTERRUPT_ORDER[] = {11, 3, 7, 9, 1, 5, 12, 10, 2, 6, 13};

// The mask keeps the low 12 bits, the opcode and rd fields, so check_if_lpad_required accepts a
// landing pad whatever label its upper 20 bits carry.
constexpr reg_t LPAD_MATCH = 0x017;  // auipc x0: the landing-pad encoding
constexpr reg_t LPAD_MASK = 0xfff;

// Keeps the low xlen bits: with xlen 32, 0xffffffff80000000 becomes 0x80000000. For xlen 64 the
// value is returned whole, since shifting 1 by 64 is undefined.
reg_t zext(reg_t x, unsigned xlen) { return xlen >= 64 ? x : x & ((reg_t(1) << xlen) - 1); }

// The status-register image after a trap into S (HS or VS level).
reg_t s_entry_status(reg_t s, reg_t prv, elp_t elp) {
  // SIE moves into SPIE and is cleared; SPP takes the low bit of the old privilege (U gives 0, S
  // gives 1), and SPELP takes the low bit of elp. take_trap calls this only for traps taken from S
  // or U.
  const bool sie = s & MSTATUS_SIE;
  s &= ~(MSTATUS_SIE | MSTATUS_SPIE | MSTATUS_SPP | MSTATUS_SPELP);
  if (sie) s |= MSTATUS_SPIE;
  if (prv & 1) s |= MSTATUS_SPP;
  if (elp & 1) s |= MSTATUS_SPELP;
  return s;
}

}  // namespace

void processor_t::take_interrupt(reg_t pending_interrupts) {
  // Zero returns at once, without ending a wfi wait.
  if (pending_interrupts == 0) return;
  // Any pending-and-enabled bit ends a wait after wfi.
  waiting_for_interrupt = false;

  const reg_t mstatus = state.mstatus->read();
  const reg_t mideleg = state.mideleg->read();
  const bool m_enabled = state.prv < PRV_M || (mstatus & MSTATUS_MIE);
  reg_t enabled = 0;
  // Interrupts that mideleg does not delegate win whenever M is enabled, which means below M, or
  // in M with MIE set. Otherwise the delegated ones are weighed. Outside virtualisation, those
  // that hideleg does not pass on count only from U, or from S with SIE set, and never from M.
  // Under virtualisation these HS-level ones always count, and the hideleg ones count only under
  // the S-enable test.
  if (m_enabled && (pending_interrupts & ~mideleg)) {
    enabled = pending_interrupts & ~mideleg;
  } else {
    const reg_t hideleg = state.hideleg->read();
    const reg_t hs = pending_interrupts & mideleg & ~hideleg;
    const bool sie = state.sstatus->read() & MSTATUS_SIE;
    const bool s_enabled = state.prv == PRV_U || (state.prv == PRV_S && sie);
    if (!state.v)
      enabled = s_enabled ? hs : 0;
    else if (hs)
      enabled = hs;
    else
      enabled = s_enabled ? pending_interrupts & hideleg : 0;
  }

  // A hart in debug mode, or one whose mnstatus has NMIE clear, takes no interrupt, even an
  // enabled one.
  if (enabled == 0 || (state.mnstatus && !(state.mnstatus->read() & MNSTATUS_NMIE)) ||
      state.debug_mode)
    return;

  reg_t which = ~reg_t(0);
  // Bits 14 and up rank above every standard interrupt, lowest number first, so enabled = (1 <<
  // 16) | (1 << 11) gives 16. Otherwise the first set bit in INTERRUPT_ORDER is taken, so bits 7
  // and 9 together give 7.
  if (enabled >> 14) {
    which = 14 + __builtin_ctzll(enabled >> 14);
  } else {
    for (reg_t i : INTERRUPT_ORDER)
      if ((enabled >> i) & 1) {
        which = i;
        break;
      }
  }
  if (which == ~reg_t(0)) abort();  // the enable masks let an unranked bit through

  // With an icount trigger present, the bank's icount step runs once before the interrupt is
  // thrown: firing, decrement and stash of the read values.
  if (icount_check) trigger_module.detect_icount_match();
  // The cause sets the top bit of the widest XLEN. With max XLEN 64 and interrupt 7 it is
  // 0x8000000000000007, which trap_t names "interrupt #7".
  throw trap_t((reg_t(1) << (isa_parser.get_max_xlen() - 1)) | which);
}

// Without U every request becomes M. The value PRV_HS, and S on a hart without S, fall back to U.
// Values above M fail the check.
reg_t processor_t::legalize_privilege(reg_t prv) {
  ISASIM_CHECK(prv <= PRV_M);
  if (!extension_enabled('U')) return PRV_M;
  if (prv == PRV_HS || (prv == PRV_S && !extension_enabled('S'))) return PRV_U;
  return prv;
}

// The TLB is flushed on every call, even when nothing changes. prior_prv and prior_v keep the mode
// being left, and trap triggers match against them. v survives only below M, so M is never
// virtualised.
void processor_t::set_privilege(reg_t prv, bool virt) {
  mmu->flush_tlb();
  const reg_t old_prv = state.prv;
  const bool old_v = state.v;
  state.prior_prv = old_prv;
  state.prior_v = old_v;
  state.prv = legalize_privilege(prv);
  state.v = virt && state.prv != PRV_M;
  state.prv_changed = state.prv != old_prv;
  state.v_changed = state.v != old_v;
}

// Debug mode is reported ahead of the privilege. Any other pair, such as v set with M, prints the
// values and aborts.
const char* processor_t::get_privilege_string() const {
  if (state.debug_mode) return "D";
  if (state.v) {
    if (state.prv == PRV_U) return "VU";
    if (state.prv == PRV_S) return "VS";
  } else {
    if (state.prv == PRV_U) return "U";
    if (state.prv == PRV_S) return "S";
    if (state.prv == PRV_M) return "M";
  }
  fprintf(stderr, "Invalid prv=%lx v=%x\n", static_cast<unsigned long>(state.prv),
          unsigned(state.v));
  abort();
}

void processor_t::take_trap(trap_t& t, reg_t epc) {
  const unsigned max_xlen = isa_parser.get_max_xlen();

  if (debug_trace) {
    std::stringstream s;
    s << "core " << std::dec << std::setfill(' ') << std::setw(3) << hart_id << ": exception "
      << t.name() << ", epc 0x" << std::hex << std::setfill('0') << std::setw(max_xlen / 4)
      << zext(epc, max_xlen) << "\n";
    if (t.has_tval())
      s << "core " << std::dec << std::setfill(' ') << std::setw(3) << hart_id
        << ":           tval 0x" << std::hex << std::setfill('0') << std::setw(max_xlen / 4)
        << zext(t.get_tval(), max_xlen) << "\n";
    debug_output_log(&s);
  }

  // In debug mode an ebreak re-enters the debug ROM at its entry and any other trap goes to its
  // exception entry. No CSR is written and the privilege stays.
  if (state.debug_mode) {
    state.pc = t.cause == trap_breakpoint::CAUSE ? DEBUG_ROM_ENTRY : DEBUG_ROM_EXCEPTION_ENTRY;
    return;
  }

  const reg_t interrupt_bit = reg_t(1) << (max_xlen - 1);
  const bool interrupt = t.cause & interrupt_bit;
  const reg_t bit = t.cause & ~interrupt_bit;
  const reg_t prv = state.prv;
  const bool at_most_s = prv <= PRV_S;

  // Delegation applies only to traps taken from S or U; traps from M always stay in M. An
  // exception reaches VS only when both medeleg and hedeleg delegate it, and an interrupt only
  // when hideleg does.
  reg_t vsdeleg, hsdeleg;
  if (interrupt) {
    vsdeleg = state.v && at_most_s ? state.hideleg->read() : 0;
    hsdeleg = at_most_s ? state.mideleg->read() : 0;
  } else {
    vsdeleg = state.v && at_most_s ? state.medeleg->read() & state.hedeleg->read() : 0;
    hsdeleg = at_most_s ? state.medeleg->read() : 0;
  }
  // Causes at or past max XLEN cannot be looked up in the masks, so they go to M.
  const bool in_range = bit < max_xlen;

  bool supervisor_double_trap = false;
  // A trap that would be delegated while sstatus.SDT is set is a double trap. Both masks are
  // cleared so it goes to M, which reports cause 16 in mcause and the original cause in mtval2.
  if (at_most_s && in_range && (((vsdeleg | hsdeleg) >> bit) & 1)) {
    if (state.sstatus->read() & MSTATUS_SDT) {
      vsdeleg = hsdeleg = 0;
      supervisor_double_trap = true;
    }
  }

  // VS interrupts sit one above their S counterparts, so VS timer interrupt 6 is written to
  // vscause as interrupt 5. SDT is set on entry only when both menvcfg and henvcfg enable DTE.
  if (at_most_s && in_range && ((vsdeleg >> bit) & 1)) {
    // VS level; a VS interrupt is reported as its S counterpart.
    const reg_t n = interrupt ? bit - 1 : bit;
    state.pc = state.vstvec->read();
    state.vscause->write(interrupt ? n | interrupt_bit : n);
    state.vsepc->write(epc);
    state.vstval->write(t.get_tval());
    reg_t s = s_entry_status(state.sstatus->read(), prv, state.elp);
    if (state.menvcfg->read() & ENVCFG_DTE)
      if (state.henvcfg->read() & ENVCFG_DTE) s |= MSTATUS_SDT;
    // elp is cleared only after s_entry_status has saved it into SPELP.
    state.elp = elp_no_lp_expected;
    state.sstatus->write(s);
    set_privilege(PRV_S, true);
  } else if (at_most_s && in_range && ((hsdeleg >> bit) & 1)) {
    // HS level.
    state.pc = state.nonvirtual_stvec->read();
    // scause keeps the full cause, interrupt bit included. htval and htinst get tval2 and tinst,
    // which trap_t reports as 0 for traps that are not memory traps.
    state.nonvirtual_scause->write(t.cause);
    state.nonvirtual_sepc->write(epc);
    state.nonvirtual_stval->write(t.get_tval());
    state.htval->write(t.get_tval2());
    state.htinst->write(t.get_tinst());
    reg_t s = s_entry_status(state.nonvirtual_sstatus->read(), prv, state.elp);
    if (state.menvcfg->read() & ENVCFG_DTE) s |= MSTATUS_SDT;
    state.elp = elp_no_lp_expected;
    state.nonvirtual_sstatus->write(s);
    // SPVP is updated only when the trap comes from a virtualised mode. SPV records whether it
    // did, and GVA records the trap's has_gva.
    if (extension_enabled('H')) {
      reg_t h = state.hstatus->read();
      if (state.v) h = (h & ~HSTATUS_SPVP) | ((prv & 1) ? HSTATUS_SPVP : 0);
      h = (h & ~HSTATUS_SPV) | (state.v ? HSTATUS_SPV : 0);
      h = (h & ~HSTATUS_GVA) | (t.has_gva() ? HSTATUS_GVA : 0);
      state.hstatus->write(h);
    }
    set_privilege(PRV_S, false);
  } else {
    // M level.
    const reg_t vector = state.mtvec->read();
    const bool nmie = !state.mnstatus || (state.mnstatus->read() & MNSTATUS_NMIE);
    reg_t s = state.mstatus->read();
    bool resumable_nmi = false;
    // With Smdbltrp, NMIE clear means a critical error and no state changes. MDT already set means
    // a second M trap: it is delivered as a resumable NMI when mnstatus exists, and is a critical
    // error otherwise. In every other case MDT is set in the mstatus image written below.
    if (extension_enabled(EXT_SMDBLTRP)) {
      if (!nmie) {
        state.critical_error = true;
        return;
      }
      if (s & MSTATUS_MDT) {
        // Without mnstatus there is nowhere to deliver it.
        if (!state.mnstatus) {
          state.critical_error = true;
          return;
        }
        resumable_nmi = true;
      } else {
        s |= MSTATUS_MDT;
      }
    }

    // A resumable NMI saves the previous privilege and virtualisation in mnstatus, clears NMIE,
    // and writes mnepc and mncause. mstatus and the other M trap CSRs are left as they were.
    if (resumable_nmi) {
      state.pc = vector;
      reg_t mn = state.mnstatus->read() & ~(MNSTATUS_NMIE | MNSTATUS_MNPV | MNSTATUS_MNPP);
      mn = set_field(mn, MNSTATUS_MNPP, prv) | (state.v ? MNSTATUS_MNPV : 0);
      state.mnstatus->bare_write(mn);
      state.mnepc->write(epc);
      state.mncause->write(t.cause);
    } else {
      // Without Smdbltrp, a trap taken with NMIE clear still fills the M trap CSRs but jumps to
      // address 0. When mstatush exists it receives bits 63..32 of the image.
      state.pc = nmie ? vector : 0;
      state.mepc->write(epc);
      state.mcause->write(supervisor_double_trap ? 16 : t.cause);
      state.mtval->write(t.get_tval());
      state.mtval2->write(supervisor_double_trap ? t.cause : t.get_tval2());
      state.mtinst->write(t.get_tinst());
      const bool mie = s & MSTATUS_MIE;
      s &= ~(MSTATUS_MIE | MSTATUS_MPIE | MSTATUS_MPP | MSTATUS_GVA | MSTATUS_MPV | MSTATUS_MPELP);
      if (mie) s |= MSTATUS_MPIE;
      s = set_field(s, MSTATUS_MPP, prv);
      if (state.v) s |= MSTATUS_MPV;
      if (t.has_gva()) s |= MSTATUS_GVA;
      if (state.elp & 1) s |= MSTATUS_MPELP;
      state.elp = elp_no_lp_expected;
      state.mstatus->write(s);
      if (state.mstatush) state.mstatush->write(s >> 32);
      // tcontrol.MPTE takes MTE, and MTE is cleared.
      if (state.tcontrol)
        state.tcontrol->write((state.tcontrol->read() & TCONTROL_MTE) ? TCONTROL_MPTE : 0);
    }

    // The switch to M is written out here in place of set_privilege, with the same flags.
    // prv_changed is set unless the trap came from M, and v_changed when it came from a
    // virtualised mode.
    mmu->flush_tlb();
    state.prior_prv = prv;
    state.prior_v = state.v;
    state.prv_changed = prv != PRV_M;
    state.v_changed = state.v;
    state.prv = PRV_M;
    state.v = false;
  }
}

// dcsr is updated before the privilege changes, so it records the mode being left. dpc is written
// before pc moves to the debug ROM. Entering debug mode also ends any wfi wait.
void processor_t::enter_debug_mode(uint8_t cause, uint8_t extcause) {
  state.debug_mode = true;
  state.dcsr->update_fields(cause, extcause, state.prv, state.v, state.elp);
  state.elp = elp_no_lp_expected;
  mmu->flush_tlb();
  state.prior_prv = state.prv;
  state.prior_v = state.v;
  state.prv_changed = state.prv != PRV_M;
  state.v_changed = state.v;
  state.prv = PRV_M;
  state.v = false;
  state.dpc->write(state.pc);
  state.pc = DEBUG_ROM_ENTRY;
  waiting_for_interrupt = false;
}

// A debug-exception action becomes a breakpoint trap whose gva is virt and whose tval is
// breakpoint_tval.
void processor_t::take_trigger_action(triggers::action_t action, reg_t breakpoint_tval, reg_t epc,
                                      bool virt) {
  if (debug_trace) {
    std::stringstream s;
    s << "core " << std::dec << std::setfill(' ') << std::setw(3) << hart_id << ": trigger action "
      << int(action) << "\n";
    debug_output_log(&s);
  }
  switch (action) {
    case triggers::ACTION_DEBUG_EXCEPTION: {
      trap_breakpoint trap(virt, breakpoint_tval);
      take_trap(trap, epc);
      break;
    }
    case triggers::ACTION_DEBUG_MODE: enter_debug_mode(DCSR_CAUSE_TRIGGER, 0); break;
    default:
      // Trace actions: this hart has no trace output.
      break;
  }
}

// Acts only while a landing pad is expected. The instruction at pc is fetched through the
// instruction cache, and anything but a landing pad raises software check code 2, whose tval is
// reported as 0.
void processor_t::check_if_lpad_required() {
  if (state.elp != elp_lp_expected) return;
  const insn_t insn = mmu->lookup_icache(state.pc)->data.insn;
  if ((insn.bits() & LPAD_MASK) != LPAD_MATCH) throw trap_software_check(false, 2);
}

// Called after each write to the bank. Every fast-path flag is cleared and rebuilt from the whole
// bank, so a flag stays set only while some trigger still needs it. The TLB is flushed as well.
void processor_t::trigger_updated(const std::vector<triggers::trigger_t*>& triggers) {
  mmu->flush_tlb();
  mmu->check_triggers_fetch = false;
  mmu->check_triggers_load = false;
  mmu->check_triggers_store = false;
  icount_check = false;
  for (const triggers::trigger_t* t : triggers) {
    if (t->get_execute()) mmu->check_triggers_fetch = true;
    if (t->get_load()) mmu->check_triggers_load = true;
    if (t->get_store()) mmu->check_triggers_store = true;
    if (t->icount_check_needed()) icount_check = true;
  }
}
