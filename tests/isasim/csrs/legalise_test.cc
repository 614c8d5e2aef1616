// Write legalisation, side effects and commit-log records, family by
// family. Expected values are worked from the register layouts by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "csr_test_hart.h"

namespace {

constexpr reg_t bit(unsigned n) { return reg_t(1) << n; }
constexpr reg_t kAll = ~reg_t(0);

const char* kRef = "rv64imaczicsr_zifencei";
const char* kH = "rv64imachzicsr_zifencei";
const char* kF = "rv64imafczicsr_zifencei";

// ------------------------------------------------------------ status family

TEST(StatusWrites, MppIsLegalised) {
  struct {
    const char* priv;
    reg_t written, stored;
  } cases[] = {
      {"MSU", 2, 0}, {"MSU", 1, 1}, {"MSU", 3, 3}, {"MSU", 0, 0},
      {"MU", 1, 0},  {"MU", 2, 0},  {"M", 0, 3},   {"M", 1, 3},
  };
  for (const auto& c : cases) {
    csr_hart_t h(kRef, c.priv);
    h.write(0x300, c.written << 11);
    EXPECT_EQ((h.read(0x300) >> 11) & 3, c.stored) << c.priv << " " << c.written;
  }
}

TEST(StatusWrites, RefWriteMasks) {
  csr_hart_t h(kRef, "MSU");
  h.write(0x300, kAll);
  // SIE SPIE SPP FS(forced 0) SUM MXR | MIE MPIE MPP TW | MPRV TSR TVM, UXL/SXL kept.
  EXPECT_EQ(h.read(0x300), 0xa007e19aau);
  // sstatus writes only 0xc6122; FS stays Off.
  csr_hart_t s(kRef, "MSU");
  s.write(0x100, kAll);
  EXPECT_EQ(s.read(0x100), 0x2000c0122u);
  EXPECT_EQ(s.read(0x300), 0xa000c0122u);
}

TEST(StatusWrites, FsStaysOffWithoutFAndFollowsWritesWithF) {
  csr_hart_t ref(kRef, "MSU");
  ref.write(0x300, 3 << 13);
  EXPECT_EQ(ref.read(0x300) & (3 << 13), 0u);
  EXPECT_FALSE(ref.st()->sstatus->enabled(0x6000));
  // On a hart with F, FS is written as given, and SD follows it.
  csr_hart_t f(kF, "MSU");
  f.write(0x300, 1 << 13);
  EXPECT_EQ(f.read(0x300) & (3 << 13), 1u << 13);
  EXPECT_TRUE(f.st()->sstatus->enabled(0x6000));
  f.write(0x100, 3 << 13);
  EXPECT_EQ(f.read(0x300) & (3 << 13), 3u << 13);
  EXPECT_EQ(f.read(0x300) >> 63, 1u);
  EXPECT_EQ(f.read(0x100) >> 63, 1u);
  f.write(0x300, 2 << 13);
  EXPECT_EQ(f.read(0x300) >> 63, 0u);
}

TEST(StatusWrites, SdFollowsEachHartsXlen) {
  // The RV64 hart first, then the RV32 one, then the RV64 one again.
  csr_hart_t h64(kF, "MSU");
  csr_hart_t h32("rv32imafczicsr_zifencei", "MSU");
  h64.write(0x300, 3 << 13);
  h32.write(0x300, 3 << 13);
  EXPECT_EQ(h64.read(0x300) & (bit(63) | bit(31)), bit(63));
  EXPECT_EQ(h32.read(0x300) & (bit(63) | bit(31)), bit(31));
  EXPECT_EQ(h32.read(0x300) & 0xffffffff, 0x80006000u);
}

TEST(StatusWrites, TlbFlushOnTranslationFields) {
  csr_hart_t h(kRef, "MSU");
  h.arm_flush_probe();
  h.write(0x300, h.read(0x300) | 0x8);  // MIE only
  EXPECT_FALSE(h.flushed());
  h.write(0x300, h.read(0x300) | bit(17));  // MPRV
  EXPECT_TRUE(h.flushed());
  h.arm_flush_probe();
  h.write(0x100, h.read(0x100) | bit(18));  // SUM through sstatus
  EXPECT_TRUE(h.flushed());
}

TEST(StatusWrites, LoggedUnderTheRegisterThatChanges) {
  csr_hart_t h(kH, "MSU");
  h->enable_log_commits();
  h.write(0x100, 0x2);  // sstatus.SIE
  EXPECT_FALSE(h.logged(0x100));
  ASSERT_TRUE(h.logged(0x300));
  EXPECT_EQ(*h.logged(0x300), h.read(0x300));
  h.st()->reg_write_log.clear();
  h.mode(1, true);
  h.write(0x100, 0x2);
  EXPECT_FALSE(h.logged(0x100));
  EXPECT_FALSE(h.logged(0x300));
  ASSERT_TRUE(h.logged(0x200));
  EXPECT_EQ(h.st()->vsstatus->read() & 0x2, 0x2u);
}

TEST(StatusWrites, Rv32HighHalf) {
  csr_hart_t h("rv32imafczicsr_zifencei", "MSU");
  h->enable_log_commits();
  h.write(0x300, 0x8 | (1 << 13));  // MIE, FS Initial
  h.st()->reg_write_log.clear();
  h.write(0x310, 0);
  // The low half went back in unchanged and mstatus's own rules applied.
  EXPECT_EQ(h.read(0x300) & 0xffffffff, 0x8u | (1 << 13));
  EXPECT_FALSE(h.logged(0x300));
  ASSERT_TRUE(h.logged(0x310));
  EXPECT_EQ(*h.logged(0x310), 0u);
}

TEST(StatusWrites, DirtyOnlyTouchesFieldsThatAreOn) {
  csr_hart_t f(kF, "MSU");
  // Off: nothing changes, nothing is logged, the process goes on.
  f->enable_log_commits();
  f.st()->sstatus->dirty(0x6000 | 0x600);
  EXPECT_EQ(f.read(0x300) & 0x6600, 0u);
  EXPECT_TRUE(f.st()->reg_write_log.empty());
  // FS on, VS Off: FS becomes Dirty, VS stays Off.
  f.write(0x300, 1 << 13);
  f.st()->sstatus->dirty(0x6000 | 0x600);
  EXPECT_EQ(f.read(0x300) & 0x6600, 0x6000u);
  // Under V, vsstatus gets dirty too.
  csr_hart_t h("rv64imafchzicsr_zifencei", "MSU");
  h.write(0x300, 1 << 13);
  h.st()->vsstatus->write(1 << 13);
  h.mode(1, true);
  h.st()->sstatus->dirty(0x6000);
  EXPECT_EQ(h.read(0x300) & 0x6000, 0x6000u);
  EXPECT_EQ(h.st()->vsstatus->read() & 0x6000, 0x6000u);
}

TEST(StatusWrites, Mnstatus) {
  csr_hart_t h("rv64imaczicsr_zifencei_smrnmi", "MSU");
  h.write(0x744, 0x8);
  EXPECT_EQ(h.read(0x744) & 0x8, 0x8u);
  h.write(0x744, 0);
  EXPECT_EQ(h.read(0x744) & 0x8, 0x8u);  // NMIE cannot be cleared
  h.write(0x744, 2 << 11);                 // MNPP 2 -> U
  EXPECT_EQ(h.read(0x744), 0x8u);
  h.write(0x744, 0x80 | (1 << 11));  // MNPV needs H
  EXPECT_EQ(h.read(0x744), 0x8u | (1 << 11));
}

TEST(MisaWrites, NeverChangeAndCIsGuarded) {
  csr_hart_t h(kRef, "MSU");
  h->enable_log_commits();
  const reg_t misa = h.read(0x301);
  h.write(0x301, 0);
  EXPECT_EQ(h.read(0x301), misa);
  EXPECT_TRUE(h.logged(0x301));
  h.st()->reg_write_log.clear();
  // Clearing C from a 2-byte aligned pc is refused and not logged.
  h.st()->pc = 0x1002;
  h.write(0x301, misa & ~bit(2));
  EXPECT_EQ(h.read(0x301), misa);
  EXPECT_FALSE(h.logged(0x301));
  EXPECT_TRUE(h->extension_enabled(EXT_ZCA));
}

// ---------------------------------------------------------- trap registers

TEST(TrapRegisters, EpcTvecCause) {
  csr_hart_t c(kRef, "MSU");
  c.write(0x341, 0x80000003);
  EXPECT_EQ(c.read(0x341), 0x80000002u);
  csr_hart_t noc("rv64imazicsr_zifencei", "MSU");
  noc.write(0x341, 0x80000003);
  EXPECT_EQ(noc.read(0x341), 0x80000000u);
  c.write(0x305, 0x80000001);
  EXPECT_EQ(c.read(0x305), 0x80000000u);
  c.write(0x342, bit(63) | 7);
  EXPECT_EQ(c.read(0x342), bit(63) | 7);
}

// ------------------------------------------------------- interrupt registers

TEST(InterruptWrites, MasksByConfiguration) {
  struct {
    const char* isa;
    reg_t mip, mie, mideleg, medeleg;
  } cases[] = {
      {kRef, 0x222, 0xaaa, 0x222, 0xcb3ff},
      {kH, 0x226, 0x1eee, 0x1666, 0xfcb7ff},
      {"rv64imaczicsr_zifencei_sscofpmf", 0x2222, 0x2aaa, 0x2222, 0xcb3ff},
  };
  for (const auto& c : cases) {
    csr_hart_t h(c.isa, "MSU");
    for (reg_t n : {0x344, 0x304, 0x303, 0x302}) h.write(n, kAll);
    EXPECT_EQ(h.read(0x344), c.mip) << c.isa;
    EXPECT_EQ(h.read(0x304), c.mie) << c.isa;
    EXPECT_EQ(h.read(0x303), c.mideleg) << c.isa;
    EXPECT_EQ(h.read(0x302), c.medeleg) << c.isa;
  }
  csr_hart_t m(kRef, "M");
  m.write(0x344, kAll);
  m.write(0x304, kAll);
  EXPECT_EQ(m.read(0x344), 0u);
  EXPECT_EQ(m.read(0x304), 0x888u);
}

TEST(InterruptWrites, MachineBitsOnlyThroughTheBackDoor) {
  csr_hart_t h(kRef, "MSU");
  h->enable_log_commits();
  h.st()->mip->backdoor_write_with_mask(0x80, 0x80);
  EXPECT_EQ(h.read(0x344), 0x80u);
  EXPECT_TRUE(h.st()->reg_write_log.empty());
  h.write(0x344, 0);
  EXPECT_EQ(h.read(0x344), 0x80u);  // MTIP kept
}

TEST(InterruptWrites, SipIsLoggedUnderMip) {
  csr_hart_t h(kH, "MSU");
  h->enable_log_commits();
  h.write(0x303, 0x222);
  h.write(0x645, 0x440);  // hvip: VSTIP, VSEIP
  h.st()->reg_write_log.clear();
  h.write(0x144, 0x2);
  EXPECT_FALSE(h.logged(0x144));
  ASSERT_TRUE(h.logged(0x344));
  EXPECT_EQ(*h.logged(0x344), 0x442u);
  EXPECT_EQ(h.read(0x344), 0x442u);
  EXPECT_EQ(h.read(0x144), 0x2u);  // the VS bits are not S-level bits
}

TEST(InterruptWrites, HvipAndHideleg) {
  csr_hart_t h(kH, "MSU");
  h->enable_log_commits();
  h.write(0x645, kAll);
  EXPECT_EQ(h.st()->hvip->basic_csr_t::read(), 0x440u);
  EXPECT_EQ(h.read(0x645), 0x444u);
  EXPECT_EQ(h.read(0x344) & 0x444, 0x444u);
  ASSERT_TRUE(h.logged(0x344));
  h.write(0x603, kAll);
  EXPECT_EQ(h.read(0x603), 0x444u);
  // vsip shows the VS bits shifted down by one where hideleg has them.
  EXPECT_EQ(h.read(0x244), 0x222u);
}

TEST(InterruptWrites, StceTakesStipFromSoftware) {
  csr_hart_t h("rv64imaczicsr_zifencei_sstc", "MSU");
  h.write(0x344, bit(5));
  EXPECT_EQ(h.read(0x344), 0u);  // STCE set at reset
  h.write(0x30a, 0);
  h.write(0x344, bit(5));
  EXPECT_EQ(h.read(0x344), bit(5));
}

// ------------------------------------------------------- address translation

TEST(TranslationWrites, Satp) {
  csr_hart_t h(kRef, "MSU");
  // Sv39 with every ASID and PPN bit: 16 ASID bits, 20 PPN bits.
  h.write(0x180, (reg_t(8) << 60) | (reg_t(0xffff) << 44) | 0xfffffffffff);
  EXPECT_EQ(h.read(0x180), (reg_t(8) << 60) | (reg_t(0xffff) << 44) | 0xfffff);
  // Sv48 is not implemented: the whole register stays.
  const reg_t before = h.read(0x180);
  h.arm_flush_probe();
  h.write(0x180, (reg_t(9) << 60) | 0x1234);
  EXPECT_EQ(h.read(0x180), before);
  EXPECT_FALSE(h.flushed());  // the same value again
  h.write(0x180, 0x5);
  EXPECT_EQ(h.read(0x180), 0x5u);
  EXPECT_TRUE(h.flushed());
  // Without address translation every write stores 0.
  h->set_mmu_capability(7);
  h.write(0x180, (reg_t(8) << 60) | 0x77);
  EXPECT_EQ(h.read(0x180), 0u);
}

TEST(TranslationWrites, VsatpAndHgatp) {
  csr_hart_t h(kH, "MSU");
  h.write(0x280, (reg_t(8) << 60) | 7);
  // Sv48 through vsatp's own number: ASID and PPN taken, the mode kept.
  h.write(0x280, (reg_t(9) << 60) | (reg_t(3) << 44) | 0x1234);
  EXPECT_EQ(h.read(0x280), (reg_t(8) << 60) | (reg_t(3) << 44) | 0x1234);
  // PPN width follows hgatp's mode: 20 bits in Bare, 29 in Sv39x4.
  h.write(0x280, 0x3fffffffff);
  EXPECT_EQ(h.read(0x280), 0xfffffu);
  h.write(0x680, reg_t(8) << 60);
  h.write(0x280, 0x3fffffffff);
  EXPECT_EQ(h.read(0x280), 0x1fffffffu);
  // hgatp: 20 PPN bits, bits 1:0 read 0, VMID 14 bits, every write flushes.
  h.arm_flush_probe();
  h.write(0x680, h.read(0x680));
  EXPECT_TRUE(h.flushed());
  h.write(0x680, (reg_t(8) << 60) | (reg_t(0x3fff) << 44) | 0xfffffffffff);
  EXPECT_EQ(h.read(0x680), (reg_t(8) << 60) | (reg_t(0x3fff) << 44) | 0xffffc);
  h.write(0x680, (reg_t(9) << 60) | 0x10);  // Sv48x4 not implemented: mode kept
  EXPECT_EQ(h.read(0x680), (reg_t(8) << 60) | 0x10);
}

TEST(TranslationWrites, VsatpUnderSv57x4KeepsTheWholeField) {
  csr_hart_t h(kH, "MSU");
  h->set_mmu_capability(3);
  h.write(0x680, reg_t(10) << 60);
  ASSERT_EQ(h.read(0x680), reg_t(10) << 60);
  h.write(0x280, 0xfffffffffff);
  EXPECT_EQ(h.read(0x280), 0xfffffffffffu);
}

TEST(TranslationWrites, SatpPairUnderV) {
  csr_hart_t h(kH, "MSU");
  h->enable_log_commits();
  h.mode(1, true);
  h.write(0x180, 0x42);
  EXPECT_EQ(h.st()->vsatp->read(), 0x42u);
  EXPECT_EQ(h.st()->nonvirtual_satp->read(), 0u);
  EXPECT_TRUE(h.logged(0x280));
  EXPECT_FALSE(h.logged(0x180));
}

// -------------------------------------------------- environment configuration

TEST(EnvcfgWrites, ReservedValuesAndFlush) {
  csr_hart_t h("rv64imaczicsr_zifencei_zicbom_smnpm", "MSU");
  EXPECT_EQ(h.read(0x30a), 0x70u);  // CBIE, CBCFE set at reset with Zicbom
  h.write(0x30a, 0x20 | (reg_t(1) << 32));  // CBIE = 2, PMM = 1
  EXPECT_EQ(h.read(0x30a), 0u);
  h.write(0x30a, reg_t(2) << 32);
  EXPECT_EQ(h.read(0x30a), reg_t(2) << 32);
  // A change of the legalised PMM flushes even where PMM is read-only.
  csr_hart_t ref(kRef, "MSU");
  ref.arm_flush_probe();
  ref.write(0x30a, reg_t(2) << 32);
  EXPECT_EQ(ref.read(0x30a), 0u);
  EXPECT_TRUE(ref.flushed());
}

TEST(EnvcfgWrites, HenvcfgFollowsMenvcfg) {
  csr_hart_t h("rv64imachzicsr_zifencei_sstc", "MSU");
  EXPECT_EQ(h.read(0x60a), bit(63));
  h.write(0x30a, 0);
  EXPECT_EQ(h.read(0x60a), 0u);
  h.write(0x60a, 0);  // the stored STCE survives
  h.write(0x30a, bit(63));
  EXPECT_EQ(h.read(0x60a), bit(63));
}

// ----------------------------------------------------------------- counters

TEST(CounterWrites, MinstretCountsTheWritingInstruction) {
  csr_hart_t h(kRef, "MSU");
  h->enable_log_commits();
  h.write(0xb02, 100);
  EXPECT_EQ(*h.logged(0xb02), 100u);
  EXPECT_EQ(h.read(0xb02), 99u);  // the bump after the instruction brings it to 100
  h.st()->minstret->bump(1);
  EXPECT_EQ(h.read(0xb02), 100u);
  // A filter that inhibits M: the register holds w, the log shows w + 1.
  csr_hart_t f("rv64imaczicsr_zifencei_smcntrpmf", "MSU");
  f->enable_log_commits();
  f.write(0x322, bit(62));  // minstretcfg.MINH
  f.st()->minstret->bump(1);  // counted under the old filter
  EXPECT_EQ(f.read(0xb02), 1u);
  f.write(0xb02, 50);
  EXPECT_EQ(f.read(0xb02), 50u);
  EXPECT_EQ(*f.logged(0xb02), 51u);
  f.st()->minstret->bump(1);
  EXPECT_EQ(f.read(0xb02), 50u);
}

TEST(CounterWrites, TimeAndStimecmp) {
  csr_hart_t h("rv64imachzicsr_zifencei_sstc", "MSU");
  h.write(0x14d, 100);
  h.st()->time->sync(99);
  EXPECT_EQ(h.read(0x344) & 0x20, 0u);
  h.st()->time->sync(100);
  EXPECT_EQ(h.read(0x344) & 0x20, 0x20u);
  h.write(0x14d, 200);  // STIP follows at the next sync only
  EXPECT_EQ(h.read(0x344) & 0x20, 0x20u);
  h.st()->time->sync(101);
  EXPECT_EQ(h.read(0x344) & 0x20, 0u);
  // Under V, time reads with htimedelta added and vstimecmp drives VSTIP.
  h.write(0x605, 1000);
  h.write(0x24d, 1050);
  h.st()->time->sync(50);
  EXPECT_EQ(h.read(0x344) & 0x40, 0x40u);
  h.mode(1, true);
  EXPECT_EQ(h.st()->time->read(), 1050u);
  // Without Sstc, sync leaves mip alone.
  csr_hart_t ref(kRef, "MSU");
  ref.st()->time->sync(~reg_t(0));
  EXPECT_EQ(ref.read(0x344), 0u);
}

TEST(CounterWrites, EventsAndOverflow) {
  csr_hart_t ref(kRef, "MSU");
  ref.write(0x323, kAll);
  EXPECT_EQ(ref.read(0x323), 0u);
  csr_hart_t h("rv64imac_zicntr_zicsr_zifencei_zihpm_sscofpmf", "MSU");
  h.write(0x323, kAll);
  EXPECT_EQ(h.read(0x323), 0xf000000000000000u);  // OF, MINH, SINH, UINH
  h.write(0x324, bit(63) | 0x12);
  EXPECT_EQ(h.read(0xda0), 0u);  // mcounteren bits clear
  h.write(0x306, bit(4));
  EXPECT_EQ(h.read(0xda0), bit(4));
}

// ------------------------------------------------- hypervisor and debug

TEST(HypervisorWrites, Hstatus) {
  csr_hart_t h(kH, "MSU");
  h.write(0x600, kAll);
  EXPECT_EQ(h.read(0x600), (reg_t(2) << 32) | 0x7003c0);
  // Without address translation VTVM stays 0.
  csr_hart_t n(kH, "MSU");
  n->set_mmu_capability(7);
  n.write(0x600, kAll);
  EXPECT_EQ(n.read(0x600), (reg_t(2) << 32) | 0x6003c0);
  csr_hart_t s("rv64imachzicsr_zifencei_ssnpm", "MSU");
  s.arm_flush_probe();
  s.write(0x600, reg_t(1) << 48);  // HUPMM 1 is reserved
  EXPECT_EQ(s.read(0x600) >> 48, 0u);
  EXPECT_FALSE(s.flushed());
  s.write(0x600, reg_t(3) << 48);
  EXPECT_EQ(s.read(0x600) >> 48, 3u);
  EXPECT_TRUE(s.flushed());
}

TEST(DebugWrites, Dcsr) {
  csr_hart_t h(kH, "MSU");
  h.st()->debug_mode = true;
  EXPECT_EQ(try_access(h, 0x7b0, false), access_t::ok);
  h.write(0x7b0, kAll);
  EXPECT_EQ(h.read(0x7b0), 0x1003b027u);
  h.st()->dcsr->update_fields(3, 2, 1, true, elp_no_lp_expected);
  EXPECT_EQ(h.read(0x7b0), 0x1003b027u - 0x3 + 0x1 + (3 << 6) + (2 << 24));
  csr_hart_t m(kRef, "M");
  m.write(0x7b0, kAll);
  EXPECT_EQ(m.read(0x7b0), 0x10008007u);  // no S, U or H bits
}

TEST(DebugWrites, DpcKeepsBitOneWithC) {
  csr_hart_t h(kRef, "MSU");
  h.write(0x7b1, 0x1003);
  EXPECT_EQ(h.read(0x7b1), 0x1002u);
}

// ------------------------------------------- floating point and vector

TEST(FpCsrWrites, FcsrWriteFillsFlagsAndRoundingModeMarksFsDirty) {
  csr_hart_t h(kF, "MSU");
  h->enable_log_commits();
  h.write(0x300, 1 << 13);
  h.st()->reg_write_log.clear();
  h.write(0x003, 0xff);
  EXPECT_EQ(h.read(0x002), 0x7u);
  EXPECT_EQ(h.read(0x001), 0x1fu);
  EXPECT_EQ(h.read(0x003), 0xffu);
  EXPECT_EQ(h.read(0x300) & 0x6000, 0x6000u);
  EXPECT_FALSE(h.logged(0x003));
  EXPECT_TRUE(h.logged(0x001));
  EXPECT_TRUE(h.logged(0x002));
  EXPECT_TRUE(h.logged(0x300));
}

TEST(VectorWrites, MasksAndReadOnlyNumbers) {
  csr_hart_t h("rv64imafdcv_zicsr_zifencei", "MSU");
  h.write(0x300, h.read(0x300) | (1 << 9));  // VS Initial
  h.write(0x00f, 0x7);                       // vcsr
  EXPECT_EQ(h.read(0x00a), 3u);
  EXPECT_EQ(h.read(0x009), 1u);
  EXPECT_EQ(h.read(0x300) & 0x600, 0x600u);
  h.write(0x008, kAll);
  EXPECT_EQ(h.read(0x008), 127u);  // VLEN 128
  EXPECT_EQ(try_access(h, 0xc20, true), access_t::illegal);
  h->enable_log_commits();
  std::static_pointer_cast<vector_csr_t>(h.csr(0xc20))->write_raw(9);
  EXPECT_EQ(*h.logged(0xc20), 9u);
  // VS Off: illegal before the privilege check.
  csr_hart_t off("rv64imafdcv_zicsr_zifencei", "MSU");
  EXPECT_EQ(try_access(off, 0x008, false), access_t::illegal);
}

// --------------------------------------------------------- state enables

TEST(StateEnableWrites, LowerLevelsAreMasked) {
  csr_hart_t h("rv64imachzicsr_zifencei_smstateen", "MSU");
  h.write(0x30c, kAll);
  EXPECT_EQ(h.read(0x30c), 0xc000000000000001u);
  h.st()->hstateen[0]->write(bit(63));  // no C bit for the guest
  h.mode(1, true);
  h.write(0x10c, 1);
  EXPECT_EQ(h.st()->sstateen[0]->basic_csr_t::read(), 0u);
  h.mode(1, false);
  h.write(0x10c, 1);
  EXPECT_EQ(h.read(0x10c), 1u);
  h.mode(1, true);
  EXPECT_EQ(h.read(0x10c), 0u);  // hstateen0 hides it
}

// ------------------------------------------------------------- trigger select

TEST(TriggerWrites, TselectStaysBelowTheCount) {
  csr_hart_t h(kRef, "MSU", 2);
  h->enable_log_commits();
  h.write(0x7a0, 1);
  EXPECT_EQ(h.read(0x7a0), 1u);
  h.write(0x7a0, 2);
  EXPECT_EQ(h.read(0x7a0), 1u);
  EXPECT_EQ(*h.logged(0x7a0), 1u);
  // The data registers ask the bank: a type-0 value makes the selected
  // trigger a disabled one (type 15), which the bank accepts.
  h.st()->reg_write_log.clear();
  h.write(0x7a1, 5);
  EXPECT_FALSE(h.st()->reg_write_log.empty());
  EXPECT_EQ(h.read(0x7a1), reg_t(15) << 60);
  csr_hart_t none(kRef, "MSU");
  none.write(0x7a0, 1);
  EXPECT_EQ(none.read(0x7a0), 0u);
}

// ------------------------------------------------------- counter views

TEST(CounterWrites, UserViewsForwardToTheMachineCounter) {
  csr_hart_t h("rv64imac_zicntr_zicsr_zifencei", "MSU");
  h->enable_log_commits();
  h.write(0xc02, 7);  // instret
  EXPECT_FALSE(h.logged(0xc02));
  EXPECT_EQ(*h.logged(0xb02), 7u);
  h.st()->minstret->bump(1);
  EXPECT_EQ(h.read(0xc02), 7u);
  h.st()->time->sync(1234);
  EXPECT_EQ(h.read(0xc01), 1234u);
}

// ---------------------------------------------------------- PMP, no entries

TEST(PmpWrites, NothingChangesWithoutEntries) {
  csr_hart_t h(kRef, "MSU");
  h->enable_log_commits();
  pmpcfg_csr_t cfg(h.hart.get(), 0x3a0);
  pmpaddr_csr_t addr(h.hart.get(), 0x3b0);
  EXPECT_FALSE(cfg.unlogged_write(0x1f));
  EXPECT_FALSE(addr.unlogged_write(0x1ff));
  EXPECT_EQ(cfg.read(), 0u);
  EXPECT_EQ(addr.read(), 0u);
  EXPECT_FALSE(h.st()->mseccfg->unlogged_write(0x7));
  h.write(0x747, 0x7);
  EXPECT_EQ(h.read(0x747), 0u);
  EXPECT_TRUE(h.st()->reg_write_log.empty());
  EXPECT_THROW(addr.verify_permissions(insn_t(0x3b002573), false), trap_illegal_instruction);
}

// ------------------------------------------------- environment, shadow stack

TEST(EnvcfgWrites, SenvcfgSseFollowsTheGoverningRegister) {
  csr_hart_t h("rv64imachzicsr_zifencei_zicfiss_zimop_zcmop", "MSU");
  h.write(0x10a, 0x8);
  EXPECT_EQ(h.read(0x10a), 0u);  // menvcfg.SSE clear: not stored
  h.write(0x30a, 0x8);
  h.write(0x10a, 0x8);
  EXPECT_EQ(h.read(0x10a), 0x8u);
  h.mode(1, true);  // under V, henvcfg governs
  EXPECT_EQ(h.read(0x10a), 0u);
  h.mode(3, false);
  h.write(0x30a, 0);
  EXPECT_EQ(h.read(0x10a), 0u);
  h.write(0x30a, 0x8);
  EXPECT_EQ(h.read(0x10a), 0x8u);  // kept while hidden
}

// ------------------------------------------------------------------ entropy

TEST(Entropy, TwoFreshBytesPerRead) {
  csr_hart_t h("rv64imaczicsr_zifencei_zkr", "MSU");
  char path[] = "/tmp/csrs_entropy_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\x34\x12", 2), 2);
  close(fd);
  h->entropy.path = path;
  EXPECT_EQ(h.read(0x015), 0x80001234u);
  unlink(path);
}

TEST(EntropyDeathTest, ShortReadOrMissingSourceEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char path[] = "/tmp/csrs_entropy_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\x01", 1), 1);
  close(fd);
  const std::string short_file = path;
  EXPECT_DEATH(
      {
        entropy_source e;
        e.path = short_file;
        e.get_two_random_bytes();
      },
      "Could not open randomness source file:");
  EXPECT_DEATH(
      {
        entropy_source e;
        e.path = "/nonexistent/entropy";
        e.get_two_random_bytes();
      },
      "Could not open randomness source file:");
  unlink(path);
}

}  // namespace
