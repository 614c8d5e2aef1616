// Trap entry, trap return and the other privileged instructions, with the
// interpreter's objects linked in. The expected CSR values of every case
// are worked out by hand from the privileged architecture.
#include <string>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "csr.h"
#include "intr.h"
#include "isa-def.h"
#include "memory/paddr.h"
#include "mmu.h"
#include "test_util.h"
#include "utils.h"
#include "guest_context.h"

namespace {

// Bit 63 marks a cause as an interrupt, so kIntr | 7 is interrupt 7, as the mcause checks below
// compare it.
constexpr uint64_t kIntr = 1ULL << 63;
constexpr uint64_t kEpc = 0x80001000;
// Three distinct vector bases with bit 0 clear, so the handler address returned by raise_intr
// tells which level took the trap. Some tests OR in 1, which selects vectored mode.
constexpr uint64_t kMtvec = 0x80007000, kStvec = 0x80006000,
                   kVstvec = 0x80005000;

// bit reads one CSR bit from csr_array. set clears that bit and then ORs in the new value, so
// set(csr, b, false) clears it.
uint64_t bit(int csr, int b) { return (csr_array[csr] >> b) & 1; }
void set(int csr, int b, bool on = true) {
  csr_array[csr] = (csr_array[csr] & ~(1ULL << b)) | ((uint64_t)on << b);
}
// Bits 12:11 of mstatus hold the mode saved on M entry; the tests compare it with mode numbers,
// e.g. 1 after a trap from S.
uint64_t mpp() { return (csr_array[CSR_MSTATUS] >> 11) & 3; }

class Trap : public ::testing::Test {
 protected:
  // Tests also call SetUp inside case loops and between scenarios to start each step from this
  // same state: 1 MiB of RAM, fixed trap vectors, no interrupt delegation.
  void SetUp() override {
    cosim_set_ramsize(0x100000);
    cosim_init();
    dynamic_config = DynamicConfig{false, false, false};
    csr_array[CSR_MTVEC] = kMtvec;
    csr_array[CSR_STVEC] = kStvec;
    csr_array[CSR_VSTVEC] = kVstvec;
    csr_array[CSR_MIDELEG] = 0;
    // This word is what illegal- and virtual-instruction traps are expected to report as their
    // trap value.
    cpu.instr = 0xdeadbeef;
    // Host-pushed flags keep their values across resets.
    cpu.interrupt_delegate = InterruptDelegate{false, false};
    cpu.hasNMI = false;
    cpu.virtualInterruptIsHvictlInject = false;
    cpu.non_reg_interrupt_pending = NonRegInterruptPending{};
  }
  // context_idx and hld_st are globals that cases set, so they are reset here to keep later tests
  // unaffected.
  void TearDown() override {
    context_idx = -1;
    hld_st = false;
  }
  // update_mmu_state runs after every mode change so the translation state matches the new
  // privilege before a trap or access.
  void at(int mode, int v) {
    cpu.mode = mode;
    cpu.v = v;
    update_mmu_state();
  }
  // Seeds the values a faulting access would have recorded. Every raise_intr case then expects
  // cpu.trapInfo.tval to read 0 again.
  void trap_info(uint64_t tval, uint64_t tval2, uint64_t tinst) {
    cpu.trapInfo = trap_info_t{tval, tval2, tinst};
  }
};

// The level a case expects to take the trap: M, HS (S with V = 0) or VS (S with V = 1).
enum Target { M, HS, VS };

TEST_F(Trap, ExceptionTargetsAndTrapValues) {
  // NO is the cause and medeleg/hedeleg the delegation masks. hls sets hld_st as a hypervisor load
  // or store would. tval, tval2, tinst and gva are the expected values at the target. Cause 34 has
  // every medeleg bit but bit 34 set, so it shows delegation does not wrap to bit 34 mod 32 = 2.
  // Cause 66 is above bit 63, so even all-ones medeleg cannot delegate it.
  struct Case {
    const char *what;
    int mode, v;
    uint64_t NO, medeleg, hedeleg;
    bool hls;
    Target target;
    uint64_t tval, tval2, tinst, gva;
  } cases[] = {
      {"illegal from U to HS: stval is the instruction", MODE_U, 0, EX_II,
       1 << EX_II, 0, false, HS, 0xdeadbeef, 0, 0, 0},
      {"load page fault from VS to HS keeps tval", MODE_S, 1, EX_LPF,
       1 << EX_LPF, 0, false, HS, 0x1234, 0, 0, 1},
      {"ecall from U zeroes stval", MODE_U, 0, EX_ECU, 1 << EX_ECU, 0, false,
       HS, 0, 0, 0, 0},
      {"virtual instruction from VS to HS", MODE_S, 1, EX_VI, 1 << EX_VI, 0,
       false, HS, 0xdeadbeef, 0, 0, 0},
      {"load page fault from VS to VS", MODE_S, 1, EX_LPF, 1 << EX_LPF,
       1 << EX_LPF, false, VS, 0x1234, 0, 0, 0},
      {"fetch access fault from VU to VS", MODE_U, 1, EX_IAF, 1 << EX_IAF,
       1 << EX_IAF, false, VS, 0x1234, 0, 0, 0},
      {"guest-page fault from VU to M keeps all three", MODE_U, 1, EX_LGPF, 0,
       0, false, M, 0x1234, 0x48d, 0x3000, 1},
      {"breakpoint in M: tval is the pc", MODE_M, 0, EX_BP, ~0ULL, 0, false,
       M, kEpc, 0, 0, 0},
      {"store access fault of HSV from HS", MODE_S, 0, EX_SAF, 0, 0, true, M,
       0x1234, 0, 0, 1},
      {"store access fault from HS", MODE_S, 0, EX_SAF, 0, 0, false, M,
       0x1234, 0, 0, 0},
      {"cause 34 is not delegated by bit 2", MODE_S, 0, 34, ~0ULL & ~(1ULL << 34),
       0, false, M, 0, 0, 0, 0},
      {"cause 66 is never delegated", MODE_S, 0, 66, ~0ULL, 0, false, M, 0, 0,
       0, 0},
      {"hardware error 19 from U", MODE_U, 0, EX_HWE, 0, 0, false, M, 0, 0, 0,
       0},
  };
  // htval, htinst, mtval2 and mtinst are first set to 0x55, so each case shows whether the target
  // wrote them or left them alone.
  for (const Case &c : cases) {
    SetUp();
    at(c.mode, c.v);
    csr_array[CSR_MEDELEG] = c.medeleg;
    csr_array[CSR_HEDELEG] = c.hedeleg;
    csr_array[CSR_HTVAL] = csr_array[CSR_HTINST] = 0x55;
    csr_array[CSR_MTVAL2] = csr_array[CSR_MTINST] = 0x55;
    hld_st = c.hls;
    // Every case seeds the same trap values, and the rows show which survive. An ecall zeroes
    // stval, an illegal instruction reports cpu.instr, a breakpoint in M reports the pc, and a
    // guest-page fault to M keeps all three.
    trap_info(0x1234, 0x48d, 0x3000);
    uint64_t handler = raise_intr(c.NO, kEpc);
    SCOPED_TRACE(c.what);
    // hld_st must be cleared by every trap, whichever level takes it.
    EXPECT_FALSE(hld_st);
    EXPECT_EQ(cpu.trapInfo.tval, 0u);
    switch (c.target) {
      // On M entry, MPV records the old V, MPP the old mode, and MDT is set to 1.
      case M:
        EXPECT_EQ(handler, kMtvec);
        EXPECT_EQ(cpu.mode, (uint64_t)MODE_M);
        EXPECT_EQ(cpu.v, 0u);
        EXPECT_EQ(csr_array[CSR_MCAUSE], c.NO);
        EXPECT_EQ(csr_array[CSR_MEPC], kEpc);
        EXPECT_EQ(csr_array[CSR_MTVAL], c.tval);
        EXPECT_EQ(csr_array[CSR_MTVAL2], c.tval2);
        EXPECT_EQ(csr_array[CSR_MTINST], c.tinst);
        EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_GVA_BIT), c.gva);
        EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_MPV_BIT), (uint64_t)c.v);
        EXPECT_EQ(mpp(), (uint64_t)c.mode);
        EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_MDT_BIT), 1u);
        break;
      // On HS entry, hstatus.SPV records the old V and mstatus.SPP the low bit of the old mode (1
      // from S, 0 from U). mcause stays 0, which shows M did not also take the trap.
      case HS:
        EXPECT_EQ(handler, kStvec);
        EXPECT_EQ(cpu.mode, (uint64_t)MODE_S);
        EXPECT_EQ(cpu.v, 0u);
        EXPECT_EQ(csr_array[CSR_SCAUSE], c.NO);
        EXPECT_EQ(csr_array[CSR_SEPC], kEpc);
        EXPECT_EQ(csr_array[CSR_STVAL], c.tval);
        EXPECT_EQ(csr_array[CSR_HTVAL], c.tval2);
        EXPECT_EQ(csr_array[CSR_HTINST], c.tinst);
        EXPECT_EQ(bit(CSR_HSTATUS, HSTATUS_GVA_BIT), c.gva);
        EXPECT_EQ(bit(CSR_HSTATUS, HSTATUS_SPV_BIT), (uint64_t)c.v);
        EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_SPP_BIT), (uint64_t)(c.mode & 1));
        EXPECT_EQ(csr_array[CSR_MCAUSE], 0u);
        break;
      // On VS entry, vsstatus.SPP takes the low bit of the old mode. scause stays 0 and htval
      // keeps its 0x55, so HS took no part.
      case VS:
        EXPECT_EQ(handler, kVstvec);
        EXPECT_EQ(cpu.mode, (uint64_t)MODE_S);
        EXPECT_EQ(cpu.v, 1u);
        EXPECT_EQ(csr_array[CSR_VSCAUSE], c.NO);
        EXPECT_EQ(csr_array[CSR_VSEPC], kEpc);
        EXPECT_EQ(csr_array[CSR_VSTVAL], c.tval);
        EXPECT_EQ(bit(CSR_VSSTATUS, MSTATUS_SPP_BIT), (uint64_t)(c.mode & 1));
        EXPECT_EQ(csr_array[CSR_SCAUSE], 0u);
        EXPECT_EQ(csr_array[CSR_HTVAL], 0x55u);  // untouched
        break;
    }
  }
}

TEST_F(Trap, StatusStackOnEntry) {
  // HS entry from VS: SPVP := 1, SPIE := SIE, SIE := 0.
  at(MODE_S, 1);
  // Only medeleg delegates the VS ecall, so the trap stops at HS, and SPVP records that it came
  // from V = 1.
  csr_array[CSR_MEDELEG] = 1 << EX_ECVS;
  set(CSR_MSTATUS, MSTATUS_SIE_BIT);
  raise_intr(EX_ECVS, kEpc);
  EXPECT_EQ(bit(CSR_HSTATUS, HSTATUS_SPVP_BIT), 1u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_SPIE_BIT), 1u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_SIE_BIT), 0u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_SDT_BIT), 0u);  // menvcfg.DTE = 0
  // M entry from HS: MPIE := MIE, MIE := 0, MPP := 1.
  set(CSR_MSTATUS, MSTATUS_MIE_BIT);
  // Runs from the HS state the first trap left. EX_II is not in medeleg, so M takes it and MPP
  // records S = 1.
  raise_intr(EX_II, kEpc);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_MPIE_BIT), 1u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_MIE_BIT), 0u);
  EXPECT_EQ(mpp(), 1u);
  // VS entry with the double-trap extension on at both levels sets SDT.
  SetUp();
  at(MODE_U, 1);
  // Both delegation registers cover the U ecall, so the trap from VU reaches VS. DTE is set in
  // both menvcfg and henvcfg.
  csr_array[CSR_MEDELEG] = csr_array[CSR_HEDELEG] = 1 << EX_ECU;
  set(CSR_MENVCFG, ENVCFG_DTE_BIT);
  set(CSR_HENVCFG, ENVCFG_DTE_BIT);
  set(CSR_VSSTATUS, MSTATUS_SIE_BIT);
  raise_intr(EX_ECU, kEpc);
  EXPECT_EQ(bit(CSR_VSSTATUS, MSTATUS_SDT_BIT), 1u);
  EXPECT_EQ(bit(CSR_VSSTATUS, MSTATUS_SPIE_BIT), 1u);
  EXPECT_EQ(bit(CSR_VSSTATUS, MSTATUS_SIE_BIT), 0u);
}

TEST_F(Trap, InjectedInterrupts) {
  // VSEI (10) taken in VS is reported as SEI (9); vectored: base + 4 * 9.
  at(MODE_U, 1);
  // The host's delegation record, not mideleg, picks the level. {false, true} sends the interrupt
  // to VS, {true, false} to HS and {false, false} to M, as the three steps show.
  cpu.interrupt_delegate = InterruptDelegate{false, true};
  csr_array[CSR_VSTVEC] = kVstvec | 1;
  // tval is seeded so that vstval reading 0 afterwards shows interrupt entry writes 0 to it.
  trap_info(0x1234, 0, 0);
  // Vectored VS entry for reported cause 9: 0x80005000 + 4 * 9 = 0x80005024.
  EXPECT_EQ(raise_intr(kIntr | 10, kEpc), kVstvec + 36);
  EXPECT_EQ(csr_array[CSR_VSCAUSE], kIntr | 9);
  EXPECT_EQ(csr_array[CSR_VSTVAL], 0u);
  EXPECT_EQ(cpu.v, 1u);
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_S);
  // STI (5) to HS, vectored: base + 20.
  SetUp();
  at(MODE_U, 0);
  cpu.interrupt_delegate = InterruptDelegate{true, false};
  csr_array[CSR_STVEC] = kStvec | 1;
  // 0x80006000 + 4 * 5 = 0x80006014.
  EXPECT_EQ(raise_intr(kIntr | 5, kEpc), kStvec + 20);
  EXPECT_EQ(csr_array[CSR_SCAUSE], kIntr | 5);
  // MTI (7) to M whatever mideleg says: the host's choice rules.
  SetUp();
  at(MODE_S, 0);
  csr_array[CSR_MIDELEG] = 1 << 7;
  cpu.interrupt_delegate = InterruptDelegate{false, false};
  csr_array[CSR_MTVEC] = kMtvec | 1;
  // 0x80007000 + 4 * 7 = 0x8000701c. The trap is taken from S, so MPP then reads 1.
  EXPECT_EQ(raise_intr(kIntr | 7, kEpc), kMtvec + 28);
  EXPECT_EQ(csr_array[CSR_MCAUSE], kIntr | 7);
  EXPECT_EQ(csr_array[CSR_MTVAL], 0u);
  EXPECT_EQ(mpp(), 1u);
}

TEST_F(Trap, DoubleTraps) {
  // An exception for HS while SDT = 1 goes to M as a double trap: mcause
  // 16, mtval2 = the cause, handler at mtvec's base though vectored.
  at(MODE_S, 0);
  // medeleg aims the load page fault at HS; SDT = 1 is what turns it into a double trap to M.
  csr_array[CSR_MEDELEG] = 1 << EX_LPF;
  set(CSR_MSTATUS, MSTATUS_SDT_BIT);
  csr_array[CSR_MTVEC] = kMtvec | 1;
  trap_info(0x1234, 0, 0);
  EXPECT_EQ(raise_intr(EX_LPF, kEpc), kMtvec);
  EXPECT_EQ(csr_array[CSR_MCAUSE], (uint64_t)EX_DT);
  EXPECT_EQ(csr_array[CSR_MTVAL2], (uint64_t)EX_LPF);
  // mtval still receives the recorded address, and scause stays 0 because HS never takes the trap.
  EXPECT_EQ(csr_array[CSR_MTVAL], 0x1234u);
  EXPECT_EQ(csr_array[CSR_SCAUSE], 0u);
  // An interrupt for HS while SDT = 1: the same, no vector offset.
  SetUp();
  at(MODE_U, 0);
  set(CSR_MSTATUS, MSTATUS_SDT_BIT);
  csr_array[CSR_MTVEC] = kMtvec | 1;
  cpu.interrupt_delegate = InterruptDelegate{true, false};
  EXPECT_EQ(raise_intr(kIntr | 5, kEpc), kMtvec);
  // For an interrupt, mtval2 holds the whole cause, including bit 63.
  EXPECT_EQ(csr_array[CSR_MTVAL2], kIntr | 5);
  // A trap to M while MDT = 1 takes the NMI path.
  SetUp();
  at(MODE_M, 0);
  set(CSR_MSTATUS, MSTATUS_MDT_BIT);
  EXPECT_EQ(raise_intr(EX_II, kEpc), kMtvec);
  EXPECT_EQ(csr_array[CSR_MNCAUSE], (uint64_t)EX_II);
  EXPECT_EQ(csr_array[CSR_MNEPC], kEpc);
  // This entry clears NMIE and leaves mcause untouched.
  EXPECT_EQ(bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT), 0u);
  EXPECT_EQ(csr_array[CSR_MCAUSE], 0u);
}

TEST_F(Trap, NmiAndCriticalError) {
  // NMI in VS: MNPV = 1, MNPP = 1, V := 0, M mode at mtvec, even with a
  // delegation record left from an earlier interrupt.
  at(MODE_S, 1);
  // With hasNMI set, cause kIntr | 0 is taken as the non-maskable interrupt. The {true, true}
  // delegation record must be ignored.
  cpu.hasNMI = true;
  cpu.interrupt_delegate = InterruptDelegate{true, true};
  // mstatus is saved so the test can show NMI entry leaves it unchanged.
  uint64_t ms = csr_array[CSR_MSTATUS];
  EXPECT_EQ(raise_intr(kIntr | 0, kEpc), kMtvec);
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_M);
  EXPECT_EQ(cpu.v, 0u);
  EXPECT_EQ(bit(CSR_MNSTATUS, MNSTATUS_MNPV_BIT), 1u);
  // MNPP holds the interrupted mode, S = 1.
  EXPECT_EQ((csr_array[CSR_MNSTATUS] >> MNSTATUS_MNPP_SHIFT) & 3, 1u);
  EXPECT_EQ(csr_array[CSR_MNCAUSE], kIntr);
  EXPECT_EQ(csr_array[CSR_MSTATUS], ms);
  // With NMIE = 0 nothing is taken: the critical error is reported.
  cpu.hasNMI = false;
  // The NMI entry above cleared NMIE, so a trap with no NMI pending has nowhere to go. raise_intr
  // returns 0 and flags a critical error, and mnepc keeps kEpc from the NMI entry instead of
  // taking 0x80002000.
  EXPECT_EQ(raise_intr(EX_II, 0x80002000), 0u);
  EXPECT_TRUE(cpu.critical_error);
  EXPECT_EQ(csr_array[CSR_MCAUSE], 0u);
  EXPECT_EQ(csr_array[CSR_MNEPC], kEpc);
}

TEST_F(Trap, TrapReturns) {
  // MRET to VU clears SDT in mstatus and vsstatus, MDT and MPRV.
  at(MODE_M, 0);
  csr_array[CSR_MEPC] = 0x80001234;
  set(CSR_MSTATUS, MSTATUS_MPV_BIT);
  set(CSR_MSTATUS, MSTATUS_MPIE_BIT);
  set(CSR_MSTATUS, MSTATUS_SDT_BIT);
  set(CSR_MSTATUS, MSTATUS_MDT_BIT);
  set(CSR_MSTATUS, MSTATUS_MPRV_BIT);
  set(CSR_VSSTATUS, MSTATUS_SDT_BIT);
  // mret returns the new pc (mepc) for the caller to jump to. MIE takes the old MPIE and MPIE is
  // set to 1.
  EXPECT_EQ(riscv64_priv_mret(), 0x80001234u);
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_U);
  EXPECT_EQ(cpu.v, 1u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_MIE_BIT), 1u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_MPIE_BIT), 1u);
  for (int b : {MSTATUS_SDT_BIT, MSTATUS_MDT_BIT, MSTATUS_MPRV_BIT,
                MSTATUS_MPV_BIT})
    EXPECT_EQ(bit(CSR_MSTATUS, b), 0u) << b;
  EXPECT_EQ(bit(CSR_VSSTATUS, MSTATUS_SDT_BIT), 0u);

  // MRET to M keeps MPRV and V = 0; MPP becomes U.
  SetUp();
  at(MODE_M, 0);
  // MPP = 3 returns to M. MPRV is kept because the target is M, and MPP is then reset to U (0).
  csr_array[CSR_MSTATUS] |= 3ULL << 11;
  set(CSR_MSTATUS, MSTATUS_MPRV_BIT);
  riscv64_priv_mret();
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_M);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_MPRV_BIT), 1u);
  EXPECT_EQ(mpp(), 0u);

  // MNRET to VU.
  SetUp();
  at(MODE_M, 0);
  // Inside an NMI handler NMIE is clear. Setting MNPV makes mnret return to a virtualised mode,
  // which the checks expect to be VU.
  csr_array[CSR_MNEPC] = 0x80004444;
  set(CSR_MNSTATUS, MNSTATUS_NMIE_BIT, false);
  set(CSR_MNSTATUS, MNSTATUS_MNPV_BIT);
  set(CSR_MSTATUS, MSTATUS_SDT_BIT);
  set(CSR_MSTATUS, MSTATUS_MDT_BIT);
  set(CSR_VSSTATUS, MSTATUS_SDT_BIT);
  // mnret returns mnepc, sets NMIE back to 1 and clears MNPV.
  EXPECT_EQ(riscv64_priv_mnret(), 0x80004444u);
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_U);
  EXPECT_EQ(cpu.v, 1u);
  EXPECT_EQ(bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT), 1u);
  EXPECT_EQ(bit(CSR_MNSTATUS, MNSTATUS_MNPV_BIT), 0u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_SDT_BIT), 0u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_MDT_BIT), 0u);
  EXPECT_EQ(bit(CSR_VSSTATUS, MSTATUS_SDT_BIT), 0u);

  // SRET in HS with SPP = 1 and SPV = 1 enters VS.
  SetUp();
  at(MODE_S, 0);
  csr_array[CSR_SEPC] = 0x80005550;
  set(CSR_MSTATUS, MSTATUS_SPP_BIT);
  set(CSR_MSTATUS, MSTATUS_SPIE_BIT);
  set(CSR_HSTATUS, HSTATUS_SPV_BIT);
  // With SPP = 1 and SPV = 1 the return enters VS. SIE takes SPIE, and SPV and SPP are cleared.
  EXPECT_EQ(riscv64_priv_sret(), 0x80005550u);
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_S);
  EXPECT_EQ(cpu.v, 1u);
  EXPECT_EQ(bit(CSR_HSTATUS, HSTATUS_SPV_BIT), 0u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_SIE_BIT), 1u);
  EXPECT_EQ(bit(CSR_MSTATUS, MSTATUS_SPP_BIT), 0u);

  // SRET in VS works on vsstatus and returns to vsepc.
  csr_array[CSR_VSEPC] = 0x1000;
  set(CSR_VSSTATUS, MSTATUS_SPIE_BIT);
  set(CSR_VSSTATUS, MSTATUS_SDT_BIT);
  // The hart is now in VS, so sret uses vsstatus and vsepc. vsstatus.SPP is clear, so it returns
  // to VU and clears vsstatus.SDT.
  EXPECT_EQ(riscv64_priv_sret(), 0x1000u);
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_U);
  EXPECT_EQ(cpu.v, 1u);
  EXPECT_EQ(bit(CSR_VSSTATUS, MSTATUS_SIE_BIT), 1u);
  EXPECT_EQ(bit(CSR_VSSTATUS, MSTATUS_SDT_BIT), 0u);
}

TEST_F(Trap, PrivilegeChecksOfPrivilegedInstructions) {
  struct Case {
    const char *what;
    int mode, v;
    int mstatus_bit, hstatus_bit;  // -1: none
    // A captureless lambda, so it converts to a plain function pointer.
    void (*run)();
    // The cause raised_by is expected to yield; 0 in a row means no trap.
    int cause;
  } cases[] = {
      {"sret in U", MODE_U, 0, -1, -1, [] { riscv64_priv_sret(); }, EX_II},
      {"sret in HS with TSR", MODE_S, 0, MSTATUS_TSR_BIT, -1,
       [] { riscv64_priv_sret(); }, EX_II},
      {"sret in VS with VTSR", MODE_S, 1, -1, HSTATUS_VTSR_BIT,
       [] { riscv64_priv_sret(); }, EX_VI},
      {"sret in VU", MODE_U, 1, -1, -1, [] { riscv64_priv_sret(); }, EX_VI},
      {"mret in HS", MODE_S, 0, -1, -1, [] { riscv64_priv_mret(); }, EX_II},
      {"mnret in VS", MODE_S, 1, -1, -1, [] { riscv64_priv_mnret(); }, EX_II},
      {"wfi in VS with VTW", MODE_S, 1, -1, HSTATUS_VTW_BIT,
       [] { riscv64_priv_wfi(); }, EX_VI},
      {"wfi in VS with VTW and TW", MODE_S, 1, MSTATUS_TW_BIT,
       HSTATUS_VTW_BIT, [] { riscv64_priv_wfi(); }, EX_II},
      {"wfi in VS with TW", MODE_S, 1, MSTATUS_TW_BIT, -1,
       [] { riscv64_priv_wfi(); }, EX_II},
      {"wfi in VU", MODE_U, 1, -1, -1, [] { riscv64_priv_wfi(); }, EX_VI},
      {"wfi in U", MODE_U, 0, -1, -1, [] { riscv64_priv_wfi(); }, EX_II},
      {"wfi in HS", MODE_S, 0, -1, -1, [] { riscv64_priv_wfi(); }, 0},
      {"wrs.nto in HS with TW", MODE_S, 0, MSTATUS_TW_BIT, -1,
       [] { riscv64_priv_wrs_nto(); }, EX_II},
      {"sfence.vma in U", MODE_U, 0, -1, -1,
       [] { riscv64_priv_sfence_vma(0, 0); }, EX_II},
      {"sfence.vma in HS with TVM", MODE_S, 0, MSTATUS_TVM_BIT, -1,
       [] { riscv64_priv_sfence_vma(0, 0); }, EX_II},
      {"sfence.vma in VS with VTVM", MODE_S, 1, -1, HSTATUS_VTVM_BIT,
       [] { riscv64_priv_sfence_vma(0, 0); }, EX_VI},
      {"sfence.vma in VS", MODE_S, 1, MSTATUS_TVM_BIT, -1,
       [] { riscv64_priv_sfence_vma(0, 0); }, 0},
      {"sfence.inval.ir in VU", MODE_U, 1, -1, -1,
       [] { riscv64_priv_sfence_w_inval_ir(); }, EX_VI},
      {"hfence.vvma in VS", MODE_S, 1, -1, -1,
       [] { riscv64_priv_hfence_vvma(0, 0); }, EX_VI},
      {"hfence.gvma in HS with TVM", MODE_S, 0, MSTATUS_TVM_BIT, -1,
       [] { riscv64_priv_hfence_gvma(0, 0); }, EX_II},
      {"hlv.wu in U without HU", MODE_U, 0, -1, -1,
       [] {
         rtlreg_t d;
         // An unsigned 4-byte hypervisor load at 0x80000000. In U without hstatus.HU the row
         // expects an illegal-instruction trap.
         riscv64_priv_hload(nullptr, &d, 0x80000000, 4, false, false);
       },
       EX_II},
      {"hlv.wu in VS", MODE_S, 1, -1, -1,
       [] {
         rtlreg_t d;
         riscv64_priv_hload(nullptr, &d, 0x80000000, 4, false, false);
       },
       EX_VI},
      {"hsv.w in VU", MODE_U, 1, -1, HSTATUS_HU_BIT,
       [] {
         // The row sets hstatus.HU, yet a hypervisor store from VU is still expected to raise a
         // virtual-instruction trap.
         rtlreg_t d = 0;
         riscv64_priv_hstore(nullptr, &d, 0x80000000, 4);
       },
       EX_VI},
  };
  // Each row starts from a fresh SetUp, so a status bit set by one row never carries into the
  // next.
  for (const Case &c : cases) {
    SetUp();
    at(c.mode, c.v);
    if (c.mstatus_bit >= 0) set(CSR_MSTATUS, c.mstatus_bit);
    if (c.hstatus_bit >= 0) set(CSR_HSTATUS, c.hstatus_bit);
    EXPECT_EQ(raised_by(c.run), c.cause) << c.what;
  }
  // An allowed WFI does not wait and asks the loop to refresh its state.
  SetUp();
  at(MODE_S, 0);
  // Cleared first, so the SYS_STATE_UPDATE bit can only come from this WFI.
  g_sys_state_flag = 0;
  EXPECT_EQ(raised_by([] { riscv64_priv_wfi(); }), 0);
  EXPECT_TRUE(g_sys_state_flag & SYS_STATE_UPDATE);
}

TEST_F(Trap, HypervisorLoadRecordsItsAddress) {
  // HLV.WU whose destination is its own address register (M mode, guest
  // translation off, so the access is physical).
  at(MODE_M, 0);
  const uint64_t value = 0xfedcba9876543210;
  // Writes the 8 bytes into guest memory in host byte order. On a little-endian host the word at
  // 0x80000100 is 0x76543210 and the word at 0x80000104 is 0xfedcba98.
  cosim_memcpy(0x80000100, (void *)&value, 8, COSIM_TO_REF);
  gpr(5) = 0x80000100;
  ASSERT_EQ(raised_by([] {
              // gpr(5) is both the destination and, passed by value, the address. The recorded
              // vaddr must still be the address, not the loaded value.
              riscv64_priv_hload(nullptr, &gpr(5), gpr(5), 4, false, false);
            }),
            0);
  EXPECT_EQ(gpr(5), 0x76543210u);
  EXPECT_TRUE(cpu.query_mem_event.mem_access);
  EXPECT_TRUE(cpu.query_mem_event.mem_access_is_load);
  EXPECT_EQ(cpu.query_mem_event.mem_access_vaddr, 0x80000100u);
  // A signed load sign-extends and records nothing.
  cpu.query_mem_event = MemEventQueryResult{};
  rtlreg_t d = 0;
  ASSERT_EQ(raised_by([&] {
              riscv64_priv_hload(nullptr, &d, 0x80000104, 4, true, false);
            }),
            0);
  // 0xfedcba98 has bit 31 set, so the signed load fills the upper 32 bits with ones.
  EXPECT_EQ(d, 0xfffffffffedcba98u);
  EXPECT_FALSE(cpu.query_mem_event.mem_access);
}

TEST_F(Trap, InterruptQuery) {
  // MTIP comes from the platform-pending flag, not from mip. Bit 7 of mie enables it.
  cpu.non_reg_interrupt_pending.platform_irp_mtip = true;
  csr_array[CSR_MIE] = 1 << 7;
  at(MODE_M, 0);
  EXPECT_EQ(isa_query_intr(), INTR_EMPTY);  // mstatus.MIE = 0
  set(CSR_MSTATUS, MSTATUS_MIE_BIT);
  EXPECT_EQ(isa_query_intr(), kIntr | 7);
  set(CSR_MSTATUS, MSTATUS_MIE_BIT, false);
  at(MODE_S, 0);
  EXPECT_EQ(isa_query_intr(), kIntr | 7);  // always enabled below M
  // SSI delegated to HS: needs sstatus.SIE in HS, always taken in U.
  cpu.non_reg_interrupt_pending.platform_irp_mtip = false;
  // MTIP is withdrawn, and SSI (bit 1) is made pending, enabled and delegated. In S with
  // sstatus.SIE clear nothing is taken.
  csr_array[CSR_MIDELEG] = 1 << 1;
  csr_array[CSR_MIP] |= 1 << 1;
  csr_array[CSR_MIE] = 1 << 1;
  EXPECT_EQ(isa_query_intr(), INTR_EMPTY);
  at(MODE_U, 0);
  EXPECT_EQ(isa_query_intr(), kIntr | 1);
  at(MODE_M, 0);
  set(CSR_MSTATUS, MSTATUS_MIE_BIT);
  // From M, an interrupt delegated to HS is not taken, even with mstatus.MIE set.
  EXPECT_EQ(isa_query_intr(), INTR_EMPTY);
  // Nothing while NMIE = 0.
  at(MODE_U, 0);
  set(CSR_MNSTATUS, MNSTATUS_NMIE_BIT, false);
  EXPECT_EQ(isa_query_intr(), INTR_EMPTY);
}

TEST_F(Trap, RefApiInjectsHardwareError) {
  // cosim_raise_intr(19) from U with medeleg bit 19 set goes to HS with
  // stval 0, pc at stvec.
  at(MODE_U, 0);
  // cpu.pc must end up in sepc, and afterwards cpu.pc holds the handler address.
  cpu.pc = 0x80000040;
  csr_array[CSR_MEDELEG] = 1 << EX_HWE;
  trap_info(0x1234, 0, 0);
  cosim_raise_intr(EX_HWE);
  EXPECT_EQ(cpu.pc, kStvec);
  EXPECT_EQ(csr_array[CSR_SCAUSE], (uint64_t)EX_HWE);
  EXPECT_EQ(csr_array[CSR_SEPC], 0x80000040u);
  EXPECT_EQ(csr_array[CSR_STVAL], 0u);
}

}  // namespace
