// CSR instructions (serialisation, permission, read and write effects) and
// the privileged instructions: environment calls, breakpoints, trap
// returns, wfi and the translation fences.
#include <gtest/gtest.h>

#include "intcore_fixture.h"

namespace {

// CSR numbers and the funct3 values of the six CSR forms; each immediate form is its register form
// with bit 2 set, so CSRRWI is CSRRW | 4.
constexpr unsigned MSCRATCH = 0x340, MSTATUS = 0x300, MEPC = 0x341, SEPC = 0x141, MVENDORID = 0xf11;
constexpr uint32_t CSRRW = 1, CSRRS = 2, CSRRC = 3, CSRRWI = 5, CSRRSI = 6, CSRRCI = 7;
// Whole instruction words for the privileged instructions, with every register field zero, so each
// one can be executed as it stands.
constexpr uint32_t ECALL = 0x00000073, EBREAK = 0x00100073, MRET = 0x30200073, SRET = 0x10200073,
                   WFI = 0x10500073, DRET = 0x7b200073, MNRET = 0x70200073, SFENCE_VMA = 0x12000073;

// Extracts a field by dividing by the lowest set bit of its mask; for a field at bits 12:11 the
// mask is 0x1800, mask & ~(mask << 1) is 0x800, and a value with only bit 11 set gives 1.
reg_t field(reg_t v, reg_t mask) { return (v & mask) / (mask & ~(mask << 1)); }

// The handler is called directly rather than through step, so the two-phase serialisation protocol
// can be watched one call at a time.
TEST(Csr, FirstCallAsksForReplayAndChangesNothing) {
  intcore_fixture_t f("rv64imac");
  f.st().mscratch->write(0x1234);
  const reg_t bits = enc_csr(CSRRS, MSCRATCH, 0, 5);  // csrrs x5, mscratch, x0
  const insn_func_t h = f.hart->decode_insn(insn_t(bits));
  // The first call only asks to be replayed: rd, the CSR and the pc must all be left as they were.
  EXPECT_EQ(h(f.hart.get(), insn_t(bits), RAM), NPC_SERIALIZE_FIRST);
  EXPECT_EQ(f.x(5), 0u);
  EXPECT_EQ(f.st().pc, RAM);
  // Setting replay_serialized stands in for the step loop's replay; the handler must clear it, do
  // the whole read and write, and advance the pc.
  f.st().replay_serialized = true;
  EXPECT_EQ(h(f.hart.get(), insn_t(bits), RAM), NPC_SERIALIZE_DONE);
  EXPECT_FALSE(f.st().replay_serialized);
  EXPECT_EQ(f.x(5), 0x1234u);
  EXPECT_EQ(f.st().pc, RAM + 4);
}

// An unknown CSR number is not refused on the first call, which only asks for serialisation; the
// illegal-instruction trap comes on the replay.
TEST(Csr, UnknownCsrTrapsOnTheReplay) {
  intcore_fixture_t f("rv64imac");
  const reg_t bits = enc_csr(CSRRW, 0x7ff, 1, 5);
  const insn_func_t h = f.hart->decode_insn(insn_t(bits));
  EXPECT_EQ(h(f.hart.get(), insn_t(bits), RAM), NPC_SERIALIZE_FIRST);
  f.st().replay_serialized = true;
  EXPECT_THROW(h(f.hart.get(), insn_t(bits), RAM), trap_illegal_instruction);
}

struct csr_case {
  const char* what;
  uint32_t f3;
  unsigned rs1_or_zimm;
  reg_t rs1_value, old, want_csr;
};

TEST(Csr, ReadModifyWriteForms) {
  const csr_case cases[] = {
      {"csrrw", CSRRW, 1, 0xf0, 0x0f, 0xf0},   {"csrrs", CSRRS, 1, 0xf0, 0x0f, 0xff},
      {"csrrc", CSRRC, 1, 0x0f, 0xff, 0xf0},   {"csrrs x0 writes nothing", CSRRS, 0, 0, 0x0f, 0x0f},
      {"csrrwi", CSRRWI, 7, 0, 0xff, 7},       {"csrrsi", CSRRSI, 0x10, 0, 0x01, 0x11},
      {"csrrci", CSRRCI, 1, 0, 0x03, 0x02},    {"csrrci 0 writes nothing", CSRRCI, 0, 0, 0x03, 0x03},
  };
  for (const auto& c : cases) {
    for (bool logged : {false, true}) {
      intcore_fixture_t f("rv64imac");
      if (logged) f.hart->enable_log_commits();
      f.st().mscratch->write(c.old);
      f.st().reg_write_log.clear();
      // For the register forms x[rs1] gets rs1_value; for the immediate rows rs1_value is always
      // 0, so the register whose number matches the immediate is cleared, and for index 0 this
      // writes x0.
      f.x(c.rs1_or_zimm) = c.rs1_or_zimm ? c.rs1_value : 0;
      f.exec(enc_csr(c.f3, MSCRATCH, c.rs1_or_zimm, 5));
      EXPECT_EQ(f.st().mscratch->read(), c.want_csr) << c.what;
      EXPECT_EQ(f.x(5), c.old) << c.what;
      EXPECT_EQ(f.st().pc, RAM + 4);
      if (logged) {
        // In these rows the CSR is logged as written when its value changes, or when the form is
        // csrrw or csrrwi, which write even an unchanged value; the two "writes nothing" rows must
        // log no CSR write.
        const bool wrote = c.want_csr != c.old || c.f3 == CSRRW || c.f3 == CSRRWI;
        // Log keys put the register number above a four-bit tag: x5 is 5 << 4, and the CSR entry
        // uses tag 4.
        EXPECT_EQ(f.st().reg_write_log.count((reg_t(MSCRATCH) << 4) | 4), wrote ? 1u : 0u) << c.what;
        // rd is logged with the old CSR value in every row, including those that leave the CSR
        // alone.
        EXPECT_EQ(f.st().reg_write_log.at(5 << 4).v[0], c.old);
      }
    }
  }
}

// At XLEN 32 the CSR takes only the low word of x1 (0x80000001), and rd gets the old value
// 0x80000000 sign-extended from bit 31.
TEST(Csr, Rv32WritesTheLowWordAndSignExtendsTheOldValue) {
  intcore_fixture_t f("rv32imac");
  f.st().mscratch->write(0x80000000);
  f.x(1) = 0xffffffff80000001;
  f.exec(enc_csr(CSRRW, MSCRATCH, 1, 5));
  EXPECT_EQ(f.st().mscratch->read(), 0x80000001u);
  EXPECT_EQ(f.x(5), 0xffffffff80000000u);
}

TEST(Csr, PermissionChecks) {
  intcore_fixture_t f("rv64imac");
  f.x(1) = 1;
  // A read-only CSR: reading is fine, writing is not.
  EXPECT_FALSE(f.try_exec(enc_csr(CSRRS, MVENDORID, 0, 5)));
  // Cause 2 is illegal instruction: writing a read-only CSR traps, while a csrrs with rs1 = x0
  // only reads it and does not.
  auto t = f.try_exec(enc_csr(CSRRW, MVENDORID, 1, 5));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 2u);
  // A machine CSR from supervisor mode.
  f.hart->set_privilege(PRV_S, false);
  t = f.try_exec(enc_csr(CSRRS, MSCRATCH, 0, 5));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 2u);
  // The trap value of an illegal instruction is the instruction word itself.
  EXPECT_EQ(t->tval, enc_csr(CSRRS, MSCRATCH, 0, 5));
}

// The E builds check rd where it is written, after the CSR write.
TEST(Csr, EBuildRdCheckedAfterTheWrite) {
  // rd = x16 lies outside the E register file, but it is checked only when rd is written, so the
  // trap comes after mscratch has already taken x1.
  intcore_fixture_t f("rv64emac");
  f.x(1) = 0x55;
  const auto t = f.try_exec(enc_csr(CSRRW, MSCRATCH, 1, 16));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 2u);
  EXPECT_EQ(f.st().mscratch->read(), 0x55u);
  // rs1 of 16 and up: refused where it is read, before the write.
  f.st().mscratch->write(1);
  // rs1 = x17 is refused while the source is read, so mscratch keeps the 1 written just before.
  EXPECT_EQ(f.try_exec(enc_csr(CSRRW, MSCRATCH, 17, 5))->cause, 2u);
  EXPECT_EQ(f.st().mscratch->read(), 1u);
}

// ---- environment calls and breakpoints -------------------------------------------------------

TEST(Privileged, EcallByMode) {
  // Environment-call causes depend on the mode: 11 from M, 9 from S and 8 from U.
  intcore_fixture_t f("rv64imac");
  EXPECT_EQ(f.try_exec(ECALL)->cause, 11u);
  f.hart->set_privilege(PRV_S, false);
  EXPECT_EQ(f.try_exec(ECALL)->cause, 9u);
  f.hart->set_privilege(PRV_U, false);
  EXPECT_EQ(f.try_exec(ECALL)->cause, 8u);
}

TEST(Privileged, EbreakBreakpointOrDebugMode) {
  intcore_fixture_t f("rv64imac");
  f.st().pc = RAM + 0x40;
  auto t = f.try_exec(EBREAK);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 3u);
  // A breakpoint's trap value is the pc of the ebreak itself.
  EXPECT_EQ(t->tval, RAM + 0x40);

  f.hart->set_privilege(PRV_U, false);
  // With dcsr.ebreaku set, an ebreak in U enters debug mode instead of trapping; in S that mode's
  // own bit stays clear, so the ebreak that follows is an ordinary breakpoint.
  f.st().dcsr->ebreaku = true;
  EXPECT_THROW(f.exec(EBREAK), trap_debug_mode);
  f.hart->set_privilege(PRV_S, false);
  EXPECT_EQ(f.try_exec(EBREAK)->cause, 3u) << "ebreaks clear";

  // Once debug_mode is set, ebreak traps as a breakpoint even in U with ebreaku set.
  f.st().debug_mode = true;
  f.hart->set_privilege(PRV_U, false);
  t = f.try_exec(EBREAK);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 3u) << "in debug mode always a breakpoint";
}

// ---- trap returns ---------------------------------------------------------------------------------

TEST(Privileged, MretToSupervisor) {
  intcore_fixture_t f("rv64imac");
  f.st().mepc->write(RAM + 0x123 * 4);
  reg_t ms = f.st().mstatus->read();
  // MPP sits at bits 12:11, so PRV_S << 11 stores S there; MPIE and MPRV are set and MIE is
  // cleared, so the return has to move MPIE into MIE.
  ms = (ms & ~MSTATUS_MPP) | (reg_t(PRV_S) << 11) | MSTATUS_MPIE | MSTATUS_MPRV;
  ms &= ~MSTATUS_MIE;
  f.st().mstatus->write(ms);
  f.exec(MRET);
  EXPECT_EQ(f.st().prv, PRV_S);
  EXPECT_EQ(f.st().pc, RAM + 0x123 * 4);
  const reg_t now = f.st().mstatus->read();
  EXPECT_TRUE(now & MSTATUS_MIE);
  EXPECT_TRUE(now & MSTATUS_MPIE);
  // After the return MPP is left at U, the lowest mode this hart supports.
  EXPECT_EQ(field(now, MSTATUS_MPP), PRV_U);
  EXPECT_FALSE(now & MSTATUS_MPRV) << "leaving M clears MPRV";

  // mret below M is illegal.
  EXPECT_EQ(f.try_exec(MRET)->cause, 2u);
}

TEST(Privileged, MretToMachineKeepsMprv) {
  intcore_fixture_t f("rv64imac");
  f.st().mepc->write(RAM + 0x80);
  // OR-ing in the whole MPP mask sets the field to all ones, machine mode, and since the return
  // stays in M, MPRV must survive.
  f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_MPP | MSTATUS_MPRV);
  f.exec(MRET);
  EXPECT_EQ(f.st().prv, PRV_M);
  EXPECT_TRUE(f.st().mstatus->read() & MSTATUS_MPRV);
}

TEST(Privileged, MretOnAHartWithoutUserModeLeavesMppAtMachine) {
  // The second fixture argument lists the privilege modes, so this hart has only M; with no lower
  // mode, MPP stays at M after the return.
  intcore_fixture_t f("rv64imac", "M");
  f.st().mepc->write(RAM + 0x80);
  f.exec(MRET);
  EXPECT_EQ(field(f.st().mstatus->read(), MSTATUS_MPP), PRV_M);
  EXPECT_EQ(f.st().prv, PRV_M);
}

TEST(Privileged, MretClearsTheLowBitOfAnOddReturnAddressWithoutCompressed) {
  intcore_fixture_t f("rv64im");
  // Without C, bit 1 of the return address must not reach the pc; the pc check below covers both
  // low bits.
  f.st().mepc->write(RAM + 0x82);  // mepc itself may keep bit 1 while C is off
  f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_MPP);
  f.exec(MRET);
  EXPECT_EQ(f.st().pc & 3, 0u);
}

TEST(Privileged, Sret) {
  intcore_fixture_t f("rv64imac");
  f.st().sepc->write(RAM + 0x200);
  reg_t ms = f.st().mstatus->read();
  // SPP and SIE are cleared, so the return goes to U and SIE must come back from SPIE; MPRV and a
  // machine-level MPP are set so the test can show that leaving for U clears MPRV.
  ms = (ms & ~(MSTATUS_SPP | MSTATUS_SIE)) | MSTATUS_SPIE | MSTATUS_MPRV | MSTATUS_MPP;
  f.st().mstatus->write(ms);
  f.hart->set_privilege(PRV_S, false);
  f.exec(SRET);
  EXPECT_EQ(f.st().prv, PRV_U);
  EXPECT_EQ(f.st().pc, RAM + 0x200);
  const reg_t now = f.st().mstatus->read();
  EXPECT_TRUE(now & MSTATUS_SIE);
  EXPECT_TRUE(now & MSTATUS_SPIE);
  EXPECT_FALSE(now & MSTATUS_MPRV);

  // These three lines trace the sret permission rules: U traps, S traps when TSR is set, and M
  // runs sret whatever TSR holds.
  EXPECT_EQ(f.try_exec(SRET)->cause, 2u) << "from U";
  f.hart->set_privilege(PRV_S, false);
  f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_TSR);
  EXPECT_EQ(f.try_exec(SRET)->cause, 2u) << "S with TSR";
  f.hart->set_privilege(PRV_M, false);
  EXPECT_FALSE(f.try_exec(SRET)) << "M ignores TSR";

  // A hart with only M and U has no S, so sret is illegal even in M.
  intcore_fixture_t g("rv64imac", "MU");
  EXPECT_EQ(g.try_exec(SRET)->cause, 2u) << "no S";
}

TEST(Privileged, MnretAndDret) {
  intcore_fixture_t f("rv64imac");
  // Before debug mode is entered, mnret without Smrnmi and dret outside debug mode both raise
  // illegal instruction.
  EXPECT_EQ(f.try_exec(MNRET)->cause, 2u) << "no Smrnmi";
  EXPECT_EQ(f.try_exec(DRET)->cause, 2u) << "not in debug mode";

  // dret takes the mode from dcsr.prv and the pc from dpc, and because dcsr.step is set it leaves
  // the hart single-stepping; MPRV is set so the test can show it is cleared when the new mode is
  // below M.
  f.st().debug_mode = true;
  f.st().dpc->write(RAM + 0x300);
  f.st().dcsr->prv = PRV_S;
  f.st().dcsr->step = true;
  f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_MPRV);
  f.exec(DRET);
  EXPECT_FALSE(f.st().debug_mode);
  EXPECT_EQ(f.st().step_mode, state_t::STEP_STEPPING);
  EXPECT_EQ(f.st().prv, PRV_S);
  EXPECT_EQ(f.st().pc, RAM + 0x300);
  EXPECT_FALSE(f.st().mstatus->read() & MSTATUS_MPRV);
}

// On RV32 a trap return leaves the pc sign-extended from bit 31, as every
// other handler does, whatever the return address register holds.
TEST(Privileged, Rv32TrapReturnsSignExtendThePc) {
  // 0x80000124 has bit 31 set, so the expected pc is that value sign-extended to 64 bits.
  constexpr reg_t target = 0x80000124, want = 0xffffffff80000124;
  const struct {
    const char* name;
    reg_t insn;
  } returns[] = {{"mret", MRET}, {"sret", SRET}, {"mnret", MNRET}, {"dret", DRET}};
  for (const auto& r : returns) {
    // A new fixture for each instruction, with all four return registers set to the same target,
    // so whichever one the instruction reads gives the same expected pc; the ISA string includes
    // Smrnmi so that mnret is legal.
    intcore_fixture_t f("rv32imac_smrnmi");
    f.st().mepc->write(target);
    f.st().sepc->write(target);
    f.st().mnepc->write(target);
    f.st().dpc->write(target);
    // dret needs debug mode; the other three run in M, where sret is legal because TSR is clear.
    f.st().debug_mode = r.insn == DRET;
    f.exec(r.insn);
    EXPECT_EQ(f.st().pc, want) << r.name;
  }
}

// ---- wfi and the fences ---------------------------------------------------------------------------

// wfi's result, or its trap cause.
reg_t wfi_outcome(intcore_fixture_t& f) {
  // The pc is reset first, so a hart that has stopped to wait shows up as a pc of RAM + 4.
  f.st().pc = RAM;
  try {
    f.exec(WFI);
  } catch (wait_for_interrupt_t&) {
    // 1000 means the hart waits with the pc past the wfi and 2000 means it waits with any other
    // pc; both are above every trap cause these tests expect.
    return f.st().pc == RAM + 4 ? 1000 : 2000;
  } catch (trap_t& t) {
    return t.cause;
  }
  // 3000: wfi finished without waiting and without a trap.
  return 3000;
}

TEST(Privileged, Wfi) {
  intcore_fixture_t f("rv64imac");
  EXPECT_EQ(wfi_outcome(f), 1000u) << "M: continues at pc + 4";
  f.hart->set_privilege(PRV_S, false);
  EXPECT_EQ(wfi_outcome(f), 1000u);
  f.hart->set_privilege(PRV_U, false);
  // In U on a hart that has S, wfi is illegal; TW is still clear at this point.
  EXPECT_EQ(wfi_outcome(f), 2u) << "U on a hart with S";
  f.hart->set_privilege(PRV_M, false);
  f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_TW);
  EXPECT_EQ(wfi_outcome(f), 1000u) << "M ignores TW";
  f.hart->set_privilege(PRV_S, false);
  // TW makes wfi illegal in S but not in M.
  EXPECT_EQ(wfi_outcome(f), 2u) << "S with TW";

  intcore_fixture_t g("rv64imac", "MU");
  g.hart->set_privilege(PRV_U, false);
  // On a hart without S, wfi in U waits like in M.
  EXPECT_EQ(wfi_outcome(g), 1000u) << "U on a hart without S";
}

TEST(Privileged, SfenceVma) {
  intcore_fixture_t f("rv64imac");
  // One store is recorded in the page-table-walk tracker, and sfence.vma in M must empty it.
  f.sim.ptw_tracker.note_store(8);
  f.exec(SFENCE_VMA);
  EXPECT_TRUE(f.sim.ptw_tracker.empty());
  f.hart->set_privilege(PRV_S, false);
  EXPECT_FALSE(f.try_exec(SFENCE_VMA));
  f.hart->set_privilege(PRV_U, false);
  // U may not run sfence.vma, and S may not while TVM is set; TVM is written from M before
  // dropping back to S.
  EXPECT_EQ(f.try_exec(SFENCE_VMA)->cause, 2u);
  f.hart->set_privilege(PRV_M, false);
  f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_TVM);
  f.hart->set_privilege(PRV_S, false);
  EXPECT_EQ(f.try_exec(SFENCE_VMA)->cause, 2u) << "S with TVM";

  intcore_fixture_t g("rv64imac", "MU");
  EXPECT_EQ(g.try_exec(SFENCE_VMA)->cause, 2u) << "no S";
}

}  // namespace

namespace {

// Virtualised modes (H): the virtual-instruction cases.
TEST(Privileged, VirtualModes) {
  intcore_fixture_t f("rv64imach");
  // Each switch returns to M and then enters the given mode with virtualisation on, and resets the
  // pc, so every check starts from the same place.
  auto in = [&](reg_t prv) {
    f.hart->set_privilege(PRV_M, false);
    f.hart->set_privilege(prv, true);
    f.st().pc = RAM;
  };
  in(PRV_U);
  // Cause 22 is virtual instruction: in VU, sret, sfence.vma and wfi give it, while ecall reports
  // the ordinary user cause 8.
  EXPECT_EQ(f.try_exec(SRET)->cause, 22u) << "sret in VU";
  EXPECT_EQ(f.try_exec(SFENCE_VMA)->cause, 22u) << "sfence.vma in VU";
  EXPECT_EQ(wfi_outcome(f), 22u) << "wfi in VU";
  EXPECT_EQ(f.try_exec(ECALL)->cause, 8u);
  in(PRV_S);
  // An ecall from VS has its own cause, 10.
  EXPECT_EQ(f.try_exec(ECALL)->cause, 10u);
  f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_TW);
  in(PRV_U);
  // With mstatus.TW set, wfi from VU raises illegal instruction (2), not the virtual-instruction
  // cause.
  EXPECT_EQ(wfi_outcome(f), 2u) << "wfi in VU with TW is illegal, not virtual";
}

}  // namespace

namespace {

// Whole instruction words for the Svinval fences and the hypervisor invalidations, with all
// register fields zero.
constexpr uint32_t SINVAL_VMA = 0x16000073, SFENCE_W_INVAL = 0x18000073, SFENCE_INVAL_IR = 0x18100073,
                   HINVAL_VVMA = 0x26000073, HINVAL_GVMA = 0x66000073;

TEST(Privileged, FineGrainedFences) {
  struct fence_case {
    const char* isa;
    uint32_t bits;
    reg_t prv;
    bool virt;
    reg_t cause;  // 0: completes
  } cases[] = {
      {"rv64imac", SINVAL_VMA, PRV_M, false, 2},          // no Svinval
      {"rv64imac_svinval", SINVAL_VMA, PRV_M, false, 0},
      {"rv64imac_svinval", SINVAL_VMA, PRV_U, false, 2},
      {"rv64imac_svinval", SFENCE_W_INVAL, PRV_S, false, 0},
      {"rv64imac_svinval", SFENCE_INVAL_IR, PRV_U, false, 2},
      {"rv64imach_svinval", SFENCE_W_INVAL, PRV_U, true, 22},
      {"rv64imac_svinval", HINVAL_VVMA, PRV_M, false, 2},  // no H
      {"rv64imach_svinval", HINVAL_VVMA, PRV_M, false, 0},
      {"rv64imach_svinval", HINVAL_VVMA, PRV_S, true, 22},
      {"rv64imach_svinval", HINVAL_VVMA, PRV_U, false, 2},
      {"rv64imach_svinval", HINVAL_GVMA, PRV_S, false, 0},
      {"rv64imach_svinval", HINVAL_GVMA, PRV_U, false, 2},
  };
  for (const auto& c : cases) {
    intcore_fixture_t f(c.isa);
    // The mode is set straight from the row, virtual or not, with no extra switch through M.
    f.hart->set_privilege(c.prv, c.virt);
    const auto t = f.try_exec(c.bits);
    if (c.cause == 0) {
      EXPECT_FALSE(t) << c.isa << " " << std::hex << c.bits;
      // An instruction that completes must also advance the pc by four.
      EXPECT_EQ(f.st().pc, RAM + 4);
    } else {
      ASSERT_TRUE(t) << c.isa << " " << std::hex << c.bits;
      EXPECT_EQ(t->cause, c.cause) << c.isa << " " << std::hex << c.bits;
    }
  }
  // hinval.gvma below M with TVM.
  intcore_fixture_t f("rv64imach_svinval");
  // TVM is set while the hart is still in M; after the drop to S, hinval.gvma must raise illegal
  // instruction.
  f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_TVM);
  f.hart->set_privilege(PRV_S, false);
  EXPECT_EQ(f.try_exec(HINVAL_GVMA)->cause, 2u);
}

}  // namespace

namespace {

TEST(Privileged, MretIntoAVirtualMode) {
  intcore_fixture_t f("rv64imach");
  f.st().mepc->write(RAM + 0x40);
  reg_t ms = f.st().mstatus->read();
  // MPP at S together with MPV makes mret enter VS, and MPV is cleared on the way.
  ms = (ms & ~MSTATUS_MPP) | (reg_t(PRV_S) << 11) | MSTATUS_MPV;
  f.st().mstatus->write(ms);
  f.exec(MRET);
  EXPECT_EQ(f.st().prv, PRV_S);
  EXPECT_TRUE(f.st().v);
  EXPECT_FALSE(f.st().mstatus->read() & MSTATUS_MPV);
  EXPECT_EQ(f.st().pc, RAM + 0x40);

  // sret from VS returns within the virtual machine.
  f.st().sepc->write(RAM + 0x80);
  // sret from VS returns to VU with virtualisation kept, taking its target from the sepc written
  // just before.
  f.exec(SRET);
  EXPECT_EQ(f.st().prv, PRV_U);
  EXPECT_TRUE(f.st().v);
  EXPECT_EQ(f.st().pc, RAM + 0x80);
}

}  // namespace
