// Golden memory: the start-up copy, masked writes, reads, the page walk and
// the atomic-operation helper.
#include "cosim/goldenmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "common/common.h"
#include "common/ram.h"
#include "support/child.h"

namespace {

// Both simMemory and golden memory are 1 MiB here; pmem_size is expected to match.
constexpr uint64_t kSize = 1ULL << 20;

class GoldenMemTest : public testing::Test {
 protected:
  // Builds simMemory from the image before init_goldenmem, which starts golden memory as a copy of
  // it. Image bytes are i % 251 + 1 and never zero, so the zeroed bytes beyond 1000 stand out.
  // lr_valid is cleared so no reservation from another test survives.
  void SetUp() override {
    sim_verbose = true;
    // A small raw image with a recognisable head.
    path = std::string(testing::TempDir()) + "goldenmem_test_" + std::to_string(getpid()) + ".bin";
    image.resize(1000);
    for (size_t i = 0; i < image.size(); i++) image[i] = static_cast<uint8_t>(i % 251 + 1);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 1000);
    testing::internal::CaptureStdout();
    simMemory = new MmapMemory(path.c_str(), kSize);
    init_goldenmem();
    testing::internal::GetCapturedStdout();
    lr_valid = false;
  }
  void TearDown() override {
    // Golden memory is released before the simMemory it was built from is deleted.
    goldenmem_finish();
    delete simMemory;
    simMemory = nullptr;
  }
  // Turns a physical address into simMemory's word index, counting from kRamBase.
  uint64_t ram_word(uint64_t addr) { return *simMemory->at((addr - kRamBase) / 8); }
  void set_ram_word(uint64_t addr, uint64_t v) { *simMemory->at((addr - kRamBase) / 8) = v; }

  std::string path;
  std::vector<uint8_t> image;
};

TEST_F(GoldenMemTest, StartsAsACopyOfTheImageWithClearFlags) {
  EXPECT_EQ(pmem_size, kSize);
  EXPECT_EQ(ref_golden_mem, pmem);
  EXPECT_EQ(memcmp(pmem, image.data(), image.size()), 0);
  EXPECT_TRUE(std::all_of(pmem + image.size(), pmem + 8192, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(pmem_flag, pmem_flag + 8192, [](uint8_t b) { return b == 0; }));
  uint64_t v = 0, flag = 7;
  // flag starts at 7 so the check below sees the read overwrite it with the cleared flags.
  read_goldenmem(kRamBase, &v, 8, &flag);
  uint64_t expected;
  memcpy(&expected, image.data(), 8);
  EXPECT_EQ(v, expected);
  EXPECT_EQ(flag, 0u);
}

TEST_F(GoldenMemTest, MaskedWriteTouchesOnlyMaskedBytes) {
  const uint8_t data[3] = {0xAA, 0xBB, 0xCC};
  // Byte 1 lies outside golden memory; its mask bit is clear, so it is
  // neither tested nor written.
  const uint64_t end = kRamBase + kSize;
  // Only bit 0 of the mask is set, so only the last byte of golden memory is written. The final
  // argument 1 sets its pmem_flag byte.
  update_goldenmem(end - 1, data, 0b01, 2, 1);
  EXPECT_EQ(pmem[kSize - 1], 0xAA);
  EXPECT_EQ(pmem_flag[kSize - 1], 1);

  // Mask 0b101 writes 0xAA at offset 16 and 0xCC at 18, and leaves 17 alone.
  update_goldenmem(kRamBase + 16, data, 0b101, 3, 1);
  uint64_t v = 0, flag = 0;
  read_goldenmem(kRamBase + 16, &v, 4, &flag);
  // Byte 1 (offset 17) keeps the image's value.
  EXPECT_EQ(v, static_cast<uint64_t>(image[19]) << 24 | 0xCCu << 16 |
                   static_cast<uint64_t>(image[17]) << 8 | 0xAA);
  // Flag bytes are gathered like the data: the flags at offsets 16 and 18 land at bits 0 and 16,
  // giving 0x00010001.
  EXPECT_EQ(flag, 0x00010001u);
}

TEST_F(GoldenMemTest, WriteOutsideStops) {
  const uint8_t data[1] = {1};
  // One byte past the end stops the process with a red error, so the call runs in a child.
  ChildResult r = run_in_child([&] { update_goldenmem(kRamBase + kSize, data, 1, 1, 0); });
  EXPECT_TRUE(r.exited);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("\33[1;31mwrite not in pmem!\33[0m\n"), std::string::npos);
}

TEST_F(GoldenMemTest, ReadsOutsideAnswerZero) {
  // Addresses one past the end, one word below the base, and 0: each answers 0 for both value and
  // flag, with a hint line.
  for (uint64_t addr : {kRamBase + kSize, kRamBase - 8, uint64_t{0}}) {
    uint64_t v = 99, flag = 99;
    testing::internal::CaptureStdout();
    read_goldenmem(addr, &v, 3, &flag);  // the length is not examined outside
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(flag, 0u);
    EXPECT_NE(out.find("[Hint] read not in pmem, maybe in speculative state!"), std::string::npos);
  }
  // Inside golden memory the length is examined, and a length of 3 makes the child end with a
  // non-zero status.
  ChildResult r = run_in_child([] {
    uint64_t v;
    read_goldenmem(kRamBase, &v, 3, nullptr);
  });
  EXPECT_NE(r.status, 0);
}

// Writes one page-table entry into golden memory.
void put_pte(uint64_t table_ppn, uint64_t index, uint64_t pte) {
  // A table's PPN shifted by 12 gives its byte address, and entries are 8 bytes each. Mask 0xFF
  // writes all 8 bytes.
  update_goldenmem((table_ppn << 12) + 8 * index, &pte, 0xFF, 8, 0);
}

TEST_F(GoldenMemTest, PageWalk) {
  // The three tables sit in the pages right after kRamBase, so they lie inside golden memory.
  const uint64_t root = (kRamBase >> 12) + 1, mid = root + 1, leaf_table = root + 2;
  // PTE bits 0-3: valid, readable, writable, executable.
  const uint64_t V = 1, R = 2, W = 4, X = 8;
  // vpn chosen so that each level's index differs: bits 0-8 = 3, 9-17 = 5, 18-26 = 7.
  const uint64_t vpn = 3 | 5 << 9 | 7 << 18;
  struct Case {
    const char* what;
    std::function<void()> setup;
    uint8_t answer;
    uint8_t level;
    uint64_t pte;
  } cases[] = {
      {"root leaf", [&] { put_pte(root, 3, 0x1234ULL << 10 | R | V); }, 0, 0, 0x1234ULL << 10 | R | V},
      {"invalid root", [&] { put_pte(root, 3, R); }, 1, 0, R},
      {"W alone is not a leaf",
       [&] {
         put_pte(root, 3, mid << 10 | W | V);
         put_pte(mid, 5, 0x55ULL << 10 | X | V);
       },
       0, 1, 0x55ULL << 10 | X | V},
      {"three levels without a leaf",
       [&] {
         put_pte(root, 3, mid << 10 | V);
         put_pte(mid, 5, leaf_table << 10 | V);
         put_pte(leaf_table, 7, root << 10 | V);
       },
       1, 3, root << 10 | V},
      {"table outside golden memory", [&] { put_pte(root, 3, 0x10ULL << 10 | V); }, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    // Sentinels, so the checks show that pte_helper wrote both outputs.
    uint64_t pte = ~0ULL;
    uint8_t level = 99;
    testing::internal::CaptureStdout();
    EXPECT_EQ(pte_helper(root, vpn, &pte, &level), c.answer);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(pte, c.pte);
  }
}

// ---- atomic operations ---------------------------------------------------------------

TEST_F(GoldenMemTest, AtomicOperationsAtEachWidth) {
  const uint64_t a = kRamBase + 0x100;
  // orig is negative as a signed 64-bit value, its low half 0x80000001 is negative as int32, and
  // its high half is -1, so signed and unsigned min and max pick differently.
  const uint64_t orig = 0xFFFFFFFF80000001ULL;
  struct Case {
    uint8_t cmd;
    uint8_t mask;
    uint64_t wdata;
    uint64_t result;
    uint64_t memory;
  };
  const uint32_t lo = 0x80000001u, hi = 0xFFFFFFFFu;
  // merge_lo keeps orig's high half with a new low half, and merge_hi keeps the low half with a
  // new high one.
  const auto merge_lo = [&](uint32_t v) { return (orig & 0xFFFFFFFF00000000ULL) | v; };
  const auto merge_hi = [&](uint32_t v) { return static_cast<uint64_t>(v) << 32 | lo; };
  const auto smin32 = [](uint32_t x, uint32_t y) {
    return static_cast<uint32_t>(std::min(static_cast<int32_t>(x), static_cast<int32_t>(y)));
  };
  const auto smax32 = [](uint32_t x, uint32_t y) {
    return static_cast<uint32_t>(std::max(static_cast<int32_t>(x), static_cast<int32_t>(y)));
  };
  const uint64_t w64 = 0x0000000100000002ULL;
  // The helper answers the old value of the selected half, left in place. Low-half ADD uses only
  // 0x23456789 of the data: 0x80000001 + 0x23456789 = 0xA345678A. High-half ADD wraps within 32
  // bits: 0xFFFFFFFF + 5 = 4, with no carry into the rest of the word.
  const Case cases[] = {
      // 64-bit
      {AMO_SWAP, 0xFF, w64, orig, w64},
      {AMO_ADD, 0xFF, w64, orig, orig + w64},
      {AMO_XOR, 0xFF, w64, orig, orig ^ w64},
      {AMO_OR, 0xFF, w64, orig, orig | w64},
      {AMO_AND, 0xFF, w64, orig, orig & w64},
      {AMO_MIN, 0xFF, w64, orig, static_cast<uint64_t>(std::min<int64_t>(orig, w64))},
      {AMO_MAX, 0xFF, w64, orig, static_cast<uint64_t>(std::max<int64_t>(orig, w64))},
      {AMO_MINU, 0xFF, w64, orig, std::min(orig, w64)},
      {AMO_MAXU, 0xFF, w64, orig, std::max(orig, w64)},
      // low half: only the low 32 bits take part
      {AMO_ADD, 0x0F, 0x123456789ULL, lo, merge_lo(lo + 0x23456789u)},
      {AMO_MIN, 0x0F, 2, lo, merge_lo(smin32(lo, 2))},
      {AMO_MAX, 0x0F, 2, lo, merge_lo(smax32(lo, 2))},
      {AMO_MINU, 0x0F, 2, lo, merge_lo(std::min(lo, 2u))},
      {AMO_MAXU, 0x0F, 2, lo, merge_lo(std::max(lo, 2u))},
      // high half: operands from bits 32-63, result in the high half
      {AMO_ADD, 0xF0, 0x0000000500000000ULL, static_cast<uint64_t>(hi) << 32, merge_hi(hi + 5u)},
      {AMO_MIN, 0xF0, 0x0000000500000000ULL, static_cast<uint64_t>(hi) << 32, merge_hi(smin32(hi, 5))},
      {AMO_MAXU, 0xF0, 0x0000000500000000ULL, static_cast<uint64_t>(hi) << 32, merge_hi(std::max(hi, 5u))},
      {AMO_SWAP, 0xF0, 0x0000000700000000ULL, static_cast<uint64_t>(hi) << 32, merge_hi(7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cmd " << int(c.cmd) << " mask 0x" << std::hex << int(c.mask));
    // Every case starts from the same word because the helper writes its result into simMemory.
    set_ram_word(a, orig);
    EXPECT_EQ(amo_helper(c.cmd, a, c.wdata, c.mask), c.result);
    EXPECT_EQ(ram_word(a), c.memory);
  }
}

TEST_F(GoldenMemTest, UpperHalfAddressedDirectly) {
  const uint64_t a = kRamBase + 0x200;
  set_ram_word(a, 0x0000000A00000003ULL);
  testing::internal::CaptureStdout();
  // An address 4 bytes into the word with mask 0xF0 works on the containing word. It answers the
  // old high half in place and adds 1 to it: 0xA becomes 0xB.
  EXPECT_EQ(amo_helper(AMO_ADD, a + 4, 0x0000000100000000ULL, 0xF0), 0x0000000A00000000ULL);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no alignment warning
  EXPECT_EQ(ram_word(a), 0x0000000B00000003ULL);
}

TEST_F(GoldenMemTest, StoreConditionalNeedsTheReservation) {
  const uint64_t a = kRamBase + 0x300;
  set_ram_word(a, 0x11);
  // LR answers the word and takes the reservation. The first SC succeeds (0) and writes, which
  // uses up the reservation, so the second fails (1) and writes nothing.
  EXPECT_EQ(amo_helper(AMO_LR, a, 0, 0xFF), 0x11u);
  EXPECT_EQ(amo_helper(AMO_SC, a, 0x22, 0xFF), 0u);
  EXPECT_EQ(ram_word(a), 0x22u);
  EXPECT_EQ(amo_helper(AMO_SC, a, 0x33, 0xFF), 1u);
  EXPECT_EQ(ram_word(a), 0x22u);
  // A reservation elsewhere does not count.
  amo_helper(AMO_LR, a + 8, 0, 0xFF);
  EXPECT_EQ(amo_helper(AMO_SC, a, 0x44, 0xFF), 1u);
  EXPECT_EQ(ram_word(a), 0x22u);
}

TEST_F(GoldenMemTest, UnknownCommandOrMaskLeavesMemoryUnchanged) {
  const uint64_t a = kRamBase + 0x400;
  struct Case {
    uint8_t cmd, mask;
    const char* message;
  } cases[] = {
      {5, 0xFF, "unknown atomic op 5!!\n"},
      {0, 0x0F, "unknown atomic op 0!!\n"},
      {AMO_ADD, 0x3C, "warning: amo data mask 3c not aligned to 32-bit\n"},
      {AMO_SWAP, 0x01, "warning: amo data mask 1 not aligned to 32-bit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    set_ram_word(a, 0x0123456789ABCDEFULL);
    testing::internal::CaptureStdout();
    amo_helper(c.cmd, a, ~0ULL, c.mask);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(ram_word(a), 0x0123456789ABCDEFULL);
  }
}

// The loaded image is held once: golden memory shares its pages until
// either side writes one, and then each keeps its own.
TEST(GoldenMemShare, HoldsTheImageOnceUntilWritten) {
  // A 64 MiB image inside a 256 MiB memory, large enough for a second copy to show in the resident
  // size.
  constexpr uint64_t kImage = 64ULL << 20;
  const std::string path =
      std::string(testing::TempDir()) + "goldenmem_share_" + std::to_string(getpid()) + ".bin";
  {
    std::vector<uint8_t> bytes(kImage);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i * 13 % 251 + 1);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(kImage));
  }
  ChildResult r = run_in_child([&] {
    struct rusage ru;
    // ru_maxrss is the peak resident size in KiB on Linux, so the difference divided by 1024 gives
    // MiB. 96 MiB lies between one copy (64) and two (128).
    getrusage(RUSAGE_SELF, &ru);
    const long before = ru.ru_maxrss;
    simMemory = new MmapMemory(path.c_str(), 4 * kImage);
    init_goldenmem();
    getrusage(RUSAGE_SELF, &ru);
    const long grown_mib = (ru.ru_maxrss - before) / 1024;
    printf("grown %ld MiB\n", grown_mib);
    // Two copies would be 128 MiB.
    if (grown_mib >= 96) _exit(3);
    const auto* ram = static_cast<const uint8_t*>(simMemory->as_ptr());
    // A stride of 4093 samples bytes across many pages. Both sides must show the image's non-zero
    // pattern.
    for (uint64_t i = 0; i < kImage; i += 4093)
      if (pmem[i] != static_cast<uint8_t>(i * 13 % 251 + 1) || ram[i] != pmem[i]) _exit(4);
    // A write on either side stays on that side.
    const uint64_t word = 0x1122334455667788;
    // Writes golden memory at 0x2000 and only the RAM image at 0x3000. Each write must stay on its
    // own side; exit codes 3 to 6 tell which check failed.
    update_goldenmem(kRamBase + 0x2000, &word, 0xff, 8, 1);
    pmem_write(kRamBase + 0x3000, word);
    uint64_t golden = 0, image = 0, flag = 0;
    read_goldenmem(kRamBase + 0x2000, &golden, 8, &flag);
    memcpy(&image, ram + 0x2000, 8);
    if (golden != word || image == word) _exit(5);
    read_goldenmem(kRamBase + 0x3000, &golden, 8, nullptr);
    memcpy(&image, ram + 0x3000, 8);
    if (image != word || golden == word) _exit(6);
    goldenmem_finish();
    delete simMemory;
    simMemory = nullptr;
    _exit(0);
  });
  // The image file is removed only after the child has finished with it.
  unlink(path.c_str());
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
