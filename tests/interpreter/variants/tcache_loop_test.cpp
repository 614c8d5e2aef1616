// The fast build's execution loop around the decoded-instruction cache:
// stale records, the flush request that stays in force once made, and which
// traps empty the cache. Instructions are written straight into guest RAM
// (as a self-modifying program would, but without a fence) and run one per
// cpu_exec call.
#include "cpu/tcache.h"
#include "csr.h"
#include "variant_fixture.h"

namespace variants {
namespace {

// Encodings (RISC-V base ISA, I-type: imm[11:0] rs1 000 rd 0010011).
constexpr uint32_t kAddiA0_1 = 0x00150513;   // addi a0, a0, 1
constexpr uint32_t kAddiA0_16 = 0x01050513;  // addi a0, a0, 16
constexpr uint32_t kAddiA1_1 = 0x00158593;   // addi a1, a1, 1
constexpr uint32_t kIllegal = 0x0000100b;    // reserved custom-0 encoding

constexpr uint64_t kP = kRamBase, kQ = kRamBase + 4, kHandler = kRamBase + 0x100;

class TCacheLoop : public Variant {
 protected:
  void SetUp() override {
    Variant::SetUp();
    // cosim_init keeps the loop's cache and a flush request made by an
    // earlier case: each case starts with an empty cache and no request.
    g_sys_state_flag &= ~SYS_STATE_FLUSH_TCACHE;
    tcache.flush();
    put(kP, kAddiA0_1);
    put(kQ, kAddiA1_1);
    put(kHandler, kAddiA1_1);
    cpu.mtvec = kHandler;
    csr_writeback();
    cpu.gpr[10]._64 = 0;
  }
  static void put(uint64_t addr, uint32_t insn) {
    host_write(guest_to_host(addr), 4, insn);
  }
  // Runs the instruction at pc and returns the new a0.
  static uint64_t run_at(uint64_t pc) {
    cpu.pc = pc;
    cpu_exec(1);
    return cpu.gpr[10]._64;
  }
};

TEST_F(TCacheLoop, FlushRequestStaysInForceAndSparesTheLookedUpRecord) {
  ASSERT_EQ(run_at(kP), 1u);
  put(kP, kAddiA0_16);
  EXPECT_EQ(run_at(kP), 2u) << "no request yet: the old decode stays in use";
  EXPECT_EQ(run_at(kP), 3u);

  set_sys_state_flag(SYS_STATE_FLUSH_TCACHE);
  // The record found before the flush is still the one executed ...
  EXPECT_EQ(run_at(kP), 4u);
  // ... but the cache was emptied, so the next run decodes afresh.
  EXPECT_EQ(run_at(kP), 20u);
  // A pc that runs again right after its fill still hits: the lookup comes
  // before the flush of each instruction.
  put(kP, kAddiA0_1);
  EXPECT_EQ(run_at(kP), 36u);
  // Any other instruction in between empties the cache first.
  run_at(kQ);
  EXPECT_EQ(run_at(kP), 37u);
  EXPECT_NE(g_sys_state_flag & SYS_STATE_FLUSH_TCACHE, 0u);
}

TEST_F(TCacheLoop, TrapOfTheLoopEmptiesTheCacheAndClearsVectorAccessFlag) {
  put(kQ, kIllegal);
  ASSERT_EQ(run_at(kP), 1u);
  put(kP, kAddiA0_16);
  cpu.vec_mem_access = 1;
  run_at(kQ);  // illegal instruction: trap to the handler
  EXPECT_EQ(cpu.pc, kHandler);
  EXPECT_EQ(cpu.mcause, 2u);
  EXPECT_EQ(cpu.vec_mem_access, 0);
  EXPECT_EQ(run_at(kP), 17u);
}

TEST_F(TCacheLoop, HostInjectedTrapKeepsTheCache) {
  ASSERT_EQ(run_at(kP), 1u);
  put(kP, kAddiA0_16);
  cpu.vec_mem_access = 1;
  cosim_raise_intr(19);
  EXPECT_EQ(cpu.pc, kHandler);
  EXPECT_EQ(cpu.vec_mem_access, 1);
  EXPECT_EQ(run_at(kP), 2u);
}

}  // namespace
}  // namespace variants
