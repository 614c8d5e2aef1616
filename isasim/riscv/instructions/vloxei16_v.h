// vloxei16.v: ordered indexed (segment) load with 16-bit indices
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vloxei16_v(C& c) {
  return vec_run(c, vmem::work_indexed<uint16_t, false>);
}
