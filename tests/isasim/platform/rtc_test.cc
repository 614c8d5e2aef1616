// The real-time CLINT against a host clock this test sets: the timer
// counts the configured frequency per second of host time, without
// wrapping after weeks.
#include <gtest/gtest.h>
#include <sys/time.h>

#include "platform_fixture.h"
#include "isa_bits.h"

namespace {
struct timeval fake_now;  // set by each test
}

// The host clock of this test program: the CLINT reads its time here.
extern "C" int gettimeofday(struct timeval* tv, void*) {
  *tv = fake_now;
  return 0;
}

namespace {

using namespace isa_bits;

TEST(RealTimeClint, CountsHostMicroseconds) {
  fake_now = {1700000000, 250000};
  platform_t p;
  clint_t clint(&p.sim, clint_t::FREQ_HZ, true);
  EXPECT_EQ(clint.get_mtime(), 0u);
  fake_now.tv_sec += 2;
  clint.tick(12345);  // the ticks do not count
  EXPECT_EQ(clint.get_mtime(), 20000000u);
  EXPECT_EQ(p.time(0), 20000000u);
  // Microseconds below the reference borrow from the seconds.
  fake_now.tv_sec += 1;
  fake_now.tv_usec = 0;
  uint8_t b[8];
  ASSERT_TRUE(clint.load(0xbff8, 8, b));
  EXPECT_EQ(clint.get_mtime(), 27500000u);
}

TEST(RealTimeClint, DoesNotWrapAfterWeeks) {
  fake_now = {1700000000, 0};
  platform_t p;
  clint_t clint(&p.sim, clint_t::FREQ_HZ, true);
  uint8_t cmp[8];
  const uint64_t days30 = 30ull * 86400 * 10000000;  // ticks in 30 days
  for (int i = 0; i < 8; i++) cmp[i] = uint8_t(days30 >> (8 * i));
  ASSERT_TRUE(clint.store(0x4000, 8, cmp));
  EXPECT_FALSE(p.mip(0) & MIP_MTIP);
  fake_now.tv_sec += 30 * 86400 - 1;
  clint.tick(0);
  EXPECT_EQ(clint.get_mtime(), days30 - 10000000);
  EXPECT_FALSE(p.mip(0) & MIP_MTIP);
  fake_now.tv_sec += 1;
  clint.tick(0);
  EXPECT_EQ(clint.get_mtime(), days30);
  EXPECT_TRUE(p.mip(0) & MIP_MTIP);
}

}  // namespace
