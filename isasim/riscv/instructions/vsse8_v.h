// vsse8.v: strided (segment) store of 8-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vsse8_v(C& c) {
  return vec_run(c, vmem::work<uint8_t, true, vmem_mode_t::strided>);
}
