// vle64ff.v: fault-only-first unit-stride (segment) load of 64-bit elements
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vle64ff_v(C& c) {
  return vec_run(c, vmem::work_fault_first<uint64_t>);
}
