// vl2re32.v: load of 2 whole registers, 32-bit accesses
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vl2re32_v(C& c) {
  return vec_run(c, vmem::work_whole<uint32_t, false>);
}
