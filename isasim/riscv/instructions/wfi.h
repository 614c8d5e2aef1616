// wfi: continues at pc + 4 and tells the step loop it waits for an interrupt
// (the hart does not stop)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_wfi(C& c) {
  return wfi(c);
}
