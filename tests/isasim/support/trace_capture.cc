// Test stand-in for the REF trace object's output: every trace line and
// memory report goes to captured_trace_lines() instead of standard error.
#include <cstdarg>
#include <cstdio>

#include "test_sim.h"

void diff_trace_t::cosim_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buf[512];
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  captured_trace_lines().emplace_back(buf);
}

void diff_trace_t::cosim_log_mem(int kind, uint64_t paddr, uint64_t data, int len) {
  char buf[128];
  snprintf(buf, sizeof buf, "mem kind %d addr: 0x%lx, data: 0x%016lx, len: %d", kind, paddr, data, len);
  captured_trace_lines().emplace_back(buf);
  if (kind != MEM_STORE) return;
  // The store trace as the REF keeps it: the doubleword, the data in its
  // byte lanes and the byte mask, unless the report is to be skipped; the
  // report always clears the skip flag.  A length of 8 keeps every byte
  // (no shift by 64).
  fetch_tracker.note_store(paddr);
  ptw_tracker.note_store(paddr);
  if (!skip_store_trace) {
    const unsigned lane = paddr % 8;
    const uint64_t cut = len >= 8 ? data : data & ((uint64_t(1) << (8 * len)) - 1);
    const unsigned bytes = len >= 8 ? 0xff : (1u << len) - 1;
    store_trace.push_back({paddr & ~uint64_t(7), cut << (8 * lane), uint8_t(bytes << lane)});
  }
  skip_store_trace = false;
}
