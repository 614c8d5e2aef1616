// The clock that times the execution loop (g_timer).
//
// Where the host has a time-stamp counter that runs at a constant rate (x86
// with an invariant TSC) the loop reads that counter and sums raw ticks; the
// sum is turned into microseconds only when it is reported, against the
// wall clock over the library's lifetime. Elsewhere the ticks are
// get_time()'s microseconds and the conversion is the identity.
//
// Even the counter costs 10 to 30 ns a read on the machines this runs on,
// as much as a whole instruction at one instruction per call, so the loop
// does not time every call: LoopTimer times one call in about 64 and
// scales (see there).
#ifndef VOREL_LOOP_CLOCK_H
#define VOREL_LOOP_CLOCK_H

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define VOREL_LOOP_CLOCK_TSC 1
#endif

uint64_t get_time();

namespace loop_clock {

// True when ticks come from the time-stamp counter; decided at load.
extern const bool kUsesTsc;

// The current tick count.
inline uint64_t now() {
#ifdef VOREL_LOOP_CLOCK_TSC
  if (kUsesTsc) return __rdtsc();
#endif
  return get_time();
}

// Microseconds that `ticks` ticks stand for.
uint64_t to_us(uint64_t ticks);

// `us` microseconds of the calling thread's time on a processor, plus the
// time the thread was preempted, in proportion: what they took on the wall
// clock. `us` itself where the scheduler does not say.
uint64_t with_waits(uint64_t us);

// Time spent in the calls of the execution loop, estimated by timing a
// random sample of them.
//
// The gap from one timed call to the next is drawn uniformly from 1 to
// 2 * kMeanGap - 1 calls, so the timed calls fall on every phase of a loop
// in the guest program, whatever its length, and their mean duration times
// the number of calls estimates the total. A call's clock cost is thus one
// counter decrement, plus two clock reads on one call in kMeanGap. A timed
// call during which the thread was preempted is left out (scaled up, one
// preemption would count many times over); the report adds the loop's
// share of the thread's preempted time back (with_waits()).
//
// The two reads of a timed call are not ordered with the call's own
// instructions: the second is taken while the last of them may still be in
// flight, which shortens the interval by about as much as the read's own
// cost lengthens it, so the interval is used as it is. (Fencing the reads
// instead makes each timed call drain the processor and subtracting a
// measured read cost then undercounts; bench/e2e checks the result against
// the wall clock of a free run.)
class LoopTimer {
 public:
  static constexpr uint32_t kMeanGap = 64;

  // At the start of a call: whether the call is to be timed, with its
  // starting tick in `start` when it is.
  bool begin(uint64_t &start) {
    if (--countdown_ != 0) return false;
    start = now();
    return true;
  }
  // At the end of a call that begin() chose, with the tick begin() gave.
  void end(uint64_t start);
  // Estimated ticks spent in all calls so far (0 before the first call).
  uint64_t ticks() const;
  // Number of calls so far.
  uint64_t calls() const { return calls_before_ + (gap_ - countdown_); }

 private:
  uint32_t next_gap();

  uint32_t countdown_ = 1;     // the first call is timed
  uint32_t gap_ = 1;           // length of the current gap
  uint64_t calls_before_ = 0;  // calls up to the last timed one
  uint64_t timed_sum_ = 0;     // ticks of the timed calls counted
  uint64_t timed_ = 0;         // number of timed calls counted
  uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace loop_clock

#endif
