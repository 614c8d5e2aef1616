// Ways into debug mode through the step loop: single-stepping after dret
// with dcsr.step, a halt requested at reset, and the critical error of a
// trap that cannot be taken.  dcsr fields as the RISC-V debug standard places
// them: prv in bits 1:0, step in bit 2, cause in bits 8:6, cetrig in bit 19.
#include <gtest/gtest.h>

#include "debug_fixture.h"

namespace {

constexpr reg_t DCSR = 0x7b0, DPC = 0x7b1;
constexpr reg_t DCSR_STEP = 1 << 2, DCSR_CETRIG = 1 << 19;
reg_t cause_of(reg_t dcsr) { return (dcsr >> 6) & 7; }

// addi x1, x0, 5; addi x2, x0, 6; ecall; dret; an all-zero (illegal) word.
constexpr uint32_t ADDI_X1_5 = 0x00500093, ADDI_X2_6 = 0x00600113, ECALL = 0x00000073,
                   DRET = 0x7b200073, ILLEGAL = 0x00000000;

void put(debug_hart_t& h, reg_t at, std::initializer_list<uint32_t> words) {
  for (uint32_t w : words) {
    memcpy(h.sim.addr_to_mem(at), &w, 4);
    at += 4;
  }
  h.hart->get_mmu()->flush_icache();
}

// Leaves debug mode through dret to `to` in M mode with dcsr.step set, as a
// debugger does to single-step.
void dret_with_step(debug_hart_t& h, reg_t to) {
  h.st().debug_mode = true;
  h.set_csr(DPC, to);
  h.set_csr(DCSR, (h.csr(DCSR) & ~reg_t(3)) | PRV_M | DCSR_STEP);
  const insn_t dret(DRET);
  const reg_t npc = h.hart->decode_insn(dret)(h.hart.get(), dret, RAM + 0x400);
  if (!(npc & 1)) h.st().pc = npc;
  ASSERT_FALSE(h.st().debug_mode);
  ASSERT_EQ(h.st().pc, to);
}

TEST(SingleStep, OneInstructionThenDebugModeWithCauseStep) {
  debug_hart_t h;
  put(h, RAM, {ADDI_X1_5, ADDI_X2_6});
  dret_with_step(h, RAM);
  h.hart->step(2);
  EXPECT_EQ(h.x(1), 5u);
  EXPECT_EQ(h.x(2), 0u);  // the second instruction never ran
  EXPECT_TRUE(h.st().debug_mode);
  EXPECT_EQ(h.csr(DPC), RAM + 4);
  EXPECT_EQ(cause_of(h.csr(DCSR)), 4u);
  EXPECT_EQ(h.csr(DCSR) & 3, PRV_M);
}

TEST(SingleStep, AStepThatTrapsStopsAtTheHandler) {
  debug_hart_t h;
  const reg_t handler = RAM + 0x100;
  h.set_csr(csr_num::mtvec, handler);
  put(h, RAM, {ECALL});
  put(h, handler, {ADDI_X1_5});
  dret_with_step(h, RAM);
  h.hart->step(2);
  EXPECT_EQ(h.csr(csr_num::mcause), 11u);  // environment call from M
  EXPECT_EQ(h.csr(csr_num::mepc), RAM);
  EXPECT_EQ(h.x(1), 0u);  // the handler's first instruction did not run
  EXPECT_TRUE(h.st().debug_mode);
  EXPECT_EQ(h.csr(DPC), handler);
  EXPECT_EQ(cause_of(h.csr(DCSR)), 4u);
}

TEST(HaltAtReset, EntersDebugModeOnceBeforeTheFirstInstruction) {
  const cfg_t cfg = debug_cfg("rv64imac_zicsr_zifencei", "MSU", 0);
  debug_sim_t sim(cfg);
  processor_t hart("rv64imac_zicsr_zifencei", "MSU", &cfg, &sim, 0, /*halt_at_reset*/ true, stderr,
                   std::cout);
  sim.harts[0] = &hart;
  state_t& st = *hart.get_state();
  st.pc = RAM;
  const uint32_t w = ADDI_X1_5;
  memcpy(sim.addr_to_mem(RAM), &w, 4);
  hart.step(0);  // no instruction, but the request is served
  EXPECT_TRUE(st.debug_mode);
  EXPECT_EQ(st.xpr[1], 0u);
  EXPECT_EQ(st.csr_map.at(DPC)->read(), RAM);
  EXPECT_EQ(cause_of(st.csr_map.at(DCSR)->read()), 5u);
  // Once only: back out of debug mode, the hart runs on.
  st.debug_mode = false;
  st.pc = RAM;
  hart.step(1);
  EXPECT_FALSE(st.debug_mode);
  EXPECT_EQ(st.xpr[1], 5u);
}

struct critical_case_t {
  const char* what;
  const char* isa;
  bool cetrig;
  reg_t cause;
};

// A trap into M that cannot be taken: with Smdbltrp, while mstatus.MDT is
// set and there is no Smrnmi to deliver it, or while mnstatus.NMIE is clear.
const critical_case_t kCritical[] = {
    {"MDT set without Smrnmi, cetrig clear", "rv64imac_zicsr_smdbltrp", false, 5},
    {"MDT set without Smrnmi, cetrig set", "rv64imac_zicsr_smdbltrp", true, 7},
    {"NMIE clear, cetrig clear", "rv64imac_zicsr_smrnmi_smdbltrp", false, 5},
    {"NMIE clear, cetrig set", "rv64imac_zicsr_smrnmi_smdbltrp", true, 7},
};

TEST(CriticalError, EntersDebugModeWithCause5Or7ByCetrig) {
  for (const auto& c : kCritical) {
    SCOPED_TRACE(c.what);
    debug_hart_t h(c.isa, "MSU", 0);
    const reg_t mdt = reg_t(1) << 42;
    h.set_csr(csr_num::mstatus, h.csr(csr_num::mstatus) | mdt);
    if (h.st().mnstatus) {
      ASSERT_FALSE(h.csr(csr_num::mnstatus) & 0x8);  // NMIE resets clear
      h.set_csr(csr_num::mstatus, h.csr(csr_num::mstatus) & ~mdt);
    } else {
      ASSERT_TRUE(h.csr(csr_num::mstatus) & mdt);
    }
    if (c.cetrig) h.set_csr(DCSR, h.csr(DCSR) | DCSR_CETRIG);
    ASSERT_EQ(bool(h.csr(DCSR) & DCSR_CETRIG), c.cetrig);
    const reg_t mepc = h.csr(csr_num::mepc);
    put(h, RAM, {ADDI_X1_5, ILLEGAL, ADDI_X2_6});
    h.hart->step(3);
    EXPECT_EQ(h.x(1), 5u);
    EXPECT_EQ(h.x(2), 0u);
    EXPECT_TRUE(h.st().critical_error);
    EXPECT_TRUE(h.st().debug_mode);
    EXPECT_EQ(h.csr(DPC), RAM + 4);  // the trap was not taken: pc stayed on it
    EXPECT_EQ(cause_of(h.csr(DCSR)), c.cause);
    EXPECT_EQ(h.csr(csr_num::mepc), mepc);
  }
}

}  // namespace
