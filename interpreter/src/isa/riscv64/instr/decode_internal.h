// Shared by the decode tables: operand and format decoders, the
// one-instruction tables and the hart state that decode reads.
#pragma once

#include "decode.h"
#include "pattern.h"
#include "state_seam.h"

// Sign-extends the low `len` bits of x.
#define SEXT(x, len) ((int64_t)((uint64_t)(x) << (64 - (len))) >> (64 - (len)))

// ---- operand decoders -------------------------------------------------------

void decode_op_r(Decode *s, Operand *op, word_t val, bool is_read);
void decode_op_fr(Decode *s, Operand *op, word_t val, bool is_read);
void decode_op_i(Decode *s, Operand *op, word_t val, bool hex);
// Replaces the text of a memory operand with "imm(reg)" or "(reg)".
void operand_mem_text(Operand *op, sword_t imm, uint32_t reg);
void operand_paren_text(Operand *op, uint32_t reg);
// Gives an operand the text of a register name without changing its value.
void operand_set_text(Operand *op, const char *text);

// ---- 32-bit format decoders --------------------------------------------------

// clang-format off
#define FORMAT_DECODERS(f)                                                   \
  f(I) f(R) f(U) f(auipc) f(J) f(B) f(S) f(load) f(store) f(fload) f(fstore) \
  f(fr) f(R4) f(fr2r) f(r2fr) f(csr) f(csri) f(hlv) f(hsv) f(OP_V)          \
  f(aes64ks1i) f(empty)
// clang-format on

#define DECL_FORMAT(fmt) void decode_##fmt(Decode *s, int width);
FORMAT_DECODERS(DECL_FORMAT)
#undef DECL_FORMAT

// ---- one-instruction tables ------------------------------------------------

// Writes the trace text of instruction `id` with the template of its list and
// returns `id`.
int decode_leaf(Decode *s, int id);

#define DEF_LEAF_TABLE(name) \
  static inline int table_##name(Decode *s) { return decode_leaf(s, EXEC_ID_##name); }
INSTR_ALL(DEF_LEAF_TABLE)
#undef DEF_LEAF_TABLE

// The plain or the translated-access form of a memory handler, by the data
// translation state at decode time.
#define MMU_LEAF(s, name) \
  (get_data_mmu_state() == MMU_TRANSLATE ? table_##name##_mmu(s) : table_##name(s))

// ---- decode tables ---------------------------------------------------------

int table_main(Decode *s);
int table_load(Decode *s);
int table_store(Decode *s);
int table_mem_fence(Decode *s);
int table_cbo(Decode *s);
int table_op_imm(Decode *s);
int table_addi_dispatch(Decode *s);
int table_c_addi_dispatch(Decode *s);
int table_op_imm32(Decode *s);
int table_c_addiw_dispatch(Decode *s);
int table_op(Decode *s);
int table_op32(Decode *s);
int table_rvm(Decode *s);
int table_rvm32(Decode *s);
int table_atomic(Decode *s);
int table_branch(Decode *s);
int table_jal_dispatch(Decode *s);
int table_jalr_dispatch(Decode *s);
int table_system(Decode *s);
int table_priv(Decode *s);
int table_privm(Decode *s);

int table_rvc(Decode *s);  // quadrants 00, 01 and 10

int table_fload(Decode *s);
int table_fstore(Decode *s);
int table_fmadd_dispatch(Decode *s);
int table_fmadd_d_dispatch(Decode *s);
int table_fmadd_h_dispatch(Decode *s);
int table_op_fp(Decode *s);
int table_op_fp_d(Decode *s);
int table_op_zfh(Decode *s);
int table_op_zfa(Decode *s);

int table_OP_V(Decode *s);
int table_vopivv(Decode *s);
int table_vopivx(Decode *s);
int table_vopivi(Decode *s);
int table_vopmvv(Decode *s);
int table_vopmvx(Decode *s);
int table_vopfvv(Decode *s);
int table_vopfvf(Decode *s);
int table_vsetvl_dispatch(Decode *s);
int table_vwxunary0_dispatch(Decode *s);
int table_vxunary0_dispatch(Decode *s);
int table_vmunary0_dispatch(Decode *s);
int table_vrxunary0_dispatch(Decode *s);
int table_vwfunary0_dispatch(Decode *s);
int table_vfunary0_dispatch(Decode *s);
int table_vfunary1_dispatch(Decode *s);
int table_vrfunary0_dispatch(Decode *s);
int table_vload(Decode *s);
int table_vload_mmu(Decode *s);
int table_vstore(Decode *s);
int table_vstore_mmu(Decode *s);
// Operand set-up of vector stores, run before table_vstore(_mmu).
void decode_vstore(Decode *s, int width);

// What `exec_inv` does: illegal instruction, raised while executing.
[[noreturn]] void decode_raise_illegal(Decode *s);
