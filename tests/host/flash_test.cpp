// Flash image: the built-in program, image files, and word reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/flash.h"
#include "support/child.h"

namespace {

// RISC-V encodings, assembled by hand from the instruction formats.
uint32_t i_type(uint32_t imm, uint32_t rs1, uint32_t funct3, uint32_t rd, uint32_t opcode) {
  // Packs an I-type word: a 12-bit immediate at bit 20, rs1 at 15, funct3 at 12, rd at 7 and the
  // opcode in the low 7 bits. slli reuses it with the shift amount in the immediate field.
  return (imm & 0xFFF) << 20 | rs1 << 15 | funct3 << 12 | rd << 7 | opcode;
}
// Register x5, which the RISC-V ABI calls t0.
constexpr uint32_t kT0 = 5;

// The pid in the name keeps concurrent test processes from sharing files.
std::string temp_path(const std::string& name) {
  return std::string(testing::TempDir()) + "flash_test_" + std::to_string(getpid()) + "_" + name;
}

void write_file(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

class FlashTest : public testing::Test {
 protected:
  void SetUp() override { sim_verbose = true; }
  void TearDown() override {
    // Resets flash_dev to a value-initialised device after freeing the image, so the next test
    // starts with no image loaded; ReadBeforeInitLeavesTheWordAlone depends on this.
    flash_finish();
    flash_dev = FlashDevice{};
  }
};

TEST_F(FlashTest, BuiltInProgramJumpsToRam) {
  // A null path selects the built-in 16-byte program, and img_path stays null.
  init_flash(nullptr);
  EXPECT_EQ(flash_dev.img_size, 16u);
  EXPECT_EQ(flash_dev.img_path, nullptr);
  uint32_t insn[4];
  memcpy(insn, flash_dev.base, 16);
  // The three instructions build t0 = 1 << 31, that is 0x80000000, and jump there.
  EXPECT_EQ(insn[0], i_type(1, 0, 0, kT0, 0x1B));        // addiw t0, zero, 1
  EXPECT_EQ(insn[1], i_type(31, kT0, 1, kT0, 0x13));     // slli t0, t0, 31
  EXPECT_EQ(insn[2], i_type(0, kT0, 0, 0, 0x67));        // jalr zero, 0(t0)
  EXPECT_EQ(insn[3], 0u);
  uint64_t w = 0;
  // flash_read answers the whole 64-bit word that holds the address, in little-endian order:
  // address 0 gives insn[1]:insn[0] (0x01F29293 and 0x0010029B), and address 15 falls in the word
  // at 8.
  flash_read(0, &w);
  EXPECT_EQ(w, 0x01F292930010029BULL);
  flash_read(15, &w);  // any byte of the second word
  EXPECT_EQ(w, 0x0000000000028067ULL);
}

TEST_F(FlashTest, FileOfExactlyTheCapacityLoadsWhole) {
  // 32768 bytes is the flash capacity, so this file just fits.
  std::vector<uint8_t> data(32768);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 13 + 1);
  const std::string path = temp_path("full.bin");
  write_file(path, data);
  testing::internal::CaptureStdout();
  init_flash(path.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(flash_dev.img_size, 32768u);
  EXPECT_EQ(memcmp(flash_dev.base, data.data(), 32768), 0);
  EXPECT_STREQ(flash_dev.img_path, path.c_str());

  std::string out;
  uint64_t w = 0, expected;
  memcpy(&expected, data.data() + 0x7FF8, 8);
  // 0x7FF8 holds the last word in range. 0x8000 is the first address past the end: it zeroes the
  // word and prints the address in hex.
  flash_read(0x7FF8, &w);
  EXPECT_EQ(w, expected);
  testing::internal::CaptureStdout();
  flash_read(0x8000, &w);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(w, 0u);
  EXPECT_NE(out.find("[warning] read addr 8000 is out of bound\n"), std::string::npos);
}

TEST_F(FlashTest, ReadBeforeInitLeavesTheWordAlone) {
  uint64_t w = 0x1234;
  // After TearDown's reset no image is loaded, so the read leaves w as it was.
  flash_read(0, &w);
  EXPECT_EQ(w, 0x1234u);
}

TEST(FlashFile, MissingEmptyDirectoryOrTooLargeEndsWithStatusOne) {
  const std::string empty = temp_path("empty.bin"), big = temp_path("big.bin");
  write_file(empty, {});
  write_file(big, std::vector<uint8_t>(40000, 1));
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {"/nonexistent/flash.bin", "\33[35m[error] flash img not found\n"},
      {empty, "\33[35m[error] flash img is empty\n"},
      {testing::TempDir(), "\33[35m[error] flash img is a directory, not a regular file\n"},
      {big, "\33[35m[error] flash img of 40000 bytes is larger than the flash, 32768 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Runs in a child process because init_flash ends the process with status 1 on a bad image,
    // printing a magenta error. 40000 bytes is above the 32768-byte capacity.
    ChildResult r = run_in_child([&] { init_flash(c.path.c_str()); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

}  // namespace
