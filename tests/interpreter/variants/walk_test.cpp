// Page-table walks of the builds without golden memory: entries are read
// from guest RAM through the physical path. Fast build: entry addresses in
// device space or outside RAM fault by access type, and a guided hardware
// error hits the walk's first entry read. Bitmap-check build: the leaf
// level of the last walk sets the bitmap granule.
#include <cstring>

#include "csr.h"
#include "isa/riscv64/instr/decode.h"
#include "csr_ops.h"
#include "memory/mbmc.h"
#include "memory/vaddr.h"
#include "mmu.h"
#include "variant_fixture.h"

void exec_cbo_zero_mmu(Decode *s);

namespace variants {
namespace {

constexpr uint64_t V = 1, R = 2, W = 4, X = 8, A = 64, D = 128;
constexpr uint64_t kRoot = kRamBase + 0x10000, kL1 = kRamBase + 0x11000,
                   kL0 = kRamBase + 0x12000;
constexpr uint64_t kSv39 = 8ULL << 60;

uint64_t pte(uint64_t pa, uint64_t flags) { return ((pa >> 12) << 10) | flags; }

class Walk : public Variant {
 protected:
  void SetUp() override {
    Variant::SetUp();
    // PMP entry 0: everything readable, writable and executable, for the
    // builds that check PMP.
    csr_array[CSR_PMPADDR0] = (1ULL << 54) - 1;
    csr_array[CSR_PMPCFG0] = (3 << 3) | 7;
    cpu.mode = MODE_S;
    cpu.v = 0;
  }
  void satp_root(uint64_t root) {
    csr_array[CSR_SATP] = kSv39 | (root >> 12);
    update_mmu_state();
  }
  // va 0x40201000 -> 4 KiB page at pa; va 0x40400000 -> 2 MiB page at
  // 0x80200000. Root index 1, level-1 indexes 1 and 2, level-0 index 1.
  void build_tables(uint64_t pa) {
    set_ram64(kRoot + 8 * 1, pte(kL1, V));
    set_ram64(kL1 + 8 * 1, pte(kL0, V));
    set_ram64(kL0 + 8 * 1, pte(pa, V | R | W | X | A | D));
    set_ram64(kL1 + 8 * 2, pte(0x80200000, V | R | W | X | A | D));
    satp_root(kRoot);
  }
  int translate(uint64_t va, int type, uint64_t *pa = nullptr) {
    uint64_t got = 0;
    int cause = raised_by([&] { got = isa_mmu_translate(va, 8, type); });
    if (pa) *pa = got;
    return cause;
  }
};

TEST_F(Walk, EntriesComeFromGuestRam) {
  build_tables(kRamBase + 0x30000);
  uint64_t pa = 0;
  ASSERT_EQ(translate(0x40201000, MEM_TYPE_READ, &pa), 0);
  EXPECT_EQ(pa, kRamBase + 0x30000);
  ASSERT_EQ(translate(0x40400000 + 0x12345, MEM_TYPE_WRITE, &pa), 0);
  EXPECT_EQ(pa & ~0xfffULL, 0x80212000u);
  // A translated fetch reads guest RAM too (there is no golden copy).
  host_write(guest_to_host(kRamBase + 0x30010), 4, 0x00a50513);
  uint64_t insn = 0;
  ASSERT_EQ(raised_by([&] { insn = vaddr_ifetch(0x40201010, 4); }), 0);
  EXPECT_EQ(insn, 0x00a50513u);
}

#ifdef CONFIG_STRICT_REF
TEST_F(Walk, RootOutsideRamOrInDeviceSpaceFaultsByAccessType) {
  const uint64_t va = 0x40201000;
  struct Case {
    uint64_t root;
    int type, cause;
  } cases[] = {
      {kRamBase + kRamSize, MEM_TYPE_READ, EX_LAF},
      {kRamBase + kRamSize, MEM_TYPE_WRITE, EX_SAF},
      {kRamBase + kRamSize, MEM_TYPE_IFETCH, EX_IAF},
      {kClint, MEM_TYPE_READ, EX_LAF},
      {0x10000000, MEM_TYPE_IFETCH, EX_IAF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.root);
    satp_root(c.root);
    cpu.trapInfo.tval = 0;
    EXPECT_EQ(translate(va, c.type), c.cause);
    EXPECT_EQ(cpu.trapInfo.tval, va);
  }
}

TEST_F(Walk, CacheBlockZeroOnNonDefaultMemoryTypeFaults) {
  const uint64_t page = kRamBase + 0x30000, va = 0x40201040;
  build_tables(page);
  csr_array[CSR_MENVCFG] |= (1ULL << 62) | (1ULL << 7);  // PBMTE, CBZE
  uint64_t rs1 = va;
  Decode s{};
  s.src1.preg = &rs1;
  struct Case {
    uint64_t pbmt;
    int cause;
  } cases[] = {{1, EX_SAF}, {2, EX_SAF}, {0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pbmt);
    set_ram64(kL0 + 8 * 1, pte(page, V | R | W | X | A | D) | (c.pbmt << 61));
    set_ram64(page + 0x40, ~0ULL);
    cpu.trapInfo.tval = 0;
    EXPECT_EQ(raised_by([&] { exec_cbo_zero_mmu(&s); }), c.cause);
    if (c.cause) {
      EXPECT_EQ(cpu.trapInfo.tval, va);
      EXPECT_EQ(host_read(guest_to_host(page + 0x40), 8), ~0ULL);
    } else {
      EXPECT_EQ(host_read(guest_to_host(page + 0x40), 8), 0u);
    }
  }
}

TEST_F(Walk, GuidedHardwareErrorHitsTheFirstEntryRead) {
  build_tables(kRamBase + 0x30000);
  const uint64_t va = 0x40201000;
  csr_array[CSR_MEDELEG] = 1ULL << EX_HWE;
  cpu.guided_exec = true;
  cpu.execution_guide.force_raise_exception = true;
  cpu.execution_guide.exception_num = EX_HWE;
  cpu.execution_guide.stval = va;
  cpu.execution_guide.mtval = 0;
  EXPECT_EQ(translate(va, MEM_TYPE_READ), EX_HWE);
  EXPECT_EQ(cpu.trapInfo.tval, va);
  EXPECT_EQ(translate(0x40400000, MEM_TYPE_READ), 0);
}

TEST_F(Walk, HardwareErrorKeepsItsTrapValue) {
  // Taken in S (delegated) and in M: the trap value lands in stval or
  // mtval; the second trap value and the trap instruction are cleared.
  struct Case {
    uint64_t mode, medeleg;
    int tval_csr, tval2_csr, tinst_csr;
  } cases[] = {
      {MODE_S, 1ULL << EX_HWE, CSR_STVAL, CSR_HTVAL, CSR_HTINST},
      {MODE_M, 0, CSR_MTVAL, CSR_MTVAL2, CSR_MTINST},
  };
  for (const Case &c : cases) {
    cpu.mode = c.mode;
    cpu.v = 0;
    csr_array[CSR_MEDELEG] = c.medeleg;
    csr_array[c.tval2_csr] = csr_array[c.tinst_csr] = 0x55;
    cpu.trapInfo = trap_info_t{0x80001230, 0x77, 0x88};
    raise_intr(EX_HWE, 0x80000000);
    EXPECT_EQ(csr_array[c.tval_csr], 0x80001230u);
    EXPECT_EQ(csr_array[c.tval2_csr], 0u);
    EXPECT_EQ(csr_array[c.tinst_csr], 0u);
  }
}

TEST_F(Walk, MprvCountsOnlyBelowMachineModeForPointerMasking) {
  // U mode's masking (senvcfg.PMM = PMLEN 7) against M mode's (none).
  csr_array[CSR_SENVCFG] = 2ULL << 32;
  csr_array[CSR_MSECCFG] = 0;
  csr_array[CSR_MSTATUS] |= 1ULL << 17;  // MPRV, MPP = U
  csr_array[CSR_MSTATUS] &= ~(3ULL << 11);
  const uint64_t va = 0xfe00000080001000ULL;
  cpu.mode = MODE_M;
  EXPECT_EQ(get_effective_address(va, MEM_TYPE_READ), va);
  csr_array[CSR_MSECCFG] = 2ULL << 32;  // M mode's own PMLEN 7
  EXPECT_EQ(get_effective_address(va, MEM_TYPE_READ), 0x80001000u);
}
#endif

#ifdef CONFIG_RV_MBMC
TEST_F(Walk, LeafLevelSetsTheBitmapGranule) {
  build_tables(kRamBase + 0x30000);
  pt_level = 3;
  ASSERT_EQ(translate(0x40201000, MEM_TYPE_READ), 0);
  EXPECT_EQ(pt_level, 0u);
  ASSERT_EQ(translate(0x40400000, MEM_TYPE_READ), 0);
  EXPECT_EQ(pt_level, 1u);
  // A walk that faults on its leaf leaves the level as it was.
  set_ram64(kL1 + 8 * 3, pte(0x80400000, V | W));  // reserved W without R
  EXPECT_EQ(translate(0x40600000, MEM_TYPE_READ), EX_LPF);
  EXPECT_EQ(pt_level, 1u);
}

TEST_F(Walk, EntryInDeviceSpaceFaultsWithoutReadingIt) {
  satp_root(kClint);
  EXPECT_EQ(translate(0x40201000, MEM_TYPE_WRITE), EX_SAF);
  EXPECT_EQ(cpu.trapInfo.tval, 0x40201000u);
}
#endif

}  // namespace
}  // namespace variants
