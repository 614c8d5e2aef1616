// vluxei8.v: unordered indexed (segment) load with 8-bit indices
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vluxei8_v(C& c) {
  return vec_run(c, vmem::work_indexed<uint8_t, false>);
}
