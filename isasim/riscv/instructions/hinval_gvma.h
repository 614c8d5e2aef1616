// hinval.gvma: empties the translation caches (hypervisor, G stage)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_hinval_gvma(C& c) {
  return hinval(c, true);
}
