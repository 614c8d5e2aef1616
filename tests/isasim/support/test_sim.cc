#include "test_sim.h"

std::vector<std::string>& captured_trace_lines() {
  static std::vector<std::string> lines;
  return lines;
}
