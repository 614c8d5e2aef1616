// Running a piece of a test as an instruction would run.
#pragma once

#include "cpu/cpu.h"

// Runs `body` inside the loop's context plus a nested one, so that a raised
// guest exception comes back as its cause (0 when nothing was raised).
template <class F>
int raised_by(F &&body) {
  context_idx = 0;
  int cause = run_in_context(body);
  context_idx = -1;
  return cause;
}
