// vle32.v: unit-stride (segment) load of 32-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vle32_v(C& c) {
  return vec_run(c, vmem::work<uint32_t, false, vmem_mode_t::unit>);
}
