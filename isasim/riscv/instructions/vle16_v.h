// vle16.v: unit-stride (segment) load of 16-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vle16_v(C& c) {
  return vec_run(c, vmem::work<uint16_t, false, vmem_mode_t::unit>);
}
