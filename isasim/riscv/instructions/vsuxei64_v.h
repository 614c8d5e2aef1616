// vsuxei64.v: unordered indexed (segment) store with 64-bit indices
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vsuxei64_v(C& c) {
  return vec_run(c, vmem::work_indexed<uint64_t, true>);
}
