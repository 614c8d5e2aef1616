// sfence.vma: empties the address-translation caches and the REF's page-walk tracker
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_sfence_vma(C& c) {
  return sfence_vma(c);
}
