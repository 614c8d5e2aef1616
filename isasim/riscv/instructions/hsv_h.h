// hsv.h: the low halfword of rs2 to the guest address rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hsv_h(C& c) {
  return hyper_store<uint16_t>(c);
}
