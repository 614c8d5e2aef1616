// hinval.vvma: empties the translation caches (hypervisor, VS stage)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hinval_vvma(C& c) {
  return hyper_fence(c, false);
}
