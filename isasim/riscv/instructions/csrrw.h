// csrrw: rd = csr, csr = rs1; runs serialised (csr_access)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_csrrw(C& c) {
  return csr_access(c, csr_op::write, false);
}
