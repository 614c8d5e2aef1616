// The encodings and operand forms of the instruction table as constants:
// MATCH_add, MASK_add, FORM_add ... for every row.
#pragma once

#include <cstdint>

#include "disasm/disasm.h"

namespace disasm_enc {
#define DISASM_ENC(name, match, mask, ext, form, ...) \
  constexpr uint32_t MATCH_##name = (match); \
  constexpr uint32_t MASK_##name = (mask); \
  constexpr disasm_form FORM_##name = disasm_form::form;
#define DEFINE_INSN DISASM_ENC
#define DEFINE_INSN_FORM DISASM_ENC
#include "riscv/insn_list.h"
#undef DEFINE_INSN
#undef DEFINE_INSN_FORM
#undef DISASM_ENC

// Instruction fields, for the narrowed forms built from a row.
constexpr uint32_t RD = insn_t::RD.mask();
constexpr uint32_t RS1 = insn_t::RS1.mask();
constexpr uint32_t RS2 = insn_t::RS2.mask();
constexpr uint32_t IMM12 = insn_t::IMM12.mask();
constexpr uint32_t ALL = 0xffffffff;
}  // namespace disasm_enc
