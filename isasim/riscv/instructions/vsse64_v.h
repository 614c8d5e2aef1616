// vsse64.v: strided (segment) store of 64-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vsse64_v(C& c) {
  return vec_run(c, vmem::work<uint64_t, true, vmem_mode_t::strided>);
}
