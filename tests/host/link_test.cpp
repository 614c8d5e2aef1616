// Board memory windows, reading packets from a stand-in channel, and the
// signal handlers of the running program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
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

// A stand-in channel is a byte stream: several packets come per read, and a
// packet that a short read cut is completed before the packets are handed on.
constexpr size_t kP = 64;  // packet size of these cases; the reads do not depend on it

std::vector<uint8_t> numbered_bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t(i * 7 + i / 256);
  return v;
}

TEST(ByteStreamChannel, RegularFileGivesUpToTheAskedPacketsThenTheRest) {
  struct Case {
    const char* what;
    size_t file_bytes;
    size_t count;                     // packets asked per call
    std::vector<PacketRead> results;  // per call, in order
    std::vector<size_t> got;          // bytes per call
  };
  const Case cases[] = {
      {"20 packets, 16 per call", 20 * kP, 16,
       {PacketRead::Full, PacketRead::Full, PacketRead::End}, {16 * kP, 4 * kP, 0}},
      {"2.5 packets: the part is reported with the whole ones", 2 * kP + kP / 2, 16,
       {PacketRead::End}, {2 * kP + kP / 2}},
      {"one packet per call", 2 * kP, 1,
       {PacketRead::Full, PacketRead::Full, PacketRead::End}, {kP, kP, 0}},
      {"empty", 0, 16, {PacketRead::End}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char path[] = "/tmp/boardcheck-channel-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    const std::vector<uint8_t> data = numbered_bytes(c.file_bytes);
    ASSERT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    std::atomic<bool> running{true};
    std::vector<uint8_t> all;
    for (size_t call = 0; call < c.results.size(); call++) {
      std::vector<uint8_t> buf(c.count * kP, 0xee);
      size_t got = 99;
      EXPECT_EQ(read_packets(fd, buf.data(), kP, c.count, &got, running, false), c.results[call])
          << "call " << call;
      EXPECT_EQ(got, c.got[call]) << "call " << call;
      all.insert(all.end(), buf.begin(), buf.begin() + std::min(got, buf.size()));
    }
    EXPECT_EQ(all, data) << "every byte once, in order";
    close(fd);
  }
}

TEST(ByteStreamChannel, FifoCompletesACutPacketAndStopsWhenIdleAndNotRunning) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const std::vector<uint8_t> data = numbered_bytes(3 * kP);
  std::atomic<bool> running{true};
  // 1.5 packets now, the rest of the second packet a little later: the call
  // waits for it and answers two packets, not one and not three.
  ASSERT_EQ(write(p[1], data.data(), kP + kP / 2), ssize_t(kP + kP / 2));
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(write(p[1], data.data() + kP + kP / 2, kP / 2), ssize_t(kP / 2));
  });
  std::vector<uint8_t> buf(16 * kP);
  size_t got = 0;
  EXPECT_EQ(read_packets(p[0], buf.data(), kP, 16, &got, running, true), PacketRead::Full);
  writer.join();
  EXPECT_EQ(got, 2 * kP);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 2 * kP, data.begin()));

  // Nothing comes: once the run flag drops the call gives up by itself.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    running = false;
  });
  EXPECT_EQ(read_packets(p[0], buf.data(), kP, 16, &got, running, true), PacketRead::Stopped);
  stopper.join();
  EXPECT_EQ(got, 0u);

  // The writer closes inside a packet: End, with the whole packet and the
  // part both counted (the caller files the one and drops the other).
  running = true;
  ASSERT_EQ(write(p[1], data.data(), kP + 3), ssize_t(kP + 3));
  close(p[1]);
  EXPECT_EQ(read_packets(p[0], buf.data(), kP, 16, &got, running, true), PacketRead::End);
  EXPECT_EQ(got, kP + 3);
  close(p[0]);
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
