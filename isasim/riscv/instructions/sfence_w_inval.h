// sfence.w.inval: orders nothing more in this model; checks only
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_sfence_w_inval(C& c) {
  return sfence_inval(c);
}
