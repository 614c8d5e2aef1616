// vsoxei64.v: ordered indexed (segment) store with 64-bit indices
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vsoxei64_v(C& c) {
  return vec_run(c, vmem::work_indexed<uint64_t, true>);
}
