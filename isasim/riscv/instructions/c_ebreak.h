// c.ebreak: ebreak
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

// Hands the whole breakpoint to the shared ebreak routine from system.h.
template <class C>
reg_t insn_c_ebreak(C& c) {
  ebreak(c);
}
