// vle32ff.v: fault-only-first unit-stride (segment) load of 32-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vle32ff_v(C& c) {
  return vec_run(c, vmem::work_fault_first<uint32_t>);
}
