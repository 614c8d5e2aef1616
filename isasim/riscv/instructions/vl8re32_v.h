// vl8re32.v: load of 8 whole registers, 32-bit accesses
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vl8re32_v(C& c) {
  return vec_run(c, vmem::work_whole<uint32_t, false>);
}
