// Board memory windows and the signal handlers of the running program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/common.h"
#include "fpga/xdma.h"

namespace {

// A temporary directory whose files stand in for the board's windows.
class Windows : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/boardcheck-windows-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("BOARDCHECK_XDMA_PREFIX", (dir_ + "/xdma_").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("BOARDCHECK_XDMA_PREFIX");
    for (const char* n : {"/xdma_user", "/xdma_bypass"}) unlink((dir_ + n).c_str());
    rmdir(dir_.c_str());
  }
  // A window file of `size` zero bytes.
  void make(const char* name, off_t size) {
    int fd = open((dir_ + "/xdma_" + name).c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
  }
  std::vector<uint8_t> read_back(const char* name, off_t at, size_t n) {
    std::vector<uint8_t> buf(n);
    int fd = open((dir_ + "/xdma_" + name).c_str(), O_RDONLY);
    EXPECT_EQ(pread(fd, buf.data(), n, at), ssize_t(n));
    close(fd);
    return buf;
  }
  std::string dir_;
};

TEST_F(Windows, UserWindowTakesTheLowWordAtTheAlignedOffset) {
  make("user", 0x3000);
  device_write(false, nullptr, 0x2abe, 0x1122334455667788ULL);
  // Base 0x2000, offset 0xabe & 0xffc = 0xabc, low 32 bits little-endian.
  EXPECT_EQ(read_back("user", 0x2abc, 4), (std::vector<uint8_t>{0x88, 0x77, 0x66, 0x55}));
  EXPECT_EQ(read_back("user", 0x2ac0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(Windows, BypassWindowTakesTheImageAtItsOffset) {
  make("bypass", 0x1000 + 0x100000);
  const std::vector<uint8_t> image = {1, 2, 3, 4, 5};
  device_write_image(true, image.data(), image.size(), 0x1010, 0);
  EXPECT_EQ(read_back("bypass", 0x1010, 5), image);
  // An image that exactly fills the window from offset 0 is accepted.
  const std::vector<uint8_t> full(0x100000, 0xee);
  device_write_image(true, full.data(), full.size(), 0x1000, 0);
  EXPECT_EQ(read_back("bypass", 0x1000 + 0xfffff, 1), std::vector<uint8_t>{0xee});
}

TEST_F(Windows, FailuresEndWithStatus255) {
  // The child is forked, not started afresh: it uses this test's directory,
  // so that nothing it writes goes unseen and it leaves no directory of its
  // own behind (a re-executed child would run SetUp but never TearDown).
  GTEST_FLAG_SET(death_test_style, "fast");
  make("bypass", 0x1000 + 0x100000);
  const std::vector<uint8_t> full(0x100000, 0xee);
  // The image would run 0x10 bytes past the end of the window.
  EXPECT_EXIT(device_write_image(true, full.data(), full.size(), 0x1010, 0),
              testing::ExitedWithCode(255), "");
  const std::vector<uint8_t> big(0x100001, 0);
  EXPECT_EXIT(device_write_image(true, big.data(), big.size(), 0x1000, 0),
              testing::ExitedWithCode(255), "");
  EXPECT_EXIT(device_write(false, nullptr, 0, 1), testing::ExitedWithCode(255), "")
      << "no user window";
  // Nothing was written past the window.
  EXPECT_EQ(read_back("bypass", 0x1010, 1), std::vector<uint8_t>{0});
}

TEST(SignalsDeathTest, HandlersPrintAndEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_segv_handler();
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(1), "Error: signal 11:\n");
  // The interrupt handler of a front end: the first SIGINT is recorded, a
  // second one ends the program with status 0.
  EXPECT_EXIT(
      {
        common_init_without_assertion("/some/path/emu");
        raise(SIGINT);
        if (signal_num != SIGINT) _exit(3);
        raise(SIGINT);
        _exit(4);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(common_enable_log(nullptr), testing::ExitedWithCode(1),
              "void common_enable_log\\(eprintf_handle_t\\): Assertion `h != NULL' failed");
}

}  // namespace
