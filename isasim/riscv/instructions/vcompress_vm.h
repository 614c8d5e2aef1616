// vcompress_vm: packs the elements of vs2 selected by vs1 into vd
#pragma once

#include "riscv/instructions/vector_perm.h"

[[gnu::noinline]] inline void vwork_vcompress_vm(vframe_t& f) { compress(f); }

template <class C>
reg_t insn_vcompress_vm(C& c) {
  return vec_run(c, vwork_vcompress_vm);
}
