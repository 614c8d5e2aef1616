// vsm.v: store of the ceil(vl / 8) bytes of a mask
#pragma once

#include "riscv/instructions/vector_mem.h"

template <class C>
reg_t insn_vsm_v(C& c) {
  return vec_run(c, vmem::work<uint8_t, true, vmem_mode_t::mask>);
}
