// sinval.vma: as sfence.vma, with Svinval
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_sinval_vma(C& c) {
  return sfence_vma(c);
}
