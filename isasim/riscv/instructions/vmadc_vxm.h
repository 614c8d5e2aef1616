// vmadc.vxm: mask bit i of vd = carry out of vs2[i] + op + v0 bit i; the vmadc.vx worker, which
// takes v0 bit i only when vm is clear
#pragma once

#include "riscv/instructions/vmadc_vx.h"

template <class C>
reg_t insn_vmadc_vxm(C& c) {
  return vec_run(c, vwork_vmadc_vx);
}
