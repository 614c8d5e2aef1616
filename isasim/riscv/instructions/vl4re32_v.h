// vl4re32.v: load of 4 whole registers, 32-bit accesses
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vl4re32_v(C& c) {
  return vec_run(c, vmem::work_whole<uint32_t, false>);
}
