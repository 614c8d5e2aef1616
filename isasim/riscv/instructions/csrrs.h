// csrrs: rd = csr, csr |= rs1 (no write for rs1 = x0); runs serialised (csr_access)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_csrrs(C& c) {
  return csr_access(c, csr_op::set, false);
}
