// vl2re16.v: load of 2 whole registers, 16-bit accesses
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vl2re16_v(C& c) {
  return vec_run(c, vmem::work_whole<uint16_t, false>);
}
