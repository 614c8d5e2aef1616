// The encodings and operand forms of the instruction table as constants:
// MATCH_add, MASK_add, FORM_add, ... for every row.
#pragma once

#include <cstdint>

#include "disasm/disasm.h"

namespace disasm_enc {
#define DISASM_ENC(name, match, mask, ext, form)  \
  constexpr uint32_t MATCH_##name = (match);      \
  constexpr uint32_t MASK_##name = (mask);        \
  constexpr disasm_form FORM_##name = disasm_form::form;
#define DEFINE_INSN DISASM_ENC
#define DEFINE_INSN_FORM DISASM_ENC
#include "riscv/insn_list.h"
#undef DEFINE_INSN
#undef DEFINE_INSN_FORM
#undef DISASM_ENC

// Instruction fields, for the narrowed forms built from a row.
constexpr uint32_t RD = 0x1f << 7;
constexpr uint32_t RS1 = 0x1f << 15;
constexpr uint32_t RS2 = 0x1f << 20;
constexpr uint32_t IMM12 = 0xfffu << 20;
constexpr uint32_t ALL = 0xffffffff;
}  // namespace disasm_enc
