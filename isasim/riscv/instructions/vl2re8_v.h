// vl2re8.v: load of 2 whole registers, 8-bit accesses
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vl2re8_v(C& c) {
  return vec_run(c, vmem::work_whole<uint8_t, false>);
}
