// The clock that times the execution loop (g_timer).
//
// cpu_exec reads a clock twice per call, which at one instruction per call
// makes the clock's own cost part of every instruction. Where the host has
// a time-stamp counter that runs at a constant rate (x86 with an invariant
// TSC) the loop reads that counter, a few nanoseconds per read, and sums raw
// ticks; the sum is turned into microseconds only when it is reported,
// against the wall clock over the library's lifetime. Elsewhere the ticks
// are get_time()'s microseconds and the conversion is the identity.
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

}  // namespace loop_clock

#endif
