// hfence.gvma: empties the translation caches (G stage); S or above, M while mstatus.TVM
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hfence_gvma(C& c) {
  return hyper_fence(c, true);
}
