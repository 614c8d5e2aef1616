// vmsbc.vxm: mask bit i of vd = borrow out of vs2[i] - op - v0 bit i; the vmsbc.vx worker, which
// takes v0 bit i only when vm is clear
#pragma once

#include "riscv/instructions/vmsbc_vx.h"

template <class C>
reg_t insn_vmsbc_vxm(C& c) {
  return vec_run(c, vwork_vmsbc_vx);
}
