// hinval.gvma: empties the translation caches (hypervisor, G stage)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hinval_gvma(C& c) {
  return hyper_fence(c, true);
}
