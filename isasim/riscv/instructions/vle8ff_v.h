// vle8ff.v: fault-only-first unit-stride (segment) load of 8-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vle8ff_v(C& c) {
  return vec_run(c, vmem::work_fault_first<uint8_t>);
}
