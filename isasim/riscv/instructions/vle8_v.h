// vle8.v: unit-stride (segment) load of 8-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vle8_v(C& c) {
  return vec_run(c, vmem::work<uint8_t, false, vmem_mode_t::unit>);
}
