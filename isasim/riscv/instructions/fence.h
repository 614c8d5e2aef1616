// fence: orders nothing in a one-hart, in-order model
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_fence(C& c) {
  return c.next();
}
