// vsse16.v: strided (segment) store of 16-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vsse16_v(C& c) {
  return vec_run(c, vmem::work<uint16_t, true, vmem_mode_t::strided>);
}
