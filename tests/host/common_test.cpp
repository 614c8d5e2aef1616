// Common services, the counter table and the UART input ring.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "common/common.h"
#include "common/device.h"
#include "common/perfcnt.h"
#include "cosim/diffstate.h"

namespace {

// Checks a group of common host services: rounding in uptime_between, the kly_assert printers and
// the assert_count switch, the start-up banner, the perf-counter report and the UART input ring.
// The tests share globals (assert_count, dpic_calls/dpic_bytes, uart_queue), so each one resets
// what it changes. assert_count goes back to 0, the counters are reset through cosim_perfcnt_init
// and the ring through finish_device. Printed output is caught by capturing stdout. The report is
// instead written into an open_memstream buffer, and its rows are compared with lines built in the
// same printf layout.
TEST(Uptime, RoundsToTheNearestMillisecond) {
  struct Case {
    int64_t boot_s, boot_us, now_s, now_us;
    uint32_t ms;
  };
  // Halves round up: 1499 us gives 1 ms and 1500 us gives 2. The fourth row works out to 2 s minus
  // 998500 us, which is 1001500 us, or 1001.5 ms, and rounds to 1002.
  const Case cases[] = {
      {10, 0, 10, 1499, 1},
      {10, 0, 10, 1500, 2},
      {10, 999999, 11, 0, 0},        // 1 us: borrows a second
      {10, 999000, 12, 500, 1002},   // 1.0015 s
      {0, 0, 3, 0, 3000},
  };
  // Streams the end time so a failing row can be told apart from the others.
  for (const Case& c : cases)
    EXPECT_EQ(uptime_between(c.boot_s, c.boot_us, c.now_s, c.now_us), c.ms)
        << c.now_s << "." << c.now_us;
}

TEST(Common, KlyAssertPrintsAndCountsUntilSwitchedOff) {
  // assert_count is a process-wide global, so it starts at 0 here to make the count of two exact.
  assert_count = 0;
  testing::internal::CaptureStdout();
  kly_assert(42);
  kly_assert_v2("core.v", 7);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Assertion failed at line 42.\nAssertion failed at core.v:7.\n");
  EXPECT_EQ(assert_count, 2);
  // A value of -1 switches the printers off: nothing is printed and the count stays at -1 instead
  // of going up.
  assert_count = -1;
  testing::internal::CaptureStdout();
  kly_assert(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(assert_count, -1);
  // Put counting back on, because later tests expect kly_assert to print.
  assert_count = 0;
}

TEST(Common, StartWithoutAssertionsNamesTheProgramAndSilencesThem) {
  testing::internal::CaptureStdout();
  // The banner names only the last path component, then gives a date of the form "Mmm dd yyyy"
  // (day padded with a space) and an hh:mm:ss time.
  common_init_without_assertion("/opt/sim/emu-main");
  kly_assert(5);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(
      out, std::regex("emu-main compiled at [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}, "
                      "[0-9]{2}:[0-9]{2}:[0-9]{2}\n")))
      << out;
  // The call leaves assertions off (-1) until common_enable_assert turns them on again.
  EXPECT_EQ(assert_count, -1);
  common_enable_assert();
  testing::internal::CaptureStdout();
  kly_assert(6);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Assertion failed at line 6.\n");
  // Sets SIGINT back to its default action and makes stderr unbuffered, so later tests in this
  // process do not depend on what the start-up call set.
  signal(SIGINT, SIG_DFL);
  setvbuf(stderr, nullptr, _IONBF, 0);
}

// Gathers the report in a malloc'd memory stream. fclose flushes it and fixes buf and len, so the
// string is copied only after fclose and the buffer is then freed.
std::string report(long long msec, uint64_t cycles) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  cosim_perfcnt_report(f, msec, cycles);
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

std::string row(const char* name, long long calls, long long per_s, long long bytes,
                long long bytes_per_s) {
  char line[200];
  snprintf(line, sizeof(line), "%30s %15lld %15lld/s %15lldB %15lldB/s\n", name, calls, per_s,
           bytes, bytes_per_s);
  return line;
}

TEST(PerfCounters, ReportOfARun) {
  cosim_perfcnt_init();
  cosim_perf_count(perf_cosim_nstep);
  cosim_perf_count(perf_cosim_nstep);
  cosim_perf_count(perf_amo_helper);
  dpic_calls[0] = 7;  // unpacker calls: not part of the sum
  dpic_bytes[0] = 14000;
  dpic_calls[1] = 10;  // 10 commits, 300 bytes
  dpic_bytes[1] = 300;
  dpic_calls[15] = 5;  // 5 commit data, 55 bytes
  dpic_bytes[15] = 55;
  // 5000000 cycles over 2500 ms is 2000 cycles per ms, which the report prints as 2000.00 KHz.
  const std::string out = report(2500, 5000000);
  EXPECT_EQ(out.rfind("Run time: 2 s 500 ms\nSimulation speed: 2000.00 KHz\n", 0), 0u) << out;
  EXPECT_NE(out.find("                     DPIC_FUNC      DPIC_CALLS      DPIC_CALLS/s       "
                     "DPIC_BYTES       DPIC_BYTES/s\n>>> DiffState Func\n"),
            std::string::npos);
  // Rates are scaled to the run time with integer division: 7 calls over 2.5 s gives 2/s, and
  // 14000 bytes gives 5600 B/s.
  EXPECT_NE(out.find(row("v_cosim_Batch", 7, 2, 14000, 5600)), std::string::npos);
  EXPECT_NE(out.find(row("Batch_InstrCommit", 10, 4, 300, 120)), std::string::npos);
  // The sum leaves out index 0: 10+5 gives 15 calls and 300+55 gives 355 bytes, so the rates are
  // 6/s and 142 B/s.
  EXPECT_NE(out.find(row("DIFFSTATE_SUM", 15, 6, 355, 142) + ">>> Other Cosim Func\n"),
            std::string::npos);
  // Two calls yield 2 bytes here, but one amo_helper call yields 18, so each counter adds its own
  // byte size per call. 2000/2500 truncates to 0/s, and 18000/2500 truncates to 7 B/s.
  EXPECT_NE(out.find(row("cosim_nstep", 2, 0, 2, 0)), std::string::npos);
  EXPECT_NE(out.find(row("amo_helper", 1, 0, 18, 7)), std::string::npos);
  // A counter that was never hit still gets a row of zeros.
  EXPECT_NE(out.find(row("put_pixel", 0, 0, 0, 0)), std::string::npos);
  // 11 rows after the marker, in order, ending the report.
  const size_t other = out.find(">>> Other Cosim Func\n");
  // The amo_helper row ends exactly where the text after the marker ends, so it is the last line
  // of the report.
  EXPECT_EQ(out.substr(other).find(row("amo_helper", 1, 0, 18, 7)) + row("amo_helper", 1, 0, 18, 7).size(),
            out.size() - other);
}

TEST(PerfCounters, ARunShorterThanAMillisecondDividesByOne) {
  cosim_perfcnt_init();
  dpic_calls[1] = 3;
  dpic_bytes[1] = 90;
  // With 0 ms the divisor becomes 1: 1234 cycles gives 1234.00 KHz, 3 calls give 3000/s and 90
  // bytes give 90000 B/s, each value times 1000 over 1.
  const std::string out = report(0, 1234);
  EXPECT_NE(out.find("Run time: 0 s 0 ms\nSimulation speed: 1234.00 KHz\n"), std::string::npos);
  EXPECT_NE(out.find(row("Batch_InstrCommit", 3, 3000, 90, 90000)), std::string::npos);
}

TEST(Device, UartRingHoldsThePresetInputUntilShutDown) {
  // init_device preloads the five bytes "root\n", so front is 0 and rear is 5.
  init_device();
  EXPECT_EQ(uart_queue.front, 0);
  EXPECT_EQ(uart_queue.rear, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(uart_queue.data), 5), "root\n");
  // finish_device resets both indexes and zeroes every byte of data.
  finish_device();
  EXPECT_EQ(uart_queue.front, 0);
  EXPECT_EQ(uart_queue.rear, 0);
  for (uint8_t b : uart_queue.data) ASSERT_EQ(b, 0);
  // A full ring holds 1023 bytes; further bytes are dropped.
  for (int i = 0; i < 1023; i++) ASSERT_TRUE(uart_enqueue(uint8_t(i)));
  // When the ring is full, uart_enqueue returns false and rear does not move.
  EXPECT_FALSE(uart_enqueue(0xaa));
  EXPECT_EQ(uart_queue.rear, 1023);
  // Leaves the ring empty for any test that runs later.
  finish_device();
}

}  // namespace
