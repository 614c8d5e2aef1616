/*
 * Counts the captured trace lines that start with the given prefix.
 */
#include "intcore_fixture.h"

int count_trace_lines(const std::string& prefix) {
  int n = 0;
  for (const auto& l : captured_trace_lines())
    if (l.compare(0, prefix.size(), prefix) == 0) n++;
  return n;
}
