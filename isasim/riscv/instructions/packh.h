// packh: rd = rs2's low byte above rs1's low byte, zero above
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_packh(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return ((b & 0xff) << 8) | (a & 0xff); });
}
