// Trap and interrupt entry: delegation to M, HS and VS, the registers each
// path writes, interrupt selection, double traps and resumable NMIs, debug
// mode, privilege changes, trigger actions and the landing-pad check.
#include <gtest/gtest.h>

#include <functional>

#include "mmu_fixture.h"
#include "isa_bits.h"

namespace {

// Each level gets its own vector base, so the pc after a trap shows at once which level took it.
// EPC is the pc handed to take_trap in most tests and expected back in the matching epc register.
constexpr reg_t MTVEC = 0x80000100, STVEC = 0x80000200, VSTVEC = 0x80000300, EPC = 0x80001234;
// Bit 63 of an RV64 cause marks an interrupt. Rows OR it onto the interrupt number, and
// interrupt_taken strips it off again.
constexpr reg_t INT = reg_t(1) << 63;

// Hart fixture that installs the three vector bases in its constructor. The default ISA includes
// H, so the HS and VS registers exist unless a test names another ISA.
struct trap_hart_t : mmu_fixture_t {
  explicit trap_hart_t(const char* isa = "rv64imach_zicsr") : mmu_fixture_t(isa) {
    csr_write(csr_num::mtvec, MTVEC);
    csr_write(csr_num::stvec, STVEC | 1);  // direct mode only: reads STVEC
    // vstvec is written only when the CSR is present, so the same fixture also serves the ISAs
    // without H used by the interrupt and double-trap tests.
    if (st().csr_map.count(csr_num::vstvec)) csr_write(csr_num::vstvec, VSTVEC);
  }
  reg_t status() { return csr_read(csr_num::mstatus); }
};

// Extracts a field by dividing the masked value by the mask's lowest set bit. For a two-bit mask
// 0x1800, mask << 1 is 0x3000, so mask & ~(mask << 1) is 0x800. A value with both bits set then
// gives 0x1800 / 0x800 = 3.
reg_t get(reg_t v, reg_t mask) { return (v & mask) / (mask & ~(mask << 1)); }

// Which level a row expects to take the trap; it picks the set of registers the checks read.
enum target_t { TO_M, TO_HS, TO_VS };

TEST(TrapEntry, DelegationTable) {
  // Each row gives the privilege and V to trap from, the four delegation registers, how to raise
  // the trap, and what the target must record. The VS timer row shows an interrupt delegated
  // through hideleg being raised as 6 and written to the VS cause as 5.
  struct {
    const char* what;
    reg_t prv;
    bool v;
    reg_t medeleg, hedeleg, mideleg, hideleg;
    std::function<void()> raise;
    target_t target;
    reg_t cause;  // as written to the target's cause register
    reg_t tval;
  } cases[] = {
      {"illegal from U", PRV_U, false, 0, 0, 0, 0, [] { throw trap_illegal_instruction(false, 0xdead); }, TO_M, 2, 0},
      {"load page fault from U, delegated", PRV_U, false, 1 << 13, 0, 0, 0,
       [] { throw trap_load_page_fault(false, 0x1234, 0, 0); }, TO_HS, 13, 0x1234},
      {"delegation does not apply in M", PRV_M, false, 1 << 13, 0, 0, 0,
       [] { throw trap_load_page_fault(false, 0x1234, 0, 0); }, TO_M, 13, 0x1234},
      {"breakpoint from S", PRV_S, false, 0, 0, 0, 0, [] { throw trap_breakpoint(false, EPC); }, TO_M, 3, EPC},
      {"guest page fault from VU to HS", PRV_U, true, 1 << 21, 0, 0, 0,
       [] { throw trap_load_guest_page_fault(true, 0x1234, 0x400, 0x3000); }, TO_HS, 21, 0x1234},
      {"guest page fault from VU to M", PRV_U, true, 0, 0, 0, 0,
       [] { throw trap_load_guest_page_fault(true, 0x1234, 0x400, 0x3000); }, TO_M, 21, 0x1234},
      {"page fault from VS to VS", PRV_S, true, 1 << 13, 1 << 13, 0, 0,
       [] { throw trap_load_page_fault(true, 0x1234, 0, 0); }, TO_VS, 13, 0x1234},
      {"VS timer interrupt to VS as 5", PRV_S, true, 0, 0, 0, 1 << 6, [] { throw trap_t(INT | 6); }, TO_VS,
       INT | 5, 0},
      {"supervisor external interrupt from U to HS", PRV_U, false, 0, 0, 1 << 9, 0, [] { throw trap_t(INT | 9); },
       TO_HS, INT | 9, 0},
      {"machine timer interrupt from S", PRV_S, false, 0, 0, 1 << 9, 0, [] { throw trap_t(INT | 7); }, TO_M,
       INT | 7, 0},
  };
  // A fresh hart per row keeps the delegation and status bits of one row out of the next.
  for (auto& c : cases) {
    trap_hart_t h;
    h.csr_write(csr_num::medeleg, c.medeleg);
    h.csr_write(csr_num::hedeleg, c.hedeleg);
    h.csr_write(csr_num::mideleg, c.mideleg);
    h.csr_write(csr_num::hideleg, c.hideleg);
    h.mode(c.prv, c.v);
    h.st().pc = EPC;
    // The trap is thrown and caught so that rows of different trap types can share one
    // std::function. take_trap then receives it as the base trap_t.
    try {
      c.raise();
    } catch (trap_t& t) {
      h.p().take_trap(t, EPC);
    }
    // The trace is opened after take_trap but before the checks, which is where the row name is
    // needed on a failure.
    SCOPED_TRACE(c.what);
    switch (c.target) {
      case TO_M:
        EXPECT_EQ(h.st().pc, MTVEC);
        EXPECT_EQ(h.csr_read(csr_num::mcause), c.cause);
        EXPECT_EQ(h.csr_read(csr_num::mepc), EPC);
        EXPECT_EQ(h.csr_read(csr_num::mtval), c.tval);
        // MPP must equal the privilege trapped from. MPV is expected only when the row traps from
        // a virtualised mode below M.
        EXPECT_EQ(get(h.status(), isa_bits::MSTATUS_MPP), c.prv);
        EXPECT_EQ(bool(h.status() & isa_bits::MSTATUS_MPV), c.v && c.prv != PRV_M);
        EXPECT_EQ(h.st().prv, PRV_M);
        EXPECT_FALSE(h.st().v);
        break;
      case TO_HS:
        EXPECT_EQ(h.st().pc, STVEC);
        EXPECT_EQ(h.csr_read(csr_num::scause), c.cause);
        EXPECT_EQ(h.csr_read(csr_num::sepc), EPC);
        EXPECT_EQ(h.csr_read(csr_num::stval), c.tval);
        EXPECT_EQ(get(h.status(), isa_bits::MSTATUS_SPP), c.prv);
        // HS keeps the trapped-from V in hstatus.SPV rather than in mstatus.
        EXPECT_EQ(bool(h.csr_read(csr_num::hstatus) & isa_bits::HSTATUS_SPV), c.v);
        EXPECT_EQ(h.st().prv, PRV_S);
        EXPECT_FALSE(h.st().v);
        // mcause staying 0 shows that M was not also entered on the way to HS.
        EXPECT_EQ(h.csr_read(csr_num::mcause), 0u);
        break;
      case TO_VS:
        EXPECT_EQ(h.st().pc, VSTVEC);
        EXPECT_EQ(h.csr_read(csr_num::vscause), c.cause);
        EXPECT_EQ(h.csr_read(csr_num::vsepc), EPC);
        EXPECT_EQ(h.csr_read(csr_num::vstval), c.tval);
        EXPECT_EQ(h.st().prv, PRV_S);
        EXPECT_TRUE(h.st().v);
        // The HS scause object is read directly rather than by CSR number. It staying 0 shows the
        // trap reached VS only.
        EXPECT_EQ(h.st().nonvirtual_scause->read(), 0u);
        break;
    }
  }
}

TEST(TrapEntry, GuestFaultValuesAndStatusStacks) {
  {  // To HS: htval, htinst, hstatus.GVA.
    trap_hart_t h;
    h.csr_write(csr_num::medeleg, 1 << 21);
    h.mode(PRV_U, true);
    // The arguments map as the checks below show: the fault address goes to the tval register, the
    // third value to htval or mtval2, and the fourth to htinst or mtinst.
    trap_load_guest_page_fault t(true, 0x1234, 0x400, 0x3000);
    h.p().take_trap(t, EPC);
    EXPECT_EQ(h.csr_read(csr_num::htval), 0x400u);
    EXPECT_EQ(h.csr_read(csr_num::htinst), 0x3000u);
    EXPECT_TRUE(h.csr_read(csr_num::hstatus) & isa_bits::HSTATUS_GVA);
  }
  {  // To M: mtval2, mtinst, mstatus.GVA and MPV; MIE stacks into MPIE.
    trap_hart_t h;
    // MIE is set first so that its move into MPIE, and its clearing, can be seen after the trap.
    h.csr_write(csr_num::mstatus, h.status() | isa_bits::MSTATUS_MIE);
    h.mode(PRV_U, true);
    trap_store_guest_page_fault t(true, 0x1234, 0x400, 0x3020);
    h.p().take_trap(t, EPC);
    EXPECT_EQ(h.csr_read(csr_num::mtval2), 0x400u);
    EXPECT_EQ(h.csr_read(csr_num::mtinst), 0x3020u);
    const reg_t s = h.status();
    EXPECT_TRUE(s & isa_bits::MSTATUS_GVA);
    EXPECT_TRUE(s & isa_bits::MSTATUS_MPV);
    EXPECT_TRUE(s & isa_bits::MSTATUS_MPIE);
    EXPECT_FALSE(s & isa_bits::MSTATUS_MIE);
    // Both flags are set because this trap moved the hart from VU to M, changing privilege and V
    // together.
    EXPECT_TRUE(h.st().prv_changed);
    EXPECT_TRUE(h.st().v_changed);
  }
  {  // To HS from S with SIE set: SPIE = 1, SIE = 0, SPP = 1.
    trap_hart_t h;
    // medeleg bit 9 delegates the supervisor ecall, so this trap from S stays in HS.
    h.csr_write(csr_num::medeleg, 1 << 9);
    h.csr_write(csr_num::mstatus, h.status() | isa_bits::MSTATUS_SIE);
    h.mode(PRV_S);
    trap_supervisor_ecall t;
    h.p().take_trap(t, EPC);
    const reg_t s = h.status();
    EXPECT_TRUE(s & isa_bits::MSTATUS_SPIE);
    EXPECT_FALSE(s & isa_bits::MSTATUS_SIE);
    // SPP reads 1 because the trap came from S.
    EXPECT_TRUE(s & isa_bits::MSTATUS_SPP);
    // An ecall carries no trap value, so stval is written as 0.
    EXPECT_EQ(h.csr_read(csr_num::stval), 0u);
  }
}

TEST(Interrupts, Selection) {
  using namespace isa_bits;
  // Each row gives a pending set and the interrupt number that must win. MSI beats MTI, the M
  // timer beats S external, M external beats the other M interrupts, S software beats S timer, and
  // number 16 beats M external.
  struct {
    reg_t pending;
    reg_t taken;
  } order[] = {
      {MIP_MEIP | (reg_t(1) << 16), 16},
      {MIP_MTIP | MIP_MSIP, 3},
      {MIP_SEIP | MIP_MTIP, 7},
      {MIP_MEIP | MIP_MSIP | MIP_MTIP, 11},
      {MIP_SSIP | MIP_STIP, 1},
  };
  // The ISA has no H and global MIE is set. The hart keeps its starting privilege for every row.
  trap_hart_t h("rv64imac_zicsr");
  h.csr_write(csr_num::mstatus, h.status() | MSTATUS_MIE);
  for (auto& c : order) {
    // If nothing is thrown, cause stays 0 and the check fails, since every row expects the
    // interrupt bit.
    reg_t cause = 0;
    try {
      h.p().take_interrupt(c.pending);
    } catch (trap_t& t) {
      cause = t.cause;
    }
    // On a failure the pending mask is printed in hex.
    EXPECT_EQ(cause, INT | c.taken) << std::hex << c.pending;
  }
}

// Returns the number of the interrupt that take_interrupt throws, or -1 when it returns without
// throwing.
long long interrupt_taken(processor_t& p, reg_t pending) {
  try {
    p.take_interrupt(pending);
  } catch (trap_t& t) {
    return (long long)(t.cause & ~INT);
  }
  return -1;
}

TEST(Interrupts, PrivilegeAndDelegation) {
  using namespace isa_bits;
  trap_hart_t h;
  // mideleg delegates the supervisor external interrupt, so the checks below treat it as an S
  // interrupt.
  h.csr_write(csr_num::mideleg, MIP_SEIP);
  EXPECT_EQ(interrupt_taken(h.p(), MIP_SEIP), -1);  // M never takes an S interrupt
  h.mode(PRV_S);
  EXPECT_EQ(interrupt_taken(h.p(), MIP_SEIP), -1);  // S with SIE clear
  h.csr_write(csr_num::mstatus, h.status() | MSTATUS_SIE);
  // With SIE set, S takes it as number 9.
  EXPECT_EQ(interrupt_taken(h.p(), MIP_SEIP), 9);
  h.mode(PRV_U);
  h.csr_write(csr_num::mstatus, h.status() & ~MSTATUS_SIE);
  EXPECT_EQ(interrupt_taken(h.p(), MIP_SEIP), 9);  // U always
  EXPECT_EQ(interrupt_taken(h.p(), MIP_MTIP), 7);  // M interrupts from below M, MIE clear

  // V = 0: an interrupt delegated on to VS is never taken.
  h.csr_write(csr_num::hideleg, MIP_VSTIP);
  EXPECT_EQ(interrupt_taken(h.p(), MIP_VSTIP), -1);
  // VU: an HS interrupt is taken whatever vsstatus.SIE says.
  h.mode(PRV_U, true);
  EXPECT_EQ(interrupt_taken(h.p(), MIP_SEIP), 9);
  // take_interrupt reports the raw number 6. The DelegationTable row shows take_trap writing it as
  // 5 into vscause.
  EXPECT_EQ(interrupt_taken(h.p(), MIP_VSTIP), 6);

  // With waiting set and nothing pending, nothing is taken and the hart keeps waiting. The next
  // test shows the flag cleared when something is pending.
  h.p().waiting_for_interrupt = true;
  EXPECT_EQ(interrupt_taken(h.p(), 0), -1);
  EXPECT_TRUE(h.p().waiting_for_interrupt);  // nothing pending: still waiting
}

TEST(Interrupts, NotTakenWhileNmieIsClear) {
  trap_hart_t h("rv64imac_zicsr_smrnmi");
  // The hart must have mnstatus, and NMIE must start clear; this test relies on that state.
  ASSERT_TRUE(h.st().mnstatus);
  ASSERT_FALSE(h.st().mnstatus->read() & isa_bits::MNSTATUS_NMIE);
  h.mode(PRV_U);
  h.p().waiting_for_interrupt = true;
  // MTIP from U is not taken while NMIE is clear. The pending bit still clears
  // waiting_for_interrupt.
  EXPECT_EQ(interrupt_taken(h.p(), isa_bits::MIP_MTIP), -1);
  EXPECT_FALSE(h.p().waiting_for_interrupt);
  // Without Smdbltrp a trap into M while NMIE is clear goes to address 0.
  trap_illegal_instruction t(false, 0);
  h.p().take_trap(t, EPC);
  EXPECT_EQ(h.st().pc, 0u);
  // mepc is still written although the pc goes to 0.
  EXPECT_EQ(h.csr_read(csr_num::mepc), EPC);
}

TEST(DoubleTrap, MachineLevelAndResumableNmi) {
  trap_hart_t h("rv64imac_zicsr_smrnmi_smdbltrp");
  // Setting NMIE and clearing MDT gives the state before any trap. Each assert checks that the
  // write took.
  h.csr_write(csr_num::mnstatus, isa_bits::MNSTATUS_NMIE);
  ASSERT_TRUE(h.st().mnstatus->read() & isa_bits::MNSTATUS_NMIE);
  h.csr_write(csr_num::mstatus, h.status() & ~isa_bits::MSTATUS_MDT);
  ASSERT_FALSE(h.status() & isa_bits::MSTATUS_MDT);
  h.mode(PRV_U);

  trap_illegal_instruction first(false, 0);
  // The first trap into M sets MDT.
  h.p().take_trap(first, EPC);
  EXPECT_TRUE(h.status() & isa_bits::MSTATUS_MDT);
  EXPECT_EQ(h.csr_read(csr_num::mepc), EPC);

  trap_load_access_fault second(false, 0x10, 0, 0);
  // A second trap while MDT is set leaves mepc and mcause alone. It is recorded in mnepc and
  // mncause instead, clears NMIE, and sets MNPP to M, the level the hart was already in.
  h.p().take_trap(second, EPC + 4);
  EXPECT_EQ(h.st().pc, MTVEC);
  EXPECT_EQ(h.csr_read(csr_num::mnepc), EPC + 4);
  EXPECT_EQ(h.csr_read(csr_num::mncause), 5u);
  const reg_t mn = h.st().mnstatus->read();
  EXPECT_FALSE(mn & isa_bits::MNSTATUS_NMIE);
  EXPECT_EQ(get(mn, isa_bits::MNSTATUS_MNPP), PRV_M);
  EXPECT_EQ(h.csr_read(csr_num::mepc), EPC);  // untouched
  EXPECT_EQ(h.csr_read(csr_num::mcause), 2u);
  EXPECT_FALSE(h.st().critical_error);

  // A third trap, with MDT still set and NMIE now clear, raises critical_error. It leaves both pc
  // and mepc as they were.
  h.st().pc = 0x80000500;
  trap_illegal_instruction third(false, 0);
  h.p().take_trap(third, 0x80000500);
  EXPECT_TRUE(h.st().critical_error);
  EXPECT_EQ(h.st().pc, 0x80000500u);
  EXPECT_EQ(h.csr_read(csr_num::mepc), EPC);
}

TEST(DoubleTrap, SupervisorLevelGoesToMachine) {
  trap_hart_t h("rv64imac_zicsr_ssdbltrp");
  // DTE is enabled in menvcfg before SDT is written. The assert then checks that SDT was kept.
  h.csr_write(csr_num::menvcfg, h.csr_read(csr_num::menvcfg) | isa_bits::ENVCFG_DTE);
  h.csr_write(csr_num::sstatus, h.csr_read(csr_num::sstatus) | isa_bits::MSTATUS_SDT);
  ASSERT_TRUE(h.csr_read(csr_num::sstatus) & isa_bits::MSTATUS_SDT);
  // The page fault is delegated, so without SDT it would go to HS.
  h.csr_write(csr_num::medeleg, 1 << 13);
  h.mode(PRV_S);
  trap_load_page_fault t(false, 0x1234, 0, 0);
  h.p().take_trap(t, EPC);
  EXPECT_EQ(h.st().pc, MTVEC);
  // With SDT set, the delegated trap goes to M as cause 16. The original cause 13 lands in mtval2,
  // and the fault address stays in mtval.
  EXPECT_EQ(h.csr_read(csr_num::mcause), 16u);
  EXPECT_EQ(h.csr_read(csr_num::mtval2), 13u);
  EXPECT_EQ(h.csr_read(csr_num::mtval), 0x1234u);
}

TEST(DebugMode, TrapsOnlyRedirectAndEntryRecordsTheCause) {
  trap_hart_t h;
  h.mode(PRV_S);
  h.st().pc = EPC;
  // Enters debug with cause 4 from S. dcsr gets the cause in bits 8:6 and the previous privilege
  // in bits 1:0, dpc gets the pc, and the hart runs in M at 0x800.
  h.p().enter_debug_mode(4, 0);
  EXPECT_TRUE(h.st().debug_mode);
  EXPECT_EQ(h.st().pc, 0x800u);
  EXPECT_EQ(h.csr_read(csr_num::dpc), EPC);
  const reg_t dcsr = h.csr_read(csr_num::dcsr);
  EXPECT_EQ((dcsr >> 6) & 7, 4u);
  EXPECT_EQ(dcsr & 3, PRV_S);
  EXPECT_EQ(h.st().prv, PRV_M);
  EXPECT_STREQ(h.p().get_privilege_string(), "D");

  // In debug mode a breakpoint sends the pc to 0x800 and any other exception to 0x808. Neither
  // writes mcause.
  trap_breakpoint b(false, EPC);
  h.p().take_trap(b, EPC);
  EXPECT_EQ(h.st().pc, 0x800u);
  trap_illegal_instruction i(false, 0);
  h.p().take_trap(i, EPC);
  EXPECT_EQ(h.st().pc, 0x808u);
  EXPECT_EQ(h.csr_read(csr_num::mcause), 0u);
}

TEST(Privilege, LegalisationAndNames) {
  trap_hart_t h;
  // HS requested without V is turned into U.
  h.p().set_privilege(PRV_HS, false);
  EXPECT_EQ(h.st().prv, PRV_U);
  EXPECT_STREQ(h.p().get_privilege_string(), "U");
  // M cannot be virtual, so V is dropped. prior_prv keeps the U that was current before.
  h.p().set_privilege(PRV_M, true);
  EXPECT_EQ(h.st().prv, PRV_M);
  EXPECT_FALSE(h.st().v);
  EXPECT_EQ(h.st().prior_prv, PRV_U);
  // S with V set is reported as VS, and both change flags are raised.
  h.p().set_privilege(PRV_S, true);
  EXPECT_STREQ(h.p().get_privilege_string(), "VS");
  EXPECT_TRUE(h.st().prv_changed);
  EXPECT_TRUE(h.st().v_changed);

  // A hart built with only M: every requested level becomes M.
  mmu_fixture_t m("rv64imac_zicsr", false, stderr, "M");
  for (reg_t prv : {PRV_U, PRV_S, PRV_M}) {
    m.p().set_privilege(prv, false);
    EXPECT_EQ(m.st().prv, PRV_M);
  }
}

TEST(TriggerActions, BreakpointAndDebugMode) {
  trap_hart_t h;
  h.mode(PRV_U);
  // The debug-exception action raises a breakpoint into M, with the second argument in mtval and
  // the third in mepc.
  h.p().take_trigger_action(triggers::ACTION_DEBUG_EXCEPTION, 0x4444, EPC, false);
  EXPECT_EQ(h.csr_read(csr_num::mcause), 3u);
  EXPECT_EQ(h.csr_read(csr_num::mtval), 0x4444u);
  EXPECT_EQ(h.csr_read(csr_num::mepc), EPC);
  // The debug-mode action is given epc 0, yet dpc reads EPC, the pc set here. dcsr records cause
  // 2.
  h.st().pc = EPC;
  h.p().take_trigger_action(triggers::ACTION_DEBUG_MODE, 0, 0, false);
  EXPECT_TRUE(h.st().debug_mode);
  EXPECT_EQ((h.csr_read(csr_num::dcsr) >> 6) & 7, 2u);
  EXPECT_EQ(h.csr_read(csr_num::dpc), EPC);
}

TEST(TriggerUpdate, FlagsFollowTheTriggers) {
  // Each trigger answers true to one query, so trigger_updated can be seen setting exactly the
  // matching flags.
  struct load_trigger_t : triggers::disabled_trigger_t {
    bool get_load() const override { return true; }
  } load;
  struct icount_trigger_t : triggers::disabled_trigger_t {
    bool icount_check_needed() const override { return true; }
  } icount;
  trap_hart_t h;
  // An icache entry is filled first so that its invalidation can be checked.
  h.mmu().lookup_icache(RAM_BASE);
  h.p().trigger_updated({&load, &icount});
  EXPECT_TRUE(h.mmu().check_triggers_load);
  EXPECT_FALSE(h.mmu().check_triggers_store);
  EXPECT_FALSE(h.mmu().check_triggers_fetch);
  EXPECT_TRUE(h.p().icount_check);
  // trigger_updated flushed the icache, so the entry's tag is now all ones.
  EXPECT_EQ(h.mmu().access_icache(RAM_BASE)->tag, ~reg_t(0));
  // Pages cached from now on carry the armed-trigger bit for loads, so the
  // inline load path misses.
  h.mmu().load<uint32_t>(RAM_BASE);
  EXPECT_EQ(h.mmu().tlb_tag(LOAD, RAM_BASE), (RAM_BASE >> 12) | mmu_t::TLB_CHECK_TRIGGERS);
  // An empty trigger list clears the flags again.
  h.p().trigger_updated({});
  EXPECT_FALSE(h.mmu().check_triggers_load);
  EXPECT_FALSE(h.p().icount_check);
}

TEST(LandingPad, ExpectedPadMustBeLpad) {
  trap_hart_t h("rv64imac_zicsr_zicfilp");
  h.st().pc = RAM_BASE;
  h.w32(RAM_BASE, 0x00000017);  // lpad 0
  h.st().elp = elp_lp_expected;
  // With a landing pad expected and the lpad at pc, the check does not throw.
  EXPECT_NO_THROW(h.p().check_if_lpad_required());
  // A different instruction at the new pc makes the check throw.
  h.w32(RAM_BASE + 4, 0x00500093);
  h.st().pc = RAM_BASE + 4;
  long long cause = -1;
  try {
    h.p().check_if_lpad_required();
  } catch (trap_t& t) {
    cause = (long long)t.cause;
    h.p().take_trap(t, RAM_BASE + 4);
  }
  // take_trap records the cause 18 trap in M with mtval 0. It resets elp and keeps the expected
  // state in MPELP.
  EXPECT_EQ(cause, 18);
  EXPECT_EQ(h.csr_read(csr_num::mtval), 0u);
  EXPECT_EQ(h.st().elp, elp_no_lp_expected);
  EXPECT_TRUE(h.status() & isa_bits::MSTATUS_MPELP);
}

}  // namespace
