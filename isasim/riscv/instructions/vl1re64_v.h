// vl1re64.v: load of 1 whole registers, 64-bit accesses
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vl1re64_v(C& c) {
  return vec_run(c, vmem::work_whole<uint64_t, false>);
}
