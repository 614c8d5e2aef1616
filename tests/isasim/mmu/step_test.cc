// The step loop: batches, serialisation, WFI, debug entry, the interrupt
// window, the retired-instruction counters and the commit-log text, driven by
// small test-only instruction handlers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "disasm/disasm.h"
#include "mmu_fixture.h"
#include "isa_bits.h"

namespace {

constexpr reg_t MTVEC = RAM_BASE + 0x100;
constexpr reg_t DATA = RAM_BASE + 0x100;

// Test-only handlers, each for one exact encoding.
reg_t li_x1_5(processor_t* p, insn_t, reg_t pc) {
  p->get_state()->xpr[1] = 5;
  if (p->get_log_commits_enabled()) {
    // The key puts the register number above the low 4 bits and the register-file tag in them, so
    // (1 << 4) | COMMIT_LOG_XPR names x1.
    p->get_state()->reg_write_log[(1 << 4) | COMMIT_LOG_XPR] = {{5, 0}};
    p->get_state()->reg_write_log[0] = {{9, 0}};  // a write of x0: never shown
  }
  return pc + 4;
}
reg_t sw_42(processor_t* p, insn_t, reg_t pc) {
  p->get_mmu()->store<uint32_t>(DATA, 42);
  return pc + 4;
}
reg_t lw_x1(processor_t* p, insn_t, reg_t pc) {
  const reg_t v = p->get_mmu()->load<uint32_t>(DATA);
  p->get_state()->xpr[1] = v;
  if (p->get_log_commits_enabled()) p->get_state()->reg_write_log[(1 << 4) | COMMIT_LOG_XPR] = {{v, 0}};
  return pc + 4;
}
reg_t c_nop(processor_t*, insn_t, reg_t pc) { return pc + 2; }
reg_t csrw_mscratch_7(processor_t* p, insn_t, reg_t pc) {
  p->put_csr(csr_num::mscratch, 7);
  return pc + 4;
}
reg_t unimp(processor_t*, insn_t insn, reg_t) { throw trap_illegal_instruction(false, insn.bits()); }
reg_t wfi(processor_t* p, insn_t, reg_t pc) {
  // The throw skips the usual return of the next pc, so pc is advanced here; the step loop then
  // counts the wfi as retired and ends the call.
  p->get_state()->pc = pc + 4;
  throw wait_for_interrupt_t();
}
reg_t serialised(processor_t* p, insn_t, reg_t pc) {
  state_t* s = p->get_state();
  // The first visit asks the step loop to replay; the replay, marked by replay_serialized, clears
  // the flag, advances pc itself and reports completion.
  if (!s->replay_serialized) return NPC_SERIALIZE_FIRST;
  s->replay_serialized = false;
  s->pc = pc + 4;
  return NPC_SERIALIZE_DONE;
}
reg_t ebreak_to_debug(processor_t*, insn_t, reg_t) { throw trap_debug_mode(); }
// A 16-byte store as the quad-precision store logs it: the low 64 bits.
reg_t sq_log(processor_t* p, insn_t, reg_t pc) {
  if (p->get_log_commits_enabled()) p->get_state()->mem_write_log.push_back({DATA, 0x1122334455667788, 16});
  return pc + 4;
}
// A memory-access trigger that fired before the access, as the memory unit
// reports it.
reg_t trigger_hit(processor_t*, insn_t, reg_t) {
  // 0x4321 is the address the trigger matched; the step test expects it as mtval with breakpoint
  // cause 3.
  throw triggers::matched_t(triggers::OPERATION_LOAD, 0x4321, triggers::ACTION_DEBUG_EXCEPTION, false);
}
int spins = 0;
// ++spins is 1 and 2 on the first two calls, so pc is returned unchanged, and 3 % 3 == 0 on the
// third, which advances; spins is global and must be reset before each run.
reg_t spin_twice(processor_t*, insn_t, reg_t pc) { return ++spins % 3 ? pc : pc + 4; }

constexpr uint32_t LI = 0x00500093, SW = 0x10102023, LW = 0x10002083, CNOP = 0x0001, CSRW = 0x34029073,
                   UNIMP = 0xc0001073, WFI = 0x10500073, SERIAL = 0x30029073, EBREAK = 0x00100073,
                   SPIN = 0x0000006f, SQ = 0x00004027, TRIG = 0x00003003;

struct hart_t : mmu_fixture_t {
  explicit hart_t(FILE* log = stderr) : mmu_fixture_t("rv64imac_zicsr", false, log) {
    auto add = [&](uint32_t bits, insn_func_t f) {
      // Encodings with low bits 11 are 32-bit and matched on all 32 bits; the others are
      // compressed and matched on 16.
      const reg_t mask = (bits & 3) == 3 ? 0xffffffff : 0xffff;
      // The same function fills every handler slot of the descriptor, so it runs whichever slot
      // decode picks.
      p().register_insn(insn_desc_t{bits, mask, f, f, f, f, f, f, f, f}, true);
    };
    add(LI, li_x1_5);
    add(SW, sw_42);
    add(LW, lw_x1);
    add(CNOP, c_nop);
    add(CSRW, csrw_mscratch_7);
    add(UNIMP, unimp);
    add(WFI, wfi);
    add(SERIAL, serialised);
    add(EBREAK, ebreak_to_debug);
    add(SPIN, spin_twice);
    add(SQ, sq_log);
    add(TRIG, trigger_hit);
    // Rebuilt after registration so decode finds the new handlers.
    p().build_opcode_map();
    csr_write(csr_num::mtvec, MTVEC);
    st().pc = RAM_BASE;
  }
  // Lays the instructions out from RAM_BASE.
  void program(std::initializer_list<uint32_t> insns) {
    reg_t a = RAM_BASE;
    for (uint32_t i : insns) {
      const size_t len = (i & 3) == 3 ? 4 : 2;
      // Only the instruction's own length is copied from the little-endian word, so a 16-bit
      // instruction takes 2 bytes and the next one follows immediately.
      memcpy(host(a), &i, len);
      a += len;
    }
    // Drops instruction-cache entries decoded from earlier memory contents.
    mmu().flush_icache();
  }
  reg_t minstret() { return csr_read(csr_num::minstret); }
  reg_t mcycle() { return csr_read(csr_num::mcycle); }
};

TEST(Step, StraightLineCodeAndTheTraceLine) {
  hart_t h;
  h.program({LI, LI, CNOP, LI});
  const reg_t before = h.minstret();
  // 4 + 4 + 2 bytes puts pc at RAM_BASE + 10; the compressed instruction traces as inst 0x1.
  h.p().step(3);
  EXPECT_EQ(h.st().pc, RAM_BASE + 10);
  EXPECT_EQ(h.minstret() - before, 3u);
  auto pcs = h.lines("pc = ");
  ASSERT_EQ(pcs.size(), 3u);
  EXPECT_EQ(pcs[0], "pc = 0x80000000 inst 0x500093");
  EXPECT_EQ(pcs[2], "pc = 0x80000008 inst 0x1");
  h.p().step(1);
  EXPECT_EQ(h.st().pc, RAM_BASE + 14);
}

TEST(Step, AFaultEndsTheCallAfterTheInstructionsBeforeIt) {
  // Both step loops stop at the illegal instruction: the two before it retire and count cycles, it
  // does not, and pc moves to mtvec with mcause 2 and mepc at the faulting pc.
  for (bool slow : {false, true}) {
    hart_t h;
    if (slow) h.p().set_histogram(true);  // forces the slow loop
    h.program({LI, LI, UNIMP, LI, LI});
    const reg_t instret = h.minstret(), cycle = h.mcycle();
    h.p().step(5);
    EXPECT_EQ(h.minstret() - instret, 2u) << slow;
    EXPECT_EQ(h.mcycle() - cycle, 2u);
    EXPECT_EQ(h.csr_read(csr_num::mcause), 2u);
    EXPECT_EQ(h.csr_read(csr_num::mepc), RAM_BASE + 8);
    EXPECT_EQ(h.csr_read(csr_num::mtval), 0u);  // instruction traps report 0
    EXPECT_EQ(h.st().pc, MTVEC);
  }
}

TEST(Step, SerialisedInstructionRunsTwiceAndCountsOnce) {
  hart_t h;
  h.program({LI, SERIAL, LI});
  const reg_t before = h.minstret();
  h.p().step(3);
  // The serialised instruction runs twice but retires once, so three instructions add 3.
  EXPECT_EQ(h.minstret() - before, 3u);
  EXPECT_EQ(h.st().pc, RAM_BASE + 12);
  EXPECT_FALSE(h.st().replay_serialized);
  EXPECT_EQ(h.lines("pc = 0x80000004").size(), 2u);  // first run and replay
}

TEST(Step, WfiRetiresAndEndsTheCall) {
  hart_t h;
  h.program({LI, WFI, LI});
  const reg_t before = h.minstret();
  h.p().step(3);
  // WFI retires (2 with the li before it) and ends the call before the third li; the pending wait
  // keeps the slow path on until the next step clears it and runs the li.
  EXPECT_EQ(h.minstret() - before, 2u);
  EXPECT_EQ(h.st().pc, RAM_BASE + 8);
  EXPECT_TRUE(h.p().waiting_for_interrupt);
  EXPECT_TRUE(h.p().slow_path());
  h.p().step(1);
  EXPECT_FALSE(h.p().waiting_for_interrupt);
  EXPECT_EQ(h.st().pc, RAM_BASE + 12);
}

TEST(Step, HaltRequestAndEbreakIntoDebugMode) {
  hart_t h;
  h.program({LI});
  // A halt request enters debug mode before any instruction: dpc is the unexecuted pc, pc becomes
  // 0x800, and dcsr bits 8 to 6 read 3.
  h.p().pending_halt = processor_t::HR_REGULAR;
  h.p().step(0);
  EXPECT_TRUE(h.st().debug_mode);
  EXPECT_EQ(h.st().pc, 0x800u);
  EXPECT_EQ(h.csr_read(csr_num::dpc), RAM_BASE);
  EXPECT_EQ((h.csr_read(csr_num::dcsr) >> 6) & 7, 3u);

  hart_t e;
  e.program({LI, EBREAK});
  e.p().step(2);
  EXPECT_TRUE(e.st().debug_mode);
  EXPECT_EQ(e.csr_read(csr_num::dpc), RAM_BASE + 4);
  // ebreak into debug mode records dcsr cause 1 with dpc at the ebreak itself.
  EXPECT_EQ((e.csr_read(csr_num::dcsr) >> 6) & 7, 1u);
  // The call went on at the debug ROM, which nothing serves here: a fetch
  // fault in debug mode goes to the ROM's exception entry.
  EXPECT_EQ(e.st().pc, 0x808u);
}

TEST(Step, ATriggerMatchBecomesABreakpointAndTheCallGoesOn) {
  hart_t h;
  h.program({LI, TRIG});
  h.csr_write(csr_num::mtvec, RAM_BASE + 0x40);
  h.w32(RAM_BASE + 0x40, LI);
  h.w32(RAM_BASE + 0x44, LI);
  const reg_t before = h.minstret();
  h.p().step(3);  // li, trigger (breakpoint, not counted), then two at the handler
  EXPECT_EQ(h.csr_read(csr_num::mcause), 3u);
  EXPECT_EQ(h.csr_read(csr_num::mtval), 0x4321u);
  EXPECT_EQ(h.csr_read(csr_num::mepc), RAM_BASE + 4);
  // The trigger's breakpoint does not retire: the first li plus the two handler instructions give
  // 3, and pc ends at handler + 8.
  EXPECT_EQ(h.minstret() - before, 3u);
  EXPECT_EQ(h.st().pc, RAM_BASE + 0x48);
}

TEST(Step, InterruptWindowTakesAPendingInterruptBeforeAnyInstruction) {
  hart_t h;
  h.program({LI});
  h.csr_write(csr_num::mstatus, h.csr_read(csr_num::mstatus) | isa_bits::MSTATUS_MIE);
  h.csr_write(csr_num::mie, isa_bits::MIP_MTIP);
  h.st().mip->backdoor_write_with_mask(isa_bits::MIP_MTIP, isa_bits::MIP_MTIP);
  const reg_t before = h.minstret();
  // The timer interrupt is pending and enabled, yet with interrupt_window false the call runs the
  // instruction instead.
  h.p().step(1);  // window closed: the instruction runs
  EXPECT_EQ(h.minstret() - before, 1u);
  h.st().pc = RAM_BASE;
  // With the window open, the pending interrupt is taken before any instruction: cause 7 with bit
  // 63 set, mepc at the un-run pc, minstret unchanged, and MIE moved into MPIE.
  h.p().interrupt_window = true;
  h.p().step(1);
  EXPECT_EQ(h.minstret() - before, 1u);
  EXPECT_EQ(h.csr_read(csr_num::mcause), (reg_t(1) << 63) | 7);
  EXPECT_EQ(h.csr_read(csr_num::mepc), RAM_BASE);
  EXPECT_EQ(h.st().pc, MTVEC);
  const reg_t status = h.csr_read(csr_num::mstatus);
  EXPECT_FALSE(status & isa_bits::MSTATUS_MIE);
  EXPECT_TRUE(status & isa_bits::MSTATUS_MPIE);
}

TEST(CommitLog, LineFormat) {
  char* text = nullptr;
  size_t size = 0;
  // open_memstream grows a buffer that text and size describe only after fflush; text is freed
  // after fclose.
  FILE* log = open_memstream(&text, &size);
  ASSERT_NE(log, nullptr);
  {
    hart_t h(log);
    h.p().enable_log_commits();
    h.p().build_opcode_map();  // decode picks the logged builds
    h.program({LI, SW, LW, CNOP, CSRW, SQ, UNIMP});
    h.p().step(7);
    fflush(log);
    // The x0 write from li_x1_5 does not appear, the trapping instruction writes no line, and the
    // 16-byte store prints 32 hex digits with the logged low 64 bits.
    EXPECT_EQ(std::string(text, size),
              "core   0: 3 0x0000000080000000 (0x00500093) x1  0x0000000000000005\n"
              "core   0: 3 0x0000000080000004 (0x10102023) mem 0x0000000080000100 0x0000002a\n"
              "core   0: 3 0x0000000080000008 (0x10002083) x1  0x000000000000002a mem 0x0000000080000100\n"
              "core   0: 3 0x000000008000000c (0x0001)\n"
              "core   0: 3 0x000000008000000e (0x34029073) c832_mscratch 0x0000000000000007\n"
              "core   0: 3 0x0000000080000012 (0x00004027) mem 0x0000000080000100 "
              "0x00000000000000001122334455667788\n");
  }
  fclose(log);
  free(text);
}

}  // namespace

namespace {

// Debug output prints a symbol line when a pc has one, folds three runs of the same pc into one
// line with a count, and reports the trap with its epc and tval.
TEST(DebugTrace, InstructionLinesRepeatsSymbolsAndTraps) {
  char* text = nullptr;
  size_t size = 0;
  FILE* log = open_memstream(&text, &size);
  ASSERT_NE(log, nullptr);
  {
    hart_t h(log);
    h.p().set_debug(true);
    h.sim.symbols[RAM_BASE] = "start";
    h.program({SPIN, LI, UNIMP});
    // spins is global, so it is reset here; that makes spin_twice run exactly three times before
    // falling through.
    spins = 0;
    h.p().step(5);  // spin, spin, spin (falls through), li, unimp
    fflush(log);
    const std::string out(text, size);
    // The disassembly text comes from the processor's own disassembler, so the expectation does
    // not hardcode it.
    const std::string li_text = h.p().get_disassembler()->disassemble(insn_t(LI));
    const std::string spin_text = h.p().get_disassembler()->disassemble(insn_t(SPIN));
    const std::string unimp_text = h.p().get_disassembler()->disassemble(insn_t(UNIMP));
    EXPECT_EQ(out,
              "core   0: >>>>  start\n"
              "core   0: 0x0000000080000000 (0x0000006f) " + spin_text + "\n"
              "core   0: Executed 3 times\n"
              "core   0: 0x0000000080000004 (0x00500093) " + li_text + "\n"
              "core   0: 0x0000000080000008 (0xc0001073) " + unimp_text + "\n"
              "core   0: exception trap_illegal_instruction, epc 0x0000000080000008\n"
              "core   0:           tval 0x0000000000000000\n");
  }
  fclose(log);
  free(text);
}

}  // namespace
