// hfence.vvma: empties the translation caches (VS stage); not in U mode
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hfence_vvma(C& c) {
  return hyper_fence(c, false);
}
