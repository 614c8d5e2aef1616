// Memory-layout and hart-id option text, the merge of regions, the number
// options and the usage text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "riscv/devices.h"
#include "riscv/memlayout.h"

namespace {

using regions_t = std::vector<std::pair<reg_t, reg_t>>;

// Flattens regions to (base, size) pairs so EXPECT_EQ can compare them and print both sides on
// failure.
regions_t as_pairs(const std::vector<mem_cfg_t>& l) {
  regions_t r;
  for (const auto& m : l) r.emplace_back(m.base, m.size);
  return r;
}

TEST(MemLayout, Parses) {
  const struct {
    const char* text;
    regions_t want;
  } cases[] = {
      {"2048", {{0x80000000, 0x80000000}}},
      {"1", {{0x80000000, 0x100000}}},
      {"0x1000:0x2000,0x2000:0x2000", {{0x1000, 0x3000}}},
      {"0x1000:0x1000,0x2000:0x1000", {{0x1000, 0x1000}, {0x2000, 0x1000}}},
      {"0x3000:0x1000,0x1000:0x1000", {{0x1000, 0x1000}, {0x3000, 0x1000}}},
      {"0x1000:0x4000,0x2000:0x1000", {{0x1000, 0x4000}}},
      {"010000:4096", {{0x1000, 0x1000}}},
  };
  // The cases show these rules: a bare number is a size in MiB at 0x80000000, so 1 gives 0x100000
  // bytes. Overlapping regions merge: [0x1000, 0x3000) and [0x2000, 0x4000) become base 0x1000,
  // size 0x3000. Regions that only touch stay apart, the output is sorted by base, and a contained
  // region disappears. A leading 0 reads as octal, so 010000 is 0x1000.
  for (const auto& c : cases) EXPECT_EQ(as_pairs(parse_mem_layout(c.text)), c.want) << c.text;
}

TEST(MemLayout, RealignsToPages) {
  testing::internal::CaptureStderr();
  // The base rounds down to 0x1000 and the end 0x2001 rounds up to 0x3000, so the size grows to
  // 0x2000; the warning prints both ranges with inclusive ends.
  EXPECT_EQ(as_pairs(parse_mem_layout("0x1001:0x1000")), (regions_t{{0x1000, 0x2000}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: the memory at [0x1001, 0x2000] has been realigned\n"
            "to the 4 KiB page size: [0x1000, 0x2FFF]\n");
}

// 4096 MiB at 0x80000000 ends at 0x180000000, one bit past the 32-bit physical limit; 0x1000 is
// the same count in hex. A zero size and a stray ';' also exit with code 1.
TEST(MemLayoutDeathTest, Refusals) {
  EXPECT_EXIT(parse_mem_layout("4096"), testing::ExitedWithCode(1),
              "Unsupported memory region \\{base = 0x80000000, size = 0x100000000\\} specified, which requires 33 "
              "bits of physical address\n    The largest accessible physical address is 0xFFFFFFFF \\(defined by "
              "MAX_PADDR_BITS constant, which is 32\\)");
  EXPECT_EXIT(parse_mem_layout("0x1000"), testing::ExitedWithCode(1), "requires 33 bits");
  EXPECT_EXIT(parse_mem_layout("0"), testing::ExitedWithCode(1),
              "Unsupported memory region \\{base = 0x80000000, size = 0x0\\} specified\n");
  EXPECT_EXIT(parse_mem_layout("0x1000"), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(parse_mem_layout("0x1000;0x1000"), testing::ExitedWithCode(1), "usage: kestin");
  EXPECT_EXIT(parse_mem_layout("0x1000:0x1000;"), testing::ExitedWithCode(1), "usage: kestin");
  // A count of 0x100000000000 MiB, which is 2^64 bytes, throws instead of exiting.
  EXPECT_THROW(parse_mem_layout("0x100000000000"), std::runtime_error);
}

TEST(MemLayout, Merge) {
  EXPECT_TRUE(merge_overlapping_memory_regions({}).empty());
  // Two regions covering all 64 bits end as two regions.
  const std::vector<mem_cfg_t> whole = {mem_cfg_t(0, 0x8000000000000000), mem_cfg_t(0x7ffffffffffff000, 0x8000000000001000)};
  // 0x7ffffffffffff000 + 0x8000000000001000 is 2^64, a span no 64-bit size can hold, so the last
  // page stays a region of its own.
  EXPECT_EQ(as_pairs(merge_overlapping_memory_regions(whole)),
            (regions_t{{0, 0xfffffffffffff000}, {0xfffffffffffff000, 0x1000}}));
  // Regions that only touch, [0x1000, 0x2000) and [0x2000, 0x3000), do not overlap.
  EXPECT_FALSE(check_mem_overlap(mem_cfg_t(0x1000, 0x1000), mem_cfg_t(0x2000, 0x1000)));
  EXPECT_TRUE(check_mem_overlap(mem_cfg_t(0x1000, 0x1001000), mem_cfg_t(0x2000, 0x1000)));
  // Ordering is by base, and at an equal base the smaller size comes first.
  EXPECT_TRUE(sort_mem_region(mem_cfg_t(0x1000, 0x1000), mem_cfg_t(0x1000, 0x2000)));
  EXPECT_FALSE(sort_mem_region(mem_cfg_t(0x2000, 0x1000), mem_cfg_t(0x1000, 0x2000)));
}

TEST(MemLayout, Clz) {
  // clz of 0 is 0 here, not 64; 0x17fffffff has its top bit at 32, leaving 31 zeros above it.
  EXPECT_EQ(clz(0), 0);
  EXPECT_EQ(clz(1), 63);
  EXPECT_EQ(clz(0x17fffffff), 31);
  EXPECT_EQ(clz(~uint64_t(0)), 0);
}

TEST(MemLayout, MakeMems) {
  EXPECT_TRUE(make_mems({}).empty());
  // Memories come back in the order given, not sorted by base, and the caller owns and deletes
  // each one.
  auto mems = make_mems({mem_cfg_t(0x80000000, 0x2000), mem_cfg_t(0x1000, 0x1000)});
  ASSERT_EQ(mems.size(), 2u);
  EXPECT_EQ(mems[0].first, 0x80000000u);
  EXPECT_EQ(mems[0].second->size(), 0x2000u);
  EXPECT_EQ(mems[1].second->size(), 0x1000u);
  for (auto& [b, m] : mems) delete m;
}

TEST(HartIds, Parses) {
  // Results are sorted; of "1,x" only the 1 is kept.
  EXPECT_EQ(parse_hartids("2,0,1"), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(parse_hartids("1,x"), (std::vector<size_t>{1}));
  EXPECT_EQ(parse_hartids("7"), (std::vector<size_t>{7}));
}

TEST(HartIdsDeathTest, Refusals) {
  // Duplicate, empty and negative lists exit with 255, unlike the memory options' 1.
  EXPECT_EXIT(parse_hartids("0,0"), testing::ExitedWithCode(255), "Duplicate hart ID 0\n");
  EXPECT_EXIT(parse_hartids(""), testing::ExitedWithCode(255), "No hart IDs specified\n");
  EXPECT_EXIT(parse_hartids("1,-2"), testing::ExitedWithCode(255), "Negative hart ID -2 is unsupported\n");
}

TEST(Numbers, Accepted) {
  EXPECT_EQ(atoul_safe("123"), 123u);
  EXPECT_EQ(atoul_safe(""), 0u);
  EXPECT_EQ(atoul_nonzero_safe("5"), 5u);
}

TEST(NumbersDeathTest, Refused) {
  // Trailing letters, a sign, a leading blank and a value past 64 bits each exit with the usage
  // text.
  for (const char* t : {"12a", "-1", " 5", "99999999999999999999999"})
    EXPECT_EXIT(atoul_safe(t), testing::ExitedWithCode(1), "usage: kestin") << t;
  EXPECT_EXIT(atoul_nonzero_safe("0"), testing::ExitedWithCode(1), "usage: kestin");
}

TEST(UsageDeathTest, Text) {
  // help exits with the status it is given; ^ and $ pin the start and end of the text.
  EXPECT_EXIT(help(3), testing::ExitedWithCode(3),
              "^Kestin RISC-V ISA Simulator 1.1.1-dev\n\nusage: kestin \\[host options\\] <target program> "
              "\\[target options\\]\nHost Options:\n  -p<n>                 Simulate <n> processors \\[default 1\\]\n");
  EXPECT_EXIT(help(0), testing::ExitedWithCode(0),
              "\n  --isa=<name>          RISC-V ISA string \\[default rv64imafdc_zicntr_zihpm\\]\n");
  EXPECT_EXIT(help(0), testing::ExitedWithCode(0),
              "\n  -m<a:m,b:n,...>       Provide memory regions of size m and n bytes\n"
              "                          at base addresses a and b \\(with 4 KiB alignment\\)\n");
  EXPECT_EXIT(help(0), testing::ExitedWithCode(0),
              "\n  --extlib=<name>       Shared library to load\n"
              "                        This flag can be used multiple times.\n");
  EXPECT_EXIT(help(0), testing::ExitedWithCode(0),
              "\n  --dc=<S>:<W>:<B>        W ways, and B-byte blocks \\(with S and\n");
  EXPECT_EXIT(help(0), testing::ExitedWithCode(0),
              "  --blocksz=<size>      Cache block size \\(B\\) for CMO operations\\(powers of 2\\) \\[default 64\\]\n$");
  EXPECT_EXIT(suggest_help(), testing::ExitedWithCode(1), "^Try 'kestin --help' for more information.\n$");
}

TEST(Files, SizeAndRead) {
  const std::string path = testing::TempDir() + "/bytes-" + std::to_string(getpid()) + ".bin";
  {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite("abcdefgh", 1, 8, f);
    fclose(f);
  }
  EXPECT_TRUE(check_file_exists(path.c_str()));
  EXPECT_FALSE(check_file_exists("/nonexistent/file"));
  EXPECT_EQ(get_file_size(path.c_str()), 8);
  EXPECT_EQ(get_file_size("/nonexistent/file"), -1);
  mem_t mem(0x1000);
  mem.store(0x100, 8, reinterpret_cast<const uint8_t*>("XXXXXXXX"));
  // Reads 8 bytes from file offset 4 into address 0x100; only 4 are left in the file, and the rest
  // of the span ends zero, not the stored X bytes.
  read_file_bytes(path.c_str(), 4, &mem, 0x100, 8);
  char out[9] = {};
  mem.load(0x100, 8, reinterpret_cast<uint8_t*>(out));
  EXPECT_EQ(std::string(out, 8), std::string("efgh\0\0\0\0", 8)) << "a short file leaves the rest zero";
}

}  // namespace
