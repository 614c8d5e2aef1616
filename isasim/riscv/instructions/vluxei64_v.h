// vluxei64.v: unordered indexed (segment) load with 64-bit indices
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vluxei64_v(C& c) {
  return vec_run(c, vmem::work_indexed<uint64_t, false>);
}
