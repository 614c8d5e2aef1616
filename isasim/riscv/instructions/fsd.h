// fsd: the low 8 bytes of the f[rs2] image stored at x[rs1] + offset
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsd(C& c) {
  return fp_store<uint64_t>(c);
}
