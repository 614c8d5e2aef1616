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
}
