// fsh: the low 2 bytes of the f[rs2] image stored at x[rs1] + offset
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsh(C& c) {
  return fp_store<uint16_t>(c);
}
