// The configuration record's defaults and the memory-region rules.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "riscv/cfg.h"

namespace {

// The cases expect a region to be non-empty, with base and size both 4 KiB aligned and base + size
// - 1 not wrapping past 2^64 - 1; 0x1000 plus 0xfffffffffffff000 ends exactly at the last address,
// while 0x2000 plus the same size wraps.
TEST(MemCfg, SupportedRegions) {
  struct {
    reg_t base, size;
    bool supported;
  } cases[] = {
      {0x80000000, 0x1000, true},
      {0x80000000, 0x80000000, true},
      {0, 0x1000, true},
      {0xfffffffffffff000, 0x1000, true},   // ends at the last address
      {0, 0xfffffffffffff000, true},
      {0x1000, 0xfffffffffffff000, true},   // 0x1000 + size - 1 is the last address
      {0x80000000, 0, false},               // empty
      {0x80000800, 0x1000, false},          // base not page-aligned
      {0x80000000, 0x1800, false},          // size not page-aligned
      {0x80000001, 0x1000, false},
      {0xfffffffffffff000, 0x2000, false},  // wraps past the top
      {0x2000, 0xfffffffffffff000, false},
  };
  for (const auto& c : cases) {
    // A failure then shows the base and size pair in hex.
    SCOPED_TRACE(testing::Message() << std::hex << c.base << " + " << c.size);
    EXPECT_EQ(mem_cfg_t::check_if_supported(c.base, c.size), c.supported);
  }
}

TEST(MemCfg, KeepsBaseAndSize) {
  mem_cfg_t m(0x40000000, 0x2000);
  EXPECT_EQ(m.base, 0x40000000u);
  EXPECT_EQ(m.size, 0x2000u);
}

// An unsupported region is a broken precondition, in every build.
TEST(MemCfgDeathTest, UnsupportedRegionStops) {
  // The threadsafe style runs each death check in a freshly started process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Parentheses and the period are escaped for the regular expression, and the trailing newline
  // with $ requires the assertion text to be the last thing written to standard error.
  const char* line =
      "mem_cfg_t::mem_cfg_t\\(reg_t, reg_t\\): Assertion "
      "`mem_cfg_t::check_if_supported\\(base, size\\)' failed\\.\n$";
  EXPECT_EXIT(mem_cfg_t(0x80000800, 0x1000), testing::KilledBySignal(SIGABRT), line);
  EXPECT_EXIT(mem_cfg_t(0x80000000, 0), testing::KilledBySignal(SIGABRT), line);
  EXPECT_EXIT(mem_cfg_t(0xfffffffffffff000, 0x2000), testing::KilledBySignal(SIGABRT), line);
}

TEST(Cfg, Defaults) {
  cfg_t cfg;
  EXPECT_EQ(cfg.initrd_range.first, 0u);
  EXPECT_EQ(cfg.initrd_range.second, 0u);
  EXPECT_EQ(cfg.bootargs, nullptr);
  EXPECT_STREQ(cfg.isa, "rv64imafdc_zicntr_zihpm");
  EXPECT_STREQ(cfg.priv, "MSU");
  EXPECT_FALSE(cfg.misaligned);
  EXPECT_EQ(cfg.endianness, endianness_little);
  EXPECT_EQ(cfg.pmpregions, 16u);
  EXPECT_EQ(cfg.pmpgranularity, 4u);
  ASSERT_EQ(cfg.mem_layout.size(), 1u);
  EXPECT_EQ(cfg.mem_layout[0].base, 0x80000000u);
  EXPECT_EQ(cfg.mem_layout[0].size, 0x80000000u);
  EXPECT_FALSE(cfg.entry_pc.has_value());
  EXPECT_EQ(cfg.hartids, std::vector<uint64_t>{0});
  EXPECT_FALSE(cfg.hartids_given);
  EXPECT_FALSE(cfg.real_time_clint);
  EXPECT_EQ(cfg.num_triggers, 4u);
  EXPECT_FALSE(cfg.always_update_vtype);
}

}  // namespace
