// csrrsi: rd = csr, csr |= zimm (no write for zimm = 0); runs serialised (csr_access)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_csrrsi(C& c) {
  return csr_access(c, csr_op::set, true);
}
