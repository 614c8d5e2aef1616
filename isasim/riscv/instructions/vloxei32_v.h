// vloxei32.v: ordered indexed (segment) load with 32-bit indices
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vloxei32_v(C& c) {
  return vec_run(c, vmem::work_indexed<uint32_t, false>);
}
