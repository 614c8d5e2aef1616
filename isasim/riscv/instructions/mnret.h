// mnret: returns from a resumable non-maskable interrupt
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_mnret(C& c) {
  return mnret(c);
}
