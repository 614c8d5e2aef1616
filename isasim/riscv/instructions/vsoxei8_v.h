// vsoxei8.v: ordered indexed (segment) store with 8-bit indices
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vsoxei8_v(C& c) {
  return vec_run(c, vmem::work_indexed<uint8_t, true>);
}
