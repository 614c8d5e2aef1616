// vlm.v: load of the ceil(vl / 8) bytes of a mask
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vlm_v(C& c) {
  return vec_run(c, vmem::work<uint8_t, false, vmem_mode_t::mask>);
}
