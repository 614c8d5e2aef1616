// Host time: wall-clock microseconds since the first query, and the
// execution loop's tick clock (cpu/loop_clock.h).
#include <sys/time.h>

#include "cpu/cpu.h"
#include "cpu/loop_clock.h"

#ifdef VOREL_LOOP_CLOCK_TSC
#include <cpuid.h>
#endif

static uint64_t boot_time = 0;

static uint64_t get_time_internal() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return (uint64_t)now.tv_sec * 1000000 + now.tv_usec;
}

void init_time() { boot_time = get_time_internal(); }

uint64_t get_time() {
  if (boot_time == 0) init_time();
  return get_time_internal() - boot_time;
}

namespace loop_clock {
namespace {

// The counter is usable as a clock only when it ticks at a constant rate
// whatever the core's frequency and sleep states (CPUID 0x80000007, EDX
// bit 8, "invariant TSC").
bool tsc_is_invariant() {
#ifdef VOREL_LOOP_CLOCK_TSC
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000007u) return false;
  if (!__get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx)) return false;
  return (edx >> 8) & 1;
#else
  return false;
#endif
}

// Both clocks read together when the library is loaded: the reference
// point of the tick rate.
struct Origin {
  uint64_t ticks;
  uint64_t us;
};

Origin read_origin(bool tsc) {
  Origin o{0, get_time()};
#ifdef VOREL_LOOP_CLOCK_TSC
  if (tsc) o.ticks = __rdtsc();
#endif
  return o;
}

}  // namespace

const bool kUsesTsc = tsc_is_invariant();
static const Origin origin = read_origin(kUsesTsc);

uint64_t to_us(uint64_t ticks) {
  if (!kUsesTsc) return ticks;
  // The rate is measured over the whole lifetime so far; it is at least as
  // long as the time being converted, so the result is as precise as the
  // microsecond wall clock allows.
  uint64_t us = get_time() - origin.us;
  uint64_t elapsed = now() - origin.ticks;
  if (elapsed == 0 || us == 0) return 0;
  return (uint64_t)((unsigned __int128)ticks * us / elapsed);
}

// Every kCalibrateEvery-th timed call reads the clock a third time, right
// after the second read, to follow the clock's cost as the machine's load
// changes it. A reading far above the mean is a preemption between the two
// reads, not the clock's cost, and is left out.
static constexpr uint32_t kCalibrateEvery = 8;

void LoopTimer::end(uint64_t start) {
  uint64_t t1 = now();
  if (--calibrate_in_ == 0) {
    calibrate_in_ = kCalibrateEvery;
    uint64_t pair16 = (now() - t1) * 16;
    if (!cost_known_) {
      cost16_ = pair16;
      cost_known_ = true;
    } else if (pair16 <= 8 * cost16_ + 16) {
      cost16_ = cost16_ - cost16_ / 16 + pair16 / 16;
    }
  }
  // Signed: a call shorter than the mean clock cost gives a negative time,
  // and leaving it so keeps the sum unbiased.
  timed_sum16_ += (int64_t)((t1 - start) * 16) - (int64_t)cost16_;
  timed_++;
  calls_before_ += gap_;
  gap_ = next_gap();
  countdown_ = gap_;
}

uint64_t LoopTimer::ticks() const {
  if (timed_ == 0 || timed_sum16_ <= 0) return 0;
  return (uint64_t)((unsigned __int128)(uint64_t)timed_sum16_ * calls() /
                    (16 * (unsigned __int128)timed_));
}

// xorshift32; the gaps need no more than an even spread.
uint32_t LoopTimer::next_gap() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return 1 + rng_ % (2 * kMeanGap - 1);
}

}  // namespace loop_clock
