// vid_v: vd[i] = i
#pragma once

#include "riscv/instructions/vector_mask.h"

// mask_index does all the element work; this wrapper only binds it for vec_run.
[[gnu::noinline]] inline void vwork_vid_v(vframe_t& f) { mask_index(f); }

template <class C>
reg_t insn_vid_v(C& c) {
  return vec_run(c, vwork_vid_v);
}
