// Decode tables of the 32-bit integer, atomic, bit-manipulation, scalar
// crypto, privileged and hypervisor instructions, and the top-level table.
#include "decode_internal.h"

// Decodes 32-bit words: table_main switches on the major opcode in bits 6:2. For most opcodes PAIR
// runs a format decoder that fills the operand fields of the record, then calls the sub-table.
// Each sub-table picks a handler from funct3, funct7, imm12 or whole-word patterns. Several
// sub-tables first test register or immediate shapes (rd equal to rs1, a zero register, immediate
// 0, 1 or -1) and return a table_c_ or table_p_ entry. Tests that read s->src2.imm rely on the
// format decoder having run first. Unknown opcodes reach table_inv; sub-tables return EXEC_ID_inv.
#define W(s) ((uint64_t)get_instr(s))
#define M(s, pat) PAT_MATCH(W(s), pat)
#define FUNCT3(s) BITS(W(s), 14, 12)
#define FUNCT7(s) BITS(W(s), 31, 25)
#define RD(s) BITS(W(s), 11, 7)
#define RS1(s) BITS(W(s), 19, 15)
#define RS2(s) BITS(W(s), 24, 20)
#define IMM12(s) BITS(W(s), 31, 20)

// Runs a format decoder, then a table.
#define PAIR(s, fmt, table) (decode_##fmt(s, 0), table(s))

// The comma operator in PAIR runs the format decoder before the table. table_op_fp, table_system
// and the trap instruction are called without one; table_system runs its own for the CSR forms.
int table_main(Decode *s) {
  switch (BITS(W(s), 6, 2)) {
    case 0b00000: return PAIR(s, load, table_load);
    case 0b00001: return PAIR(s, fload, table_fload);
    case 0b00011:
      if (M(s, "??????? ????? ????? 010 00000 ????? ??")) return PAIR(s, R, table_cbo);
      return PAIR(s, I, table_mem_fence);
    case 0b00100: return PAIR(s, I, table_op_imm);
    case 0b00101: return PAIR(s, auipc, table_auipc);
    case 0b00110: return PAIR(s, I, table_op_imm32);
    case 0b01000: return PAIR(s, store, table_store);
    case 0b01001: return PAIR(s, fstore, table_fstore);
    case 0b01011: return PAIR(s, R, table_atomic);
    case 0b01100:
      if (FUNCT7(s) == 0b0000001) return PAIR(s, R, table_rvm);
      return PAIR(s, R, table_op);
    case 0b01101: return PAIR(s, U, table_lui);
    case 0b01110:
      if (FUNCT7(s) == 0b0000001) return PAIR(s, R, table_rvm32);
      return PAIR(s, R, table_op32);
    case 0b10000:
    case 0b10001:
    case 0b10010:
    // The four fused multiply-add opcodes share the R4 decoder and one dispatch table.
    case 0b10011: return PAIR(s, R4, table_fmadd_dispatch);
    case 0b10100: return table_op_fp(s);
    case 0b10101: return PAIR(s, OP_V, table_OP_V);
    case 0b11000: return PAIR(s, B, table_branch);
    case 0b11001:
      // JALR exists only with funct3 0; other values break out to table_inv.
      if (FUNCT3(s) == 0) return PAIR(s, I, table_jalr_dispatch);
      break;
    case 0b11010:
      // The interpreter's own trap instruction; rs1 is free.
      if (M(s, "000000000000 ????? 000 00000 ????? ??")) return table_vorel_trap(s);
      break;
    case 0b11011: return PAIR(s, J, table_jal_dispatch);
    case 0b11100: return table_system(s);
    default: break;
  }
  return table_inv(s);
}

int table_load(Decode *s) {
  switch (FUNCT3(s)) {
    // Only funct3 values 0 to 6 are loads; 7 is invalid.
    case 0: return MMU_LEAF(s, lb);
    case 1: return MMU_LEAF(s, lh);
    case 2: return MMU_LEAF(s, lw);
    case 3: return MMU_LEAF(s, ld);
    case 4: return MMU_LEAF(s, lbu);
    case 5: return MMU_LEAF(s, lhu);
    case 6: return MMU_LEAF(s, lwu);
    default: return EXEC_ID_inv;
  }
}

int table_store(Decode *s) {
  switch (FUNCT3(s)) {
    // Only funct3 0 to 3 are stores; 4 to 7 are invalid.
    case 0: return MMU_LEAF(s, sb);
    case 1: return MMU_LEAF(s, sh);
    case 2: return MMU_LEAF(s, sw);
    case 3: return MMU_LEAF(s, sd);
    default: return EXEC_ID_inv;
  }
}

int table_mem_fence(Decode *s) {
  // The exact word is tested before funct3 because its funct3 is 0 and it would otherwise decode
  // as a plain fence.
  if (W(s) == 0x0100000f) return table_pause(s);
  if (FUNCT3(s) == 0) return table_fence(s);
  if (FUNCT3(s) == 1) return table_fence_i(s);
  return EXEC_ID_inv;
}

int table_cbo(Decode *s) {
  // Only imm12 values 0, 1, 2 and 4 are defined; 3 and all others are invalid.
  switch (IMM12(s)) {
    case 0: return MMU_LEAF(s, cbo_inval);
    case 1: return MMU_LEAF(s, cbo_clean);
    case 2: return MMU_LEAF(s, cbo_flush);
    case 4: return MMU_LEAF(s, cbo_zero);
    default: return EXEC_ID_inv;
  }
}

// addi rd, rd, imm (also C.ADDI).
int table_c_addi_dispatch(Decode *s) {
  // The cast to sword_t makes the -1 comparison signed, so only an immediate of exactly 1 or -1
  // picks the increment or decrement handlers.
  if ((sword_t)s->src2.imm == 1) return table_p_inc(s);
  if ((sword_t)s->src2.imm == -1) return table_p_dec(s);
  return table_c_addi(s);
}

// addi rd, rs1, imm with rd != rs1.
int table_addi_dispatch(Decode *s) {
  // With rs1 x0 the word loads a constant: immediate 0 and 1 have their own handlers and any other
  // value goes to table_c_li. With rs1 nonzero and immediate 0 it is a register move.
  if (RS1(s) == 0) {
    if (s->src2.imm == 0) return table_p_li_0(s);
    if (s->src2.imm == 1) return table_p_li_1(s);
    return table_c_li(s);
  }
  if (s->src2.imm == 0) return table_c_mv(s);
  return table_addi(s);
}

int table_op_imm(Decode *s) {
  // The rd == rs1 variants are tried first, including rd = rs1 = x0. A word with rd == rs1 whose
  // funct3 or shift pattern is not listed, such as slti, falls through to the general switch
  // below.
  if (RD(s) == RS1(s)) {
    if (FUNCT3(s) == 0) return table_c_addi_dispatch(s);
    if (FUNCT3(s) == 7) return table_c_andi(s);
    if (M(s, "000000 ?????? ????? 001 ????? ????? ??")) return table_c_slli(s);
    if (M(s, "000000 ?????? ????? 101 ????? ????? ??")) return table_c_srli(s);
    if (M(s, "010000 ?????? ????? 101 ????? ????? ??")) return table_c_srai(s);
  }
  switch (FUNCT3(s)) {
    case 0: return table_addi_dispatch(s);
    case 2: return table_slti(s);
    case 3: return table_sltui(s);
    case 4: return table_xori(s);
    case 6: return table_ori(s);
    case 7: return table_andi(s);
    default: break;
  }
  // The shifts use a 6-bit funct6 and a 6-bit shift amount, so a shift amount of 32 or more, with
  // bit 25 set, still matches.
  if (M(s, "000000 ?????? ????? 001 ????? ????? ??")) return table_slli(s);
  if (M(s, "000000 ?????? ????? 101 ????? ????? ??")) return table_srli(s);
  if (M(s, "010000 ?????? ????? 101 ????? ????? ??")) return table_srai(s);
  // Zbs
  if (M(s, "001010 ?????? ????? 001 ????? ????? ??")) return table_bseti(s);
  if (M(s, "010010 ?????? ????? 001 ????? ????? ??")) return table_bclri(s);
  if (M(s, "011010 ?????? ????? 001 ????? ????? ??")) return table_binvi(s);
  if (M(s, "010010 ?????? ????? 101 ????? ????? ??")) return table_bexti(s);
  // Zbb, Zbkb
  if (FUNCT3(s) == 5) {
    switch (IMM12(s)) {
      case 0x287: return table_orc_b(s);
      case 0x6b8: return table_rev8(s);
      case 0x687: return table_revb(s);
      default: break;
    }
    if (M(s, "011000 ?????? ????? 101 ????? ????? ??")) return table_rori(s);
  }
  if (FUNCT3(s) == 1) {
    switch (IMM12(s)) {
      case 0x600: return table_clz(s);
      case 0x601: return table_ctz(s);
      case 0x602: return table_cpop(s);
      case 0x604: return table_sext_b(s);
      case 0x605: return table_sext_h(s);
      // scalar crypto
      case 0x300: return table_aes64im(s);
      case 0x100: return table_sha256sum0(s);
      case 0x101: return table_sha256sum1(s);
      case 0x102: return table_sha256sig0(s);
      case 0x103: return table_sha256sig1(s);
      case 0x104: return table_sha512sum0(s);
      case 0x105: return table_sha512sum1(s);
      case 0x106: return table_sha512sig0(s);
      case 0x107: return table_sha512sig1(s);
      case 0x108: return table_sm3p0(s);
      case 0x109: return table_sm3p1(s);
      default: break;
    }
    if (BITS(W(s), 31, 24) == 0x31) return PAIR(s, aes64ks1i, table_aes64ks1i);
  }
  return EXEC_ID_inv;
}

// C.ADDIW: rd x0 is reserved.
int table_c_addiw_dispatch(Decode *s) {
  // Only an rd of x0 is refused; every other rd goes to the handler.
  if (RD(s) == 0) return EXEC_ID_inv;
  return table_c_addiw(s);
}

int table_op_imm32(Decode *s) {
  if (FUNCT3(s) == 0) {
    // rd == rs1 is tested before the immediate, so addiw x5, x5, 0 takes table_c_addiw. An
    // immediate of 0 with rd != rs1, or with rd = rs1 = x0, takes table_p_sext_w.
    if (RD(s) == RS1(s) && RD(s) != 0) return table_c_addiw(s);
    if (s->src2.imm == 0) return table_p_sext_w(s);
    return table_addiw(s);
  }
  // The 32-bit shifts match a 7-bit funct7 because their shift amount has five bits; slli.uw keeps
  // a 6-bit field and a 6-bit amount.
  if (M(s, "0000000 ????? ????? 001 ????? ????? ??")) return table_slliw(s);
  if (M(s, "0000000 ????? ????? 101 ????? ????? ??")) return table_srliw(s);
  if (M(s, "0100000 ????? ????? 101 ????? ????? ??")) return table_sraiw(s);
  if (M(s, "000010 ?????? ????? 001 ????? ????? ??")) return table_slliuw(s);
  if (FUNCT3(s) == 1) {
    switch (IMM12(s)) {
      case 0x600: return table_clzw(s);
      case 0x601: return table_ctzw(s);
      case 0x602: return table_cpopw(s);
      default: break;
    }
  }
  if (M(s, "0110000 ????? ????? 101 ????? ????? ??")) return table_roriw(s);
  return EXEC_ID_inv;
}

// Packs funct7 and funct3 into one 10-bit key, funct7 * 8 + funct3; OPC(0b0100000, 0b101) = 32 * 8
// + 5 = 261, so every pair has its own case value.
#define OPC(f7, f3) (((f7) << 3) | (f3))

int table_op(Decode *s) {
  uint32_t key = OPC(FUNCT7(s), FUNCT3(s));
  // Only add, xor, or, and and sub have rd == rs1 variants; any other key with rd == rs1 drops
  // into the general switch.
  if (RD(s) == RS1(s)) {
    switch (key) {
      case OPC(0b0000000, 0b000): return table_c_add(s);
      case OPC(0b0000000, 0b100): return table_c_xor(s);
      case OPC(0b0000000, 0b110): return table_c_or(s);
      case OPC(0b0000000, 0b111): return table_c_and(s);
      case OPC(0b0100000, 0b000): return table_c_sub(s);
      default: break;
    }
  }
  switch (key) {
    case OPC(0b0000000, 0b000): return table_add(s);
    case OPC(0b0000000, 0b001): return table_sll(s);
    case OPC(0b0000000, 0b010): return table_slt(s);
    case OPC(0b0000000, 0b011): return table_sltu(s);
    case OPC(0b0000000, 0b100): return table_xor(s);
    case OPC(0b0000000, 0b101): return table_srl(s);
    case OPC(0b0000000, 0b110): return table_or(s);
    case OPC(0b0000000, 0b111): return table_and(s);
    case OPC(0b0100000, 0b000): return table_sub(s);
    case OPC(0b0100000, 0b101): return table_sra(s);
    // Zbc
    case OPC(0b0000101, 0b001): return table_clmul(s);
    case OPC(0b0000101, 0b010): return table_clmulr(s);
    case OPC(0b0000101, 0b011): return table_clmulh(s);
    // Zbb
    case OPC(0b0000101, 0b100): return table_min(s);
    case OPC(0b0000101, 0b101): return table_minu(s);
    case OPC(0b0000101, 0b110): return table_max(s);
    case OPC(0b0000101, 0b111): return table_maxu(s);
    case OPC(0b0100000, 0b100): return table_xnor(s);
    case OPC(0b0100000, 0b110): return table_orn(s);
    case OPC(0b0100000, 0b111): return table_andn(s);
    case OPC(0b0110000, 0b001): return table_rol(s);
    case OPC(0b0110000, 0b101): return table_ror(s);
    // Zba
    case OPC(0b0010000, 0b010): return table_sh1add(s);
    case OPC(0b0010000, 0b100): return table_sh2add(s);
    case OPC(0b0010000, 0b110): return table_sh3add(s);
    // Zbs
    case OPC(0b0010100, 0b001): return table_bset(s);
    case OPC(0b0100100, 0b001): return table_bclr(s);
    case OPC(0b0100100, 0b101): return table_bext(s);
    case OPC(0b0110100, 0b001): return table_binv(s);
    // Zbkb, Zbkx
    case OPC(0b0000100, 0b100): return table_pack(s);
    case OPC(0b0000100, 0b111): return table_packh(s);
    case OPC(0b0010100, 0b010): return table_xpermn(s);
    case OPC(0b0010100, 0b100): return table_xpermb(s);
    // Zkne, Zknd
    case OPC(0b0011001, 0b000): return table_aes64es(s);
    case OPC(0b0011011, 0b000): return table_aes64esm(s);
    case OPC(0b0011101, 0b000): return table_aes64ds(s);
    case OPC(0b0011111, 0b000): return table_aes64dsm(s);
    case OPC(0b0111111, 0b000): return table_aes64ks2(s);
    // Zicond
    case OPC(0b0000111, 0b101): return table_czero_eqz(s);
    case OPC(0b0000111, 0b111): return table_czero_nez(s);
    default: break;
  }
  // Zksed: the byte select in bits 31:30 is free.
  if (M(s, "?? 11000 ????? ????? 000 ????? ????? ??")) return table_sm4ed(s);
  if (M(s, "?? 11010 ????? ????? 000 ????? ????? ??")) return table_sm4ks(s);
  return EXEC_ID_inv;
}

int table_op32(Decode *s) {
  switch (OPC(FUNCT7(s), FUNCT3(s))) {
    // For addw and subw, rd == rs1 selects the table_c_ variant; the other 32-bit operations have
    // none.
    case OPC(0b0000000, 0b000): return RD(s) == RS1(s) ? table_c_addw(s) : table_addw(s);
    case OPC(0b0100000, 0b000): return RD(s) == RS1(s) ? table_c_subw(s) : table_subw(s);
    case OPC(0b0000000, 0b001): return table_sllw(s);
    case OPC(0b0000000, 0b101): return table_srlw(s);
    case OPC(0b0100000, 0b101): return table_sraw(s);
    case OPC(0b0000100, 0b000): return table_adduw(s);
    case OPC(0b0010000, 0b010): return table_sh1adduw(s);
    case OPC(0b0010000, 0b100): return table_sh2adduw(s);
    case OPC(0b0010000, 0b110): return table_sh3adduw(s);
    case OPC(0b0110000, 0b001): return table_rolw(s);
    case OPC(0b0110000, 0b101): return table_rorw(s);
    // zext.h is packw with rs2 x0 and computes the same value.
    case OPC(0b0000100, 0b100): return table_packw(s);
    default: return EXEC_ID_inv;
  }
}

// All eight funct3 values are mapped; 7 reaches table_remu through the default.
int table_rvm(Decode *s) {
  switch (FUNCT3(s)) {
    case 0: return table_mul(s);
    case 1: return table_mulh(s);
    case 2: return table_mulhsu(s);
    case 3: return table_mulhu(s);
    case 4: return table_div(s);
    case 5: return table_divu(s);
    case 6: return table_rem(s);
    default: return table_remu(s);
  }
}

// funct3 1, 2 and 3 have no 32-bit multiply form and are invalid.
int table_rvm32(Decode *s) {
  switch (FUNCT3(s)) {
    case 0: return table_mulw(s);
    case 4: return table_divw(s);
    case 5: return table_divuw(s);
    case 6: return table_remw(s);
    case 7: return table_remuw(s);
    default: return EXEC_ID_inv;
  }
}

int table_atomic(Decode *s) {
  // funct5 selects the operation and funct3 the width. Bits 26:25 are not tested here. LR
  // additionally requires rs2 to be 0.
  uint32_t funct5 = BITS(W(s), 31, 27);
  uint32_t f3 = FUNCT3(s);
  if (f3 == 0b011) {
    switch (funct5) {
      case 0b00010: return RS2(s) == 0 ? table_lr_d(s) : EXEC_ID_inv;
      case 0b00011: return table_sc_d(s);
      case 0b00001: return table_amoswap_d(s);
      case 0b00000: return table_amoadd_d(s);
      case 0b00100: return table_amoxor_d(s);
      case 0b01100: return table_amoand_d(s);
      case 0b01000: return table_amoor_d(s);
      case 0b10000: return table_amomin_d(s);
      case 0b10100: return table_amomax_d(s);
      case 0b11000: return table_amominu_d(s);
      case 0b11100: return table_amomaxu_d(s);
      default: break;
    }
  }
  if (f3 == 0b010) {
    switch (funct5) {
      case 0b00010: return RS2(s) == 0 ? table_lr_w(s) : EXEC_ID_inv;
      case 0b00011: return table_sc_w(s);
      case 0b00001: return table_amoswap_w(s);
      case 0b00000: return table_amoadd_w(s);
      case 0b00100: return table_amoxor_w(s);
      case 0b01100: return table_amoand_w(s);
      case 0b01000: return table_amoor_w(s);
      case 0b10000: return table_amomin_w(s);
      case 0b10100: return table_amomax_w(s);
      case 0b11000: return table_amominu_w(s);
      case 0b11100: return table_amomaxu_w(s);
      default: break;
    }
  }
  // funct5 00101 is absent from both width switches, so it leaves them through their defaults. It
  // is then matched here for funct3 010, 011 or 100.
  if (funct5 == 0b00101) {
    if (f3 == 0b010) return table_amocas_w(s);
    if (f3 == 0b011) return table_amocas_d(s);
    if (f3 == 0b100) return table_amocas_q(s);
  }
  return EXEC_ID_inv;
}

int table_branch(Decode *s) {
  uint32_t f3 = FUNCT3(s);
  // When rs2 is x0, beq, bne, blt and bge get zero-compare handlers; bltu and bgeu fall to the
  // general switch. The rs1-is-x0 forms are tried only when rs2 is nonzero, so a word with both x0
  // takes the first branch. funct3 2 and 3 are invalid.
  if (RS2(s) == 0) {
    switch (f3) {
      case 0: return table_c_beqz(s);
      case 1: return table_c_bnez(s);
      case 4: return table_p_bltz(s);
      case 5: return table_p_bgez(s);
      default: break;
    }
  } else if (RS1(s) == 0) {
    if (f3 == 4) return table_p_bgtz(s);
    if (f3 == 5) return table_p_blez(s);
  }
  switch (f3) {
    case 0: return table_beq(s);
    case 1: return table_bne(s);
    case 4: return table_blt(s);
    case 5: return table_bge(s);
    case 6: return table_bltu(s);
    case 7: return table_bgeu(s);
    default: return EXEC_ID_inv;
  }
}

int table_jal_dispatch(Decode *s) {
  // rd x0 and rd x1 have their own handlers; every other rd is a plain jal.
  if (RD(s) == 0) return table_c_j(s);
  if (RD(s) == 1) return table_p_jal(s);
  return table_jal(s);
}

int table_jalr_dispatch(Decode *s) {
  // Only rd x0 with a zero offset takes a special form, table_p_ret when rs1 is x1 and table_c_jr
  // otherwise; everything else is a plain jalr.
  if (RD(s) == 0 && s->src2.imm == 0) {
    return RS1(s) == 1 ? table_p_ret(s) : table_c_jr(s);
  }
  return table_jalr(s);
}

int table_system(Decode *s) {
  // funct3 0 and 4 go to their tables without a format decoder. The CSR forms use the csr decoder
  // for register operands (1 to 3) and csri for immediates (5 to 7), and 7 falls to the default.
  switch (FUNCT3(s)) {
    case 0: return table_priv(s);
    case 1: return PAIR(s, csr, table_csrrw);
    case 2: return PAIR(s, csr, table_csrrs);
    case 3: return PAIR(s, csr, table_csrrc);
    case 4: return table_privm(s);
    case 5: return PAIR(s, csri, table_csrrwi);
    case 6: return PAIR(s, csri, table_csrrsi);
    default: return PAIR(s, csri, table_csrrci);
  }
}

int table_priv(Decode *s) {
  // sfence.vma is matched on funct7, funct3 0, rd 0 and the opcode, with rs1 and rs2 open. The
  // fixed whole words come next. Without CONFIG_RV_ZAWRS the wait words fall through to the
  // remaining tests, which they do not match.
  if (M(s, "0001001 ????? ????? 000 00000 11100 11")) return PAIR(s, R, table_sfence_vma);
  switch (W(s)) {
    case 0x00000073: return table_ecall(s);
    case 0x00100073: return table_ebreak(s);
    case 0x10200073: return table_sret(s);
    case 0x30200073: return table_mret(s);
    case 0x70200073: return table_mnret(s);
    case 0x10500073: return table_wfi(s);
#ifdef CONFIG_RV_ZAWRS
    case 0x00d00073: return table_wrs_nto(s);
    case 0x01d00073: return table_wrs_sto(s);
#endif
    default: break;
  }
  if (M(s, "0010001 ????? ????? 000 00000 11100 11")) return PAIR(s, R, table_hfence_vvma);
  if (M(s, "0110001 ????? ????? 000 00000 11100 11")) return PAIR(s, R, table_hfence_gvma);
  if (W(s) == 0x18000073) return table_sfence_w_inval(s);
  if (W(s) == 0x18100073) return table_sfence_inval_ir(s);
  if (M(s, "0001011 ????? ????? 000 00000 11100 11")) return PAIR(s, R, table_sinval_vma);
  if (M(s, "0010011 ????? ????? 000 00000 11100 11")) return PAIR(s, R, table_hinval_vvma);
  if (M(s, "0110011 ????? ????? 000 00000 11100 11")) return PAIR(s, R, table_hinval_gvma);
  return EXEC_ID_inv;
}

int table_privm(Decode *s) {
  // Zimop: the n bits are free.
  if (M(s, "1?00??0111?? ????? 100 ????? 11100 11")) return PAIR(s, I, table_mop_r_n);
  if (M(s, "1?00??1 ????? ????? 100 ????? 11100 11")) return PAIR(s, R, table_mop_rr_n);
  // Hypervisor loads need an exact imm12, which fixes funct7 and the rs2 field together.
  switch (IMM12(s)) {
    case 0x600: return PAIR(s, hlv, table_hlv_b);
    case 0x601: return PAIR(s, hlv, table_hlv_bu);
    case 0x640: return PAIR(s, hlv, table_hlv_h);
    case 0x641: return PAIR(s, hlv, table_hlv_hu);
    case 0x680: return PAIR(s, hlv, table_hlv_w);
    case 0x681: return PAIR(s, hlv, table_hlv_wu);
    case 0x6c0: return PAIR(s, hlv, table_hlv_d);
    case 0x643: return PAIR(s, hlv, table_hlvx_hu);
    case 0x683: return PAIR(s, hlv, table_hlvx_wu);
    default: break;
  }
  // Hypervisor stores need rd 0 and are matched on funct7 alone, leaving rs1 and rs2 open.
  if (RD(s) == 0) {
    switch (FUNCT7(s)) {
      case 0b0110001: return PAIR(s, hsv, table_hsv_b);
      case 0b0110011: return PAIR(s, hsv, table_hsv_h);
      case 0b0110101: return PAIR(s, hsv, table_hsv_w);
      case 0b0110111: return PAIR(s, hsv, table_hsv_d);
      default: break;
    }
  }
  return EXEC_ID_inv;
}
