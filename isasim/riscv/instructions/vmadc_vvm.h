// vmadc.vvm: mask bit i of vd = carry out of vs2[i] + op + v0 bit i; the vmadc.vv worker, which
// takes v0 bit i only when vm is clear
#pragma once

#include "riscv/instructions/vmadc_vv.h"

template <class C>
reg_t insn_vmadc_vvm(C& c) {
  return vec_run(c, vwork_vmadc_vv);
}
