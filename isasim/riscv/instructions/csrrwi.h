// csrrwi: rd = csr, csr = zimm; runs serialised (csr_access)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_csrrwi(C& c) {
  return csr_access(c, csr_op::write, true);
}
