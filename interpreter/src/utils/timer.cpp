// Host time: wall-clock microseconds since the first query, and the
// execution loop's tick clock (cpu/loop_clock.h).
#include <cstdio>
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

// A timed call that took a thousand times the mean of the calls timed so
// far (and more than kLongCall ticks) was preempted. Scaled up like the
// others it would stand for a preemption in each of the calls it
// represents, so it is left out, and the calls of its gap count at the mean
// of the rest; with_waits() adds the loop's share of the preemptions back.
// Until kSettled calls are timed, all count.
static constexpr uint64_t kLongCall = 1000;
static constexpr uint64_t kSettled = 8;

void LoopTimer::end(uint64_t start) {
  uint64_t span = now() - start;
  if (timed_ < kSettled || span <= kLongCall || span / 1000 <= timed_sum_ / timed_) {
    timed_sum_ += span;
    timed_++;
  }
  calls_before_ += gap_;
  gap_ = next_gap();
  countdown_ = gap_;
}

uint64_t LoopTimer::ticks() const {
  if (timed_ == 0) return 0;
  return (uint64_t)((unsigned __int128)timed_sum_ * calls() / timed_);
}

uint64_t with_waits(uint64_t us) {
  // The scheduler's statistics of the calling thread: nanoseconds on a
  // processor, then nanoseconds runnable but waiting for one.
  FILE *f = fopen("/proc/thread-self/schedstat", "r");
  if (f == nullptr) return us;
  unsigned long long run = 0, wait = 0;
  bool ok = fscanf(f, "%llu %llu", &run, &wait) == 2;
  fclose(f);
  if (!ok || run == 0) return us;
  return (uint64_t)((unsigned __int128)us * (run + wait) / run);
}

// xorshift32; the gaps need no more than an even spread.
uint32_t LoopTimer::next_gap() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return 1 + rng_ % (2 * kMeanGap - 1);
}

}  // namespace loop_clock
