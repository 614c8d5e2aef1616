// vsuxei16.v: unordered indexed (segment) store with 16-bit indices
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vsuxei16_v(C& c) {
  return vec_run(c, vmem::work_indexed<uint16_t, true>);
}
