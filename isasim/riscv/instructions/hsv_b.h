// hsv.b: the low byte of rs2 to the guest address rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hsv_b(C& c) {
  return hyper_store<uint8_t>(c);
}
