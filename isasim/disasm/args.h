// The operand printers of the disassembler: one static object each.
#pragma once

#include "disasm/disasm.h"

// clang-format off
#define DISASM_ARGS(X) \
  /* registers */ \
  X(xrd) \
  X(xrs1) \
  X(xrs2) \
  X(xrs3) \
  X(frd) \
  X(frs1) \
  X(frs2) \
  X(frs3) \
  X(vd) \
  X(vs1) \
  X(vs2) \
  X(vs3) \
  X(rvc_rs1) \
  X(rvc_rs2) \
  X(rvc_fp_rs2) \
  X(rvc_rs1s) \
  X(rvc_rs2s) \
  X(rvc_fp_rs2s) \
  X(rvc_r1s) \
  X(rvc_r2s) \
  X(rvc_sp) \
  X(rvc_ra) \
  X(rvc_t0) \
  X(v0) \
  /* immediates */ \
  X(imm) \
  X(shamt) \
  X(zimm5) \
  X(v_zimm6) \
  X(v_simm5) \
  X(rvc_imm) \
  X(rvc_shamt) \
  X(rvc_addi4spn_imm) \
  X(rvc_addi16sp_imm) \
  X(rvcm_jt_index) \
  X(bs) \
  X(rcon) \
  X(bigimm) \
  X(rvc_uimm) \
  /* memory operands */ \
  X(load_address) \
  X(store_address) \
  X(base_only_address) \
  X(v_address) \
  X(rvb_b_address) \
  X(rvb_h_address) \
  X(rvc_lwsp_address) \
  X(rvc_ldsp_address) \
  X(rvc_swsp_address) \
  X(rvc_sdsp_address) \
  X(rvc_lw_address) \
  X(rvc_ld_address) \
  /* targets */ \
  X(branch_target) \
  X(jump_target) \
  X(rvc_branch_target) \
  X(rvc_jump_target) \
  /* special */ \
  X(csr) \
  X(fli_imm) \
  X(vm) \
  X(v_vtype) \
  X(iorw) \
  X(rvcm_pushpop_rlist) \
  X(rvcm_push_stack_adj_32) \
  X(rvcm_push_stack_adj_64) \
  X(rvcm_pop_stack_adj_32) \
  X(rvcm_pop_stack_adj_64)
// clang-format on

namespace disasm_args {
// Each name in the list becomes one extern declaration of a const arg_t reference, so adding a
// printer means adding its name here and defining an object of that name. A name that is used
// without a definition fails at link time.
#define DISASM_ARG_DECLARE(name) extern const arg_t& name;
// The declarations sit inside disasm_args. Callers either qualify them or use a using-directive,
// as builders.cc does, and take their addresses (&xrd) to fill operand lists.
DISASM_ARGS(DISASM_ARG_DECLARE)
#undef DISASM_ARG_DECLARE
}  // namespace disasm_args
