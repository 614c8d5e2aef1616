// vs8r.v: store of 8 whole registers, byte by byte
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vs8r_v(C& c) {
  return vec_run(c, vmem::work_whole<uint8_t, true>);
}
