// Major-interrupt priorities behind mireg/sireg and the top-interrupt
// registers mtopi, stopi and vstopi. Expected values follow the interrupt
// architecture's default order and priority rules, worked by hand.
#include <gtest/gtest.h>

#include "aia.h"
#include "cpu/cpu.h"
#include "csr_ops.h"
#include "isa-def.h"
#include "isa.h"
#include "utils.h"

namespace {

// Each test starts in M mode, not virtualised, with no pending flags and no values from the
// interrupt file.
class Aia : public ::testing::Test {
 protected:
  void SetUp() override {
    cosim_set_ramsize(0x100000);
    cosim_init();
    cpu.non_reg_interrupt_pending = {};
    cpu.fromaia = {};
    cpu.mode = MODE_M;
    cpu.v = 0;
  }
};

// Reads and writes the CSR array directly, bypassing csr_write and its recomputation.
word_t &img(uint32_t csr) { return csr_array[csr]; }

// The top-interrupt layout: the interrupt number from bit 16 up, the priority in the low bits.
word_t topi(word_t iid, word_t iprio) { return (iid << 16) | iprio; }

void recompute() {
  update_mtopi();
  update_stopi();
  update_vstopi();
}

// Priority byte `prio` for major interrupt `irq` through miselect/mireg.
void set_mprio(int irq, uint8_t prio) {
  // Each even selector from 0x30 holds eight priority bytes: irq 7 is byte 7 of 0x30, irq 11 byte
  // 3 of 0x32.
  csr_write(CSR_MISELECT, 0x30 + (irq / 8) * 2);
  // Starts from the stored word so the other seven bytes are kept.
  word_t w = cpu.MIprios->iprios[irq / 8];
  w = (w & ~(0xffULL << (8 * (irq % 8)))) | ((word_t)prio << (8 * (irq % 8)));
  csr_write(CSR_MIREG, w);
}

void pending(NonRegInterruptPending p) { cpu.non_reg_interrupt_pending = p; }

enum : unsigned {
  kMeip = 1, kMtip = 2, kMsip = 4, kSeip = 8, kStip = 16, kAiaMeip = 32,
  kLcofi = 64,
};

NonRegInterruptPending make_pending(unsigned f) {
  NonRegInterruptPending p{};
  p.platform_irp_meip = f & kMeip;
  p.platform_irp_mtip = f & kMtip;
  p.platform_irp_msip = f & kMsip;
  p.platform_irp_seip = f & kSeip;
  p.platform_irp_stip = f & kStip;
  p.from_aia_meip = f & kAiaMeip;
  p.lcofi_req = f & kLcofi;
  return p;
}

// Selector 0x32 covers interrupts 8 to 15, so 9 is byte 1 and 13 is byte 5, the two 0xff bytes.
TEST_F(Aia, MiregReadOnlyAndDisabledBytesReadZero) {
  img(CSR_MIE) = (1ULL << 9) | (1ULL << 11) | (1ULL << 13);
  csr_write(CSR_MISELECT, 0x32);  // interrupts 8 to 15
  csr_write(CSR_MIREG, ~0ULL);
  // byte 8 and byte 11 are read-only zero; 10, 12, 14, 15 are disabled
  EXPECT_EQ(csr_read(CSR_MIREG), 0x0000ff000000ff00ULL);
  // enabling an interrupt later shows its stored byte
  csr_write(CSR_MIE, img(CSR_MIE) | (1ULL << 10));
  // Interrupt 10 is byte 2, so the write stored it even while disabled.
  EXPECT_EQ(csr_read(CSR_MIREG), 0x0000ff0000ffff00ULL);
  // odd or out-of-range selectors read 0
  csr_write(CSR_MISELECT, 0x40);
  EXPECT_EQ(csr_read(CSR_MIREG), 0u);
}

TEST_F(Aia, SiregClearsExternalByteAndFollowsSupervisorEnables) {
  // Delegates interrupts 1, 5 and 9 to S.
  img(CSR_MIDELEG) |= 0x222;
  img(CSR_MIE) = 0x222;  // SSIE, STIE, SEIE
  csr_write(CSR_SISELECT, 0x30);
  csr_write(CSR_SIREG, ~0ULL);
  // bytes 1 and 5 enabled; 0 and 4 read-only
  EXPECT_EQ(csr_read(CSR_SIREG), 0x0000ff000000ff00ULL);
  csr_write(CSR_SISELECT, 0x32);
  csr_write(CSR_SIREG, ~0ULL);
  EXPECT_EQ(csr_read(CSR_SIREG), 0u);  // byte 9 read-only, others disabled
}

TEST_F(Aia, MachineTopInterrupt) {
  struct Case {
    const char *what;
    unsigned p;
    word_t mie;
    int prio_a_irq, prio_a;  // optional priority bytes (irq -1: none)
    int prio_b_irq, prio_b;
    bool aia_select;
    word_t mtopei;
    word_t expect;
  } cases[] = {
      // MTI comes after MEI in the default order, so a zero priority ranks
      // below every numbered one: IPRIO 255
      {"MTI alone, priority 0", kMtip, 1ULL << 7, -1, 0, -1, 0,
       false, 0, topi(7, 255)},
      {"MTI alone, priority 9", kMtip, 1ULL << 7, 7, 9, -1, 0,
       false, 0, topi(7, 9)},
      {"LCOFI alone, priority 0", kLcofi, 1ULL << 13, -1, 0, -1, 0, false,
       0, topi(13, 255)},
      {"MTI 5 against MSI 3", kMtip | kMsip,
       (1ULL << 7) | (1ULL << 3), 7, 5, 3, 3, false, 0, topi(3, 3)},
      {"MTI 3 against MSI 5", kMtip | kMsip,
       (1ULL << 7) | (1ULL << 3), 7, 3, 3, 5, false, 0, topi(7, 3)},
      {"equal priorities: MSI before MTI",
       kMtip | kMsip, (1ULL << 7) | (1ULL << 3),
       7, 4, 3, 4, false, 0, topi(3, 4)},
      {"MEI from the file with priority 300", kAiaMeip, 1ULL << 11, -1, 0,
       -1, 0, true, (300ULL << 16) | 300, topi(11, 255)},
      {"MEI priority 5 against MTI priority 3",
       kMtip | kAiaMeip, (1ULL << 11) | (1ULL << 7), 7,
       3, -1, 0, true, (5ULL << 16) | 5, topi(7, 3)},
      {"MEI priority 5 against MTI priority 0",
       kMtip | kAiaMeip, (1ULL << 11) | (1ULL << 7), -1,
       0, -1, 0, true, (5ULL << 16) | 5, topi(11, 5)},
      {"MSI priority 0 ranks after MEI priority 5",
       kMsip | kAiaMeip, (1ULL << 11) | (1ULL << 3), -1,
       0, -1, 0, true, (5ULL << 16) | 5, topi(11, 5)},
      {"MEI not from the file counts as priority 0",
       kMeip | kMtip, (1ULL << 11) | (1ULL << 7),
       7, 3, -1, 0, false, 0, topi(11, 0)},
      {"pending but not enabled", kMtip, 0, -1, 0, -1, 0, false, 0,
       0},
      {"delegated interrupts are not M-level",
       kStip, 1ULL << 5, -1, 0, -1, 0, false, 0, 0},
  };
  // init_isa resets the CSRs between cases; delegating interrupt 5 keeps STI off the M level.
  for (const auto &c : cases) {
    init_isa();
    cpu.mode = MODE_M;
    img(CSR_MIDELEG) |= 1ULL << 5;
    img(CSR_MIE) = c.mie;
    if (c.prio_a_irq >= 0) set_mprio(c.prio_a_irq, (uint8_t)c.prio_a);
    if (c.prio_b_irq >= 0) set_mprio(c.prio_b_irq, (uint8_t)c.prio_b);
    NonRegInterruptPending p = make_pending(c.p);
    pending(p);
    // LCOFI becomes pending through mip bit 13 as well as the flag.
    if (p.lcofi_req) img(CSR_MIP) |= 1ULL << 13;
    // When set, MEI's pending state and priority come from mtopei, whose low bits hold the
    // priority.
    cpu.external_interrupt_select = c.aia_select;
    cpu.fromaia.mtopei = c.mtopei;
    update_mtopi();
    EXPECT_EQ(img(CSR_MTOPI), c.expect) << c.what;
  }
}

TEST_F(Aia, SupervisorTopInterrupt) {
  // SSI, STI and SEI are delegated and enabled for S.
  img(CSR_MIDELEG) |= 0x222;
  img(CSR_MIE) = 0x222;
  img(CSR_MIP) = 1ULL << 1;  // SSIP
  update_stopi();
  // SSI (1) comes after SEI (9) in the default order: 255
  EXPECT_EQ(img(CSR_STOPI), topi(1, 255));
  // a numbered priority through sireg
  csr_write(CSR_SISELECT, 0x30);
  // Byte 1 of selector 0x30 is SSI's priority, here 7.
  csr_write(CSR_SIREG, 7ULL << 8);
  update_stopi();
  EXPECT_EQ(img(CSR_STOPI), topi(1, 7));
  // an interrupt routed to VS by hideleg does not reach stopi
  img(CSR_MIP) = 0;
  img(CSR_HVIP) = 1ULL << 2;  // VSSIP
  img(CSR_MIE) |= 1ULL << 2;
  // hideleg sends interrupt 2 to VS, so S no longer sees it.
  img(CSR_HIDELEG) = 1ULL << 2;
  update_stopi();
  EXPECT_EQ(img(CSR_STOPI), 0u);
  img(CSR_HIDELEG) = 0;
  update_stopi();
  EXPECT_EQ(img(CSR_STOPI), topi(2, 255));
  // a virtual supervisor interrupt injected through mvip/mvien
  init_isa();
  // Interrupt 20 is raised for S through mvien and mvip and enabled through sie, without mip.
  img(CSR_MVIEN) = 1ULL << 20;
  img(CSR_MVIP) = 1ULL << 20;
  img(CSR_SIE) = 1ULL << 20;
  update_stopi();
  // 20 comes before SEI (9) in the default order: IPRIO 0
  EXPECT_EQ(img(CSR_STOPI), topi(20, 0));
}

// VS external interrupt pending and enabled for VS.
void vs_external(word_t vgein, word_t vstopei_prio) {
  // Delegates VSEI (mip bit 10) to VS, makes it pending through hvip and enables it.
  img(CSR_HIDELEG) = 1ULL << 10;
  img(CSR_HVIP) = 1ULL << 10;
  img(CSR_MIE) |= 1ULL << 10;
  // VGEIN sits in hstatus bits 12 to 17; a nonzero value selects the interrupt file, whose vstopei
  // gives number and priority both.
  img(CSR_HSTATUS) = (img(CSR_HSTATUS) & ~(0x3fULL << 12)) | (vgein << 12);
  cpu.fromaia.vstopei = (vstopei_prio << 16) | vstopei_prio;
}

// IID from bit 16, IPRIO in the low byte, IPRIOM bit 8, DPR bit 9, VTI bit 30.
word_t hvictl(word_t iid, word_t iprio, bool ipriom, bool dpr, bool vti) {
  return (iid << 16) | iprio | ((word_t)ipriom << 8) | ((word_t)dpr << 9) |
         ((word_t)vti << 30);
}

TEST_F(Aia, VirtualSupervisorTopInterrupt) {
  struct Case {
    const char *what;
    bool ext;
    word_t vgein, vstopei;
    word_t hvictl;
    // VS interrupts show in vstopi one below their mip bit: mip bit 6 (VSTI) appears as 5, bit 10
    // (VSEI) as 9.
    word_t other;  // further VS interrupts pending and enabled (mip numbering)
    word_t expect;
  } cases[] = {
      {"nothing pending", false, 0, 0, hvictl(0, 0, true, false, false), 0, 0},
      {"file external, priority 7", true, 2, 7, hvictl(0, 0, true, false, false), 0,
       topi(9, 7)},
      {"file external, ipriom 0", true, 2, 7, hvictl(0, 0, false, false, false), 0,
       topi(9, 1)},
      {"file external, priority 300", true, 2, 300, hvictl(0, 0, true, false, false), 0,
       topi(9, 255)},
      {"default external", true, 0, 0, hvictl(0, 0, true, false, false), 0, topi(9, 255)},
      {"hvictl external", true, 0, 0, hvictl(9, 6, true, false, false), 0, topi(9, 6)},
      {"vti candidate iid 5, dpr", false, 0, 0, hvictl(5, 0, true, true, true), 0,
       topi(5, 255)},
      {"vti candidate iid 5, no dpr", false, 0, 0, hvictl(5, 0, true, false, true), 0,
       topi(5, 0)},
      {"vti candidate iid 5, priority 3", false, 0, 0, hvictl(5, 3, true, false, true),
       0, topi(5, 3)},
      {"VSTI alone: before VSEI in the order", false, 0, 0,
       hvictl(0, 0, true, false, false), 1ULL << 6, topi(5, 0)},
      {"VSTI against the file external: VSTI first", true, 3, 7,
       hvictl(0, 0, true, false, false), 1ULL << 6, topi(5, 0)},
      {"file 4 against vti candidate 6", true, 1, 4, hvictl(5, 6, true, false, true), 0,
       topi(9, 4)},
      {"file 8 against vti candidate 6", true, 1, 8, hvictl(5, 6, true, false, true), 0,
       topi(5, 6)},
      {"tie, no dpr: hvictl", true, 1, 6, hvictl(5, 6, true, false, true), 0, topi(5, 6)},
      {"tie, dpr: external", true, 1, 6, hvictl(5, 6, true, true, true), 0, topi(9, 6)},
      {"file against vti priority 0, dpr", true, 1, 300, hvictl(5, 0, true, true, true),
       0, topi(9, 255)},
      {"file against vti priority 0, no dpr", true, 1, 7, hvictl(5, 0, true, false, true),
       0, topi(5, 0)},
      {"default external against vti, no dpr, priority 0", true, 0, 0,
       hvictl(5, 0, true, false, true), 0, topi(9, 0)},
      {"default external against vti, dpr", true, 0, 0, hvictl(5, 0, true, true, true), 0,
       topi(5, 255)},
  };
  for (const auto &c : cases) {
    init_isa();
    img(CSR_HVICTL) = c.hvictl;
    if (c.ext) vs_external(c.vgein, c.vstopei);
    if (c.other) {
      // Each extra interrupt is delegated, pending and enabled, like vs_external does for VSEI.
      img(CSR_HIDELEG) |= c.other;
      img(CSR_HVIP) |= c.other;
      img(CSR_MIE) |= c.other;
    }
    update_vstopi();
    EXPECT_EQ(img(CSR_VSTOPI), c.expect) << c.what;
  }
}

TEST_F(Aia, NothingPendingGivesZeroEverywhere) {
  img(CSR_MIE) = 0x3eee;
  // Stale values that the recomputation must overwrite, since mie enables many interrupts but none
  // is pending.
  img(CSR_MTOPI) = img(CSR_STOPI) = img(CSR_VSTOPI) = 0x12345678;
  recompute();
  EXPECT_EQ(img(CSR_MTOPI), 0u);
  EXPECT_EQ(img(CSR_STOPI), 0u);
  EXPECT_EQ(img(CSR_VSTOPI), 0u);
}

TEST_F(Aia, WritesRecomputeTheTopValues) {
  NonRegInterruptPending p{};
  p.platform_irp_mtip = true;
  pending(p);
  // A write to mie recomputes mtopi, so the test reads it without calling update_mtopi.
  csr_write(CSR_MIE, 1ULL << 7);
  EXPECT_EQ(img(CSR_MTOPI), topi(7, 255));
  // delegating nothing new keeps it; disabling through mie clears it
  csr_write(CSR_MIE, 0);
  EXPECT_EQ(img(CSR_MTOPI), 0u);
  // the REF-side recomputation after a pending-flag change
  csr_write(CSR_MIE, 1ULL << 3);
  p.platform_irp_msip = true;
  pending(p);
  // pending() sets the flags directly, not through a CSR write, so mtopi is recomputed here
  // explicitly.
  isa_update_mtopi();
  EXPECT_EQ(img(CSR_MTOPI), topi(3, 255));
}

}  // namespace
