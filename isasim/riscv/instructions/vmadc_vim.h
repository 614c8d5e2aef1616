// vmadc.vim: mask bit i of vd = carry out of vs2[i] + op + v0 bit i; the vmadc.vi worker, which
// takes v0 bit i only when vm is clear
#pragma once

#include "riscv/instructions/vmadc_vi.h"

template <class C>
reg_t insn_vmadc_vim(C& c) {
  return vec_run(c, vwork_vmadc_vi);
}
