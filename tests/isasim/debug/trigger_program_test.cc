// Programs built at test time that hit an execute trigger, a load-data
// trigger and an instruction count on a hart with four triggers, through
// the step loop and the memory unit.
#include <gtest/gtest.h>

#include "debug_fixture.h"
#include "isa_bits.h"

namespace {

constexpr reg_t EXEC_BLOCK = RAM + 0x100;
constexpr reg_t LOAD_BLOCK = RAM + 0x200;
constexpr reg_t ICOUNT_BLOCK = RAM + 0x300;
constexpr reg_t HANDLER = RAM + 0x400;
constexpr unsigned A0 = 10, A1 = 11, A2 = 12, A3 = 13, A4 = 14, T2 = 7;

struct program_hart_t : debug_hart_t {
  program_hart_t() {
    load_program("triggers");
    set_csr(csr_num::mtvec, HANDLER);
    set_csr(csr_num::mstatus, isa_bits::MSTATUS_MIE);  // breakpoints can be taken in M
  }
};

TEST(TriggerProgram, ExecuteTriggerTakesABreakpointBeforeTheInstruction) {
  program_hart_t h;
  ASSERT_TRUE(h.bank().tdata1_write(0, T(6) | M | A_EXEC));
  ASSERT_TRUE(h.bank().tdata2_write(0, EXEC_BLOCK + 4));
  h.st().pc = EXEC_BLOCK;
  h.hart->step(8);
  EXPECT_EQ(h.x(A0), 2u);  // li a0, 3 never ran
  EXPECT_EQ(h.x(A1), 3u);  // breakpoint
  EXPECT_EQ(h.x(A2), EXEC_BLOCK + 4);
  EXPECT_EQ(h.x(A3), EXEC_BLOCK + 4);
  EXPECT_TRUE(h.bank().tdata1_read(0) & (reg_t(1) << 22));  // hit0: before
}

TEST(TriggerProgram, LoadDataTriggerFiresAfterTheLoad) {
  program_hart_t h;
  // mcontrol6, select (data), load: fires after the load completes.
  ASSERT_TRUE(h.bank().tdata1_write(1, T(6) | (reg_t(1) << 21) | M | A_LOAD));
  ASSERT_TRUE(h.bank().tdata2_write(1, 0x1234));
  h.st().pc = LOAD_BLOCK;
  h.hart->step(12);
  EXPECT_EQ(h.x(A0), 0x1234u);  // the load completed
  EXPECT_EQ(h.x(A4), 0u);       // the next instruction did not run
  EXPECT_EQ(h.x(A1), 3u);
  EXPECT_EQ(h.x(A2), LOAD_BLOCK + 0x18);  // taken before the next instruction
  EXPECT_EQ(h.x(A3), h.x(T2));            // the load's address
  // hit1 and hit0: fired immediately after.
  EXPECT_EQ(h.bank().tdata1_read(1) & ((reg_t(1) << 25) | (reg_t(1) << 22)), (reg_t(1) << 25) | (reg_t(1) << 22));
}

TEST(TriggerProgram, IcountStepEntersDebugModeAfterOneInstruction) {
  program_hart_t h;
  debug_module_config_t c;
  c.support_impebreak = false;
  h.add_debug_module(c);  // the ROM the hart runs once halted
  h.st().debug_mode = true;
  // icount, count 1, m, action 1 (enter debug mode) with dmode.
  ASSERT_TRUE(h.bank().tdata1_write(0, T(3) | DMODE | (reg_t(1) << 10) | (1 << 9) | 1));
  h.st().debug_mode = false;
  h.st().pc = ICOUNT_BLOCK;
  for (int i = 0; i < 20 && !h.st().debug_mode; i++) h.hart->step(1);
  ASSERT_TRUE(h.st().debug_mode);
  EXPECT_EQ(h.x(A0), 1u);
  EXPECT_EQ(h.csr(csr_num::dpc), ICOUNT_BLOCK + 4);
  EXPECT_EQ((h.csr(csr_num::dcsr) >> 6) & 7, 2u);  // cause: trigger
  // The hart reports itself halted from the debug ROM.
  for (int i = 0; i < 20 && !h.dm->get_hart_state(0).halted; i++) h.hart->step(1);
  EXPECT_TRUE(h.dm->get_hart_state(0).halted);
}

}  // namespace
