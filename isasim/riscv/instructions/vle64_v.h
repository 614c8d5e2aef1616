// vle64.v: unit-stride (segment) load of 64-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vle64_v(C& c) {
  return vec_run(c, vmem::work<uint64_t, false, vmem_mode_t::unit>);
}
