// Builders of the common instruction descriptions: each makes one
// description with its layout's operand list and adds it to a disassembler.
#pragma once

#include <cstdint>

#include "disasm/disasm.h"

// clang-format off
#define DISASM_BUILDERS(X) \
  X(noarg) \
  X(xload) \
  X(xstore) \
  X(xamo) \
  X(xlr) \
  X(b1type) \
  X(btype) \
  X(itype) \
  X(itype_shift) \
  X(rtype) \
  X(sfence) \
  X(r1type) \
  X(fload) \
  X(fstore) \
  X(frtype) \
  X(fr1type) \
  X(fr3type) \
  X(xftype) \
  X(fxtype) \
  X(fx2type) \
  X(r3type) \
  X(flitype) \
  X(xf2type) \
  X(xst) \
  X(vector_vv) \
  X(vector_vx) \
  X(vector_vi) \
  X(vector_viu) \
  X(vector_vvm) \
  X(vector_vxm) \
  X(vector_vim) \
  X(vector_v) \
  X(vector_multiplyadd_vv) \
  X(vector_multiplyadd_vx) \
  X(vector_vf) \
  X(vector_multiplyadd_vf) \
  X(vector_viu_z6)
// clang-format on

#define DISASM_BUILDER_DECLARE(b) \
  void add_##b##_insn(disassembler_t* d, const char* name, uint32_t match, uint32_t mask);
DISASM_BUILDERS(DISASM_BUILDER_DECLARE)
#undef DISASM_BUILDER_DECLARE

// One description with an explicit operand list.
void add_insn_args(disassembler_t* d, const char* name, uint32_t match, uint32_t mask,
                   const std::vector<const arg_t*>& args);

// The description of an instruction table row in its usual form; the
// push and pop stack adjustments depend on the XLEN.
void add_form_insn(disassembler_t* d, const char* name, uint32_t match, uint32_t mask,
                   disasm_form form, unsigned xlen);
