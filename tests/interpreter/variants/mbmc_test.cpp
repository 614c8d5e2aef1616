// The bitmap-check build's memory bitmap check: the mbmc register's write
// and lock rules, and the check of physical accesses against the bitmap.
#include <string>

#include "csr.h"
#include "csr_ops.h"
#include "intr.h"
#include "memory/mbmc.h"
#include "test_util.h"
#include "variant_fixture.h"

namespace variants {
namespace {

using Mbmc = Variant;

TEST_F(Mbmc, WritesFollowTheLock) {
  // Each row: value written, value expected afterwards; the rows run in
  // order on one register, starting from its reset value 0.
  struct Step {
    uint64_t write, expect;
  } steps[] = {
      {0x3A, 0x0},                                    // reserved bits stay 0
      {0xFC00000000000001ULL, 0xFC00000000000001ULL},  // top bits writable while unlocked
      {0x0000000080100004ULL, 0x0000000080100004ULL},  // base + enable: locks
      {0x0, 0x0000000080100004ULL},                    // locked: enable stays
      {0x1, 0x0000000080100005ULL},                    // bypass still writable
      {0xFFFFFFFFFFFFFFFEULL, 0x0000000080100004ULL},  // only bypass changes
  };
  EXPECT_EQ(csr_array[CSR_MBMC], 0u);
  for (const Step &s : steps) {
    csr_write(CSR_MBMC, s.write);
    EXPECT_EQ(csr_array[CSR_MBMC], s.expect) << std::hex << "after writing 0x" << s.write;
  }
  // A new initialisation unlocks it.
  cosim_init();
  EXPECT_EQ(csr_array[CSR_MBMC], 0u);
}

class MbmcCheck : public Variant {
 protected:
  static constexpr uint64_t kBase = kRamBase + 0x100000;
  void SetUp() override {
    Variant::SetUp();
    pt_level = 0;
    cpu.mode = MODE_M;
    csr_write(CSR_MBMC, kBase | MBMC_ENABLE);
  }
  // Marks 4 KiB page number `page` in the bitmap (model of the layout).
  static void mark(uint64_t page) { *guest_to_host(kBase + page / 8) |= 1u << (page & 7); }
};

TEST_F(MbmcCheck, MarkedPageFaultsByAccessType) {
  const uint64_t pa = 0x80200000;  // page 0x80200: bit 0 of kBase + 0x10040
  ASSERT_EQ(kBase + 0x80200 / 8, 0x80110040u);
  mark(0x80200);
  // Read inside RAM beyond the small test RAM is not needed: the check
  // runs before the range test, so use an address mapped by RAM instead.
  struct Case {
    const char *name;
    int type;
    int cause;
    bool log_line;
  } cases[] = {
      {"load", MEM_TYPE_READ, EX_LAF, true},
      {"fetch", MEM_TYPE_IFETCH, EX_IAF, true},
      {"read of a store", MEM_TYPE_WRITE_READ, EX_SAF, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int cause = -1;
    std::string out = capture_stdout([&] {
      cause = raised_by([&] { paddr_read(pa, 8, c.type, MEM_TYPE_READ, 3, pa); });
    });
    EXPECT_EQ(cause, c.cause);
    EXPECT_EQ(cpu.trapInfo.tval, pa);
    EXPECT_EQ(out.find("isa mbmc check failed") != std::string::npos, c.log_line) << out;
  }
  int cause = -1;
  std::string out = capture_stdout([&] { cause = raised_by([&] { paddr_write(pa, 8, 1, 3, pa); }); });
  EXPECT_EQ(cause, EX_SAF);
  EXPECT_EQ(out.find("mbmc"), std::string::npos);

  // The neighbouring pages are not marked.
  for (uint64_t a : {pa - 8, pa + 0x1000})
    EXPECT_EQ(raised_by([&] { paddr_read(a, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, a); }), 0);
}

TEST_F(MbmcCheck, GranuleFollowsTheLastLeafLevel) {
  // With a 2 MiB leaf every access checks the first 4 KiB page of its
  // 2 MiB region: page 0x80200 covers 0x80200000 to 0x803fffff.
  mark(0x80200);
  const uint64_t in_region = 0x802ff000, next_region = 0x80000000;
  EXPECT_EQ(raised_by([&] { paddr_read(in_region, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, 0); }), 0);
  pt_level = 1;
  EXPECT_EQ(raised_by([&] { paddr_read(in_region, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, 0); }),
            EX_LAF);
  EXPECT_EQ(raised_by([&] { paddr_read(next_region, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, 0); }),
            0);
}

TEST_F(MbmcCheck, BypassAndLockedEnable) {
  mark(0x80000);
  const uint64_t pa = kRamBase;
  EXPECT_EQ(raised_by([&] { paddr_read(pa, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, pa); }), EX_LAF);
  csr_write(CSR_MBMC, kBase | MBMC_ENABLE | MBMC_BYPASS);
  EXPECT_EQ(raised_by([&] { paddr_read(pa, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, pa); }), 0);
  csr_write(CSR_MBMC, 0);  // clears bypass only; enable is locked
  EXPECT_EQ(raised_by([&] { paddr_read(pa, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, pa); }), EX_LAF);
}

TEST_F(MbmcCheck, BitmapOutsideRamReadsAsUnmarked) {
  // Bases that put the bitmap byte beyond guest RAM or in device space:
  // the check passes and nothing outside RAM is read.
  for (uint64_t base : {uint64_t(kRamBase + kRamSize), uint64_t(0x03FFFFFFFFFFFFC0ULL), uint64_t(0x40)}) {
    SCOPED_TRACE(base);
    cosim_init();
    csr_write(CSR_MBMC, base | MBMC_ENABLE);
    EXPECT_EQ(bitmap_read((base & MBMC_BASE_MASK) + 0x80000000 / 8 / 0x1000), 0);
    EXPECT_EQ(raised_by([] { paddr_read(kRamBase, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, 0); }), 0);
    EXPECT_EQ(raised_by([] { paddr_write(kRamBase, 8, 1, 3, 0); }), 0);
  }
}

TEST_F(MbmcCheck, RegisterDumpShowsMbmc) {
  std::string out = capture_stdout([] { cosim_display(); });
  size_t hv = out.find("hviprio2"), line = out.find("      mbmc: 0x0000000080100004"),
         pmp = out.find("PMP CSRs");
  ASSERT_NE(line, std::string::npos) << out;
  EXPECT_LT(hv, line);
  EXPECT_LT(line, pmp);
}

}  // namespace
}  // namespace variants
