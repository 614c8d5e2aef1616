// The execution loop's sampled timer: which calls it times. Its estimate of
// the time itself is checked against the wall clock by bench/e2e.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/loop_clock.h"

namespace {

using loop_clock::LoopTimer;

// Runs `calls` calls through the timer and answers, for a guest loop of
// `period` instructions, how many timed calls fell on each of its phases.
std::vector<int> timed_phases(LoopTimer &t, int calls, int period) {
  std::vector<int> phases(period);
  for (int i = 0; i < calls; i++) {
    uint64_t start = 0;
    if (t.begin(start)) {
      phases[i % period]++;
      t.end(start);
    }
  }
  return phases;
}

TEST(LoopTimer, TimesTheFirstCallAndCountsEveryCall) {
  LoopTimer t;
  EXPECT_EQ(t.calls(), 0u);
  EXPECT_EQ(t.ticks(), 0u);
  uint64_t start = 0;
  ASSERT_TRUE(t.begin(start));
  t.end(start);
  EXPECT_EQ(t.calls(), 1u);
  timed_phases(t, 999, 1);
  EXPECT_EQ(t.calls(), 1000u);
}

// One call in kMeanGap is timed, and whatever the length of the loop the
// guest runs, the timed calls fall evenly on all of its instructions (a
// gap pattern that always skips a multiple of the loop's length would time
// the same instruction over and over).
TEST(LoopTimer, TimedCallsCoverEveryPhaseOfAGuestLoopEvenly) {
  constexpr int kCalls = 4000000;
  for (int period : {2, 3, 5, 16, 20, 32, 63, 64, 100}) {
    LoopTimer t;
    std::vector<int> phases = timed_phases(t, kCalls, period);
    int timed = 0;
    for (int n : phases) timed += n;
    EXPECT_NEAR(timed, kCalls / LoopTimer::kMeanGap, kCalls / LoopTimer::kMeanGap / 50)
        << "period " << period;
    const double each = (double)timed / period;
    for (int p = 0; p < period; p++)
      EXPECT_NEAR(phases[p], each, each * 0.2 + 5) << "period " << period << " phase " << p;
  }
}

}  // namespace
