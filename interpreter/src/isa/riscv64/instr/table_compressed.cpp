// Decode of 16-bit instructions (C with Zcd, Zcb and Zcmop).  Each one is
// decoded into the operands of an existing handler.
#include "decode_internal.h"

// H widens the fetched instruction to 32 bits; every helper below reads only bits 15..0 of it,
// which hold the whole 16-bit encoding.
#define H(s) ((uint32_t)get_instr(s))
// CB yields bits hi down to lo inclusive, right-aligned, so CB(s, 12, 12) is a single 0 or 1 and
// CB(s, 4, 2) ranges 0..7.
#define CB(s, hi, lo) ((uint32_t)BITS(H(s), hi, lo))
#define CM(s, pat) PAT_MATCH(H(s), pat)

// Register fields.
static inline uint32_t c_rd(Decode *s) { return CB(s, 11, 7); }  // also rs1
// Full 5-bit register field in bits 6..2, so any of x0..x31 can be named here, unlike the 3-bit
// primed fields below.
static inline uint32_t c_rs2(Decode *s) { return CB(s, 6, 2); }
// The 3-bit field reaches only x8..x15: field 0b000 gives 8 and field 0b011 gives 11.
static inline uint32_t c_rdp(Decode *s) { return CB(s, 4, 2) + 8; }   // rd', rs2'
static inline uint32_t c_rs1p(Decode *s) { return CB(s, 9, 7) + 8; }  // rs1', rd'

// Immediates, assembled from their scattered fields.
static inline sword_t c_imm6(Decode *s) { return SEXT((CB(s, 12, 12) << 5) | CB(s, 6, 2), 6); }
// Unsigned 6-bit value with bit 12 as bit 5, range 0..63; shifts use it as their amount, so bit 12
// set gives shifts of 32..63.
static inline word_t c_uimm6(Decode *s) { return (CB(s, 12, 12) << 5) | CB(s, 6, 2); }
// Places bits 12..11 at 5..4, 10..7 at 9..6, bit 6 at 2 and bit 5 at 3, giving a multiple of 4 in
// 0..1020 with bits 1..0 always zero.
static inline word_t c_addi4spn_imm(Decode *s) {
  return (CB(s, 12, 11) << 4) | (CB(s, 10, 7) << 6) | (CB(s, 6, 6) << 2) | (CB(s, 5, 5) << 3);
}
// Places bit 12 at 9, bit 6 at 4, bit 5 at 6, bits 4..3 at 8..7 and bit 2 at 5, then sign-extends
// from 10 bits, so the result is a multiple of 16 in -512..496.
static inline sword_t c_addi16sp_imm(Decode *s) {
  return SEXT((CB(s, 12, 12) << 9) | (CB(s, 6, 6) << 4) | (CB(s, 5, 5) << 6) | (CB(s, 4, 3) << 7) |
                  (CB(s, 2, 2) << 5),
              10);
}
// Word offset: bits 12..10 at 5..3, bit 6 at 2, bit 5 at 6, so a multiple of 4 in 0..124.
static inline word_t c_lw_imm(Decode *s) {
  return (CB(s, 12, 10) << 3) | (CB(s, 6, 6) << 2) | (CB(s, 5, 5) << 6);
}
// Doubleword offset: bits 12..10 at 5..3, bits 6..5 at 7..6, a multiple of 8 in 0..248; C.FLD and
// C.FSD reuse it.
static inline word_t c_ld_imm(Decode *s) { return (CB(s, 12, 10) << 3) | (CB(s, 6, 5) << 6); }
// Byte offset of the Zcb forms: bit 5 becomes bit 1 and bit 6 bit 0, so 0..3.
static inline word_t c_lb_imm(Decode *s) { return (CB(s, 5, 5) << 1) | CB(s, 6, 6); }
// Halfword offset: only bit 5 is used, so it is 0 or 2; bit 6 is left to choose the opcode.
static inline word_t c_lh_imm(Decode *s) { return CB(s, 5, 5) << 1; }
// bits 12 at 5, 6..4 at 4..2, 3..2 at 7..6: a multiple of 4 in 0..252, added to sp.
static inline word_t c_lwsp_imm(Decode *s) {
  return (CB(s, 12, 12) << 5) | (CB(s, 6, 4) << 2) | (CB(s, 3, 2) << 6);
}
// bit 12 at 5, 6..5 at 4..3, 4..2 at 8..6: a multiple of 8 in 0..504.
static inline word_t c_ldsp_imm(Decode *s) {
  return (CB(s, 12, 12) << 5) | (CB(s, 6, 5) << 3) | (CB(s, 4, 2) << 6);
}
static inline word_t c_swsp_imm(Decode *s) { return (CB(s, 12, 9) << 2) | (CB(s, 8, 7) << 6); }
// Bits 12..10 at 5..3 and 9..7 at 8..6, a multiple of 8 in 0..504.
static inline word_t c_sdsp_imm(Decode *s) { return (CB(s, 12, 10) << 3) | (CB(s, 9, 7) << 6); }
// Jump offset sign-extended from 12 bits, always even, range -2048..2046; with only bit 12 set it
// becomes bit 11 and sign-extends to -2048.
static inline sword_t c_j_offset(Decode *s) {
  return SEXT((CB(s, 12, 12) << 11) | (CB(s, 11, 11) << 4) | (CB(s, 10, 9) << 8) |
                  (CB(s, 8, 8) << 10) | (CB(s, 7, 7) << 6) | (CB(s, 6, 6) << 7) |
                  (CB(s, 5, 3) << 1) | (CB(s, 2, 2) << 5),
              12);
}
// Branch offset sign-extended from 9 bits, always even, range -256..254.
static inline sword_t c_b_offset(Decode *s) {
  return SEXT((CB(s, 12, 12) << 8) | (CB(s, 11, 10) << 3) | (CB(s, 6, 5) << 6) |
                  (CB(s, 4, 3) << 1) | (CB(s, 2, 2) << 5),
              9);
}

// ---- format decoders ----------------------------------------------------

static void decode_CI_simm(Decode *s) {
  // rd serves as both destination and first source, so the compressed add-immediate form becomes
  // rd = rd + imm; the last argument is false for the register only written and true for those
  // read.
  decode_op_r(s, &s->dest, c_rd(s), false);
  decode_op_r(s, &s->src1, c_rd(s), true);
  decode_op_i(s, &s->src2, c_imm6(s), false);
}

static void decode_C_LI(Decode *s) {
  // src1 is x0, so the shared handler computes 0 + imm and rd gets the sign-extended 6-bit value.
  decode_op_r(s, &s->dest, c_rd(s), false);
  decode_op_r(s, &s->src1, 0, true);
  decode_op_i(s, &s->src2, c_imm6(s), false);
}

static void decode_CI_simm_lui(Decode *s) {
  decode_op_r(s, &s->dest, c_rd(s), false);
  // The 6-bit signed value is shifted into bits 17..12: field 0b100000 gives -32, and -32 << 12 is
  // -131072; the unshifted value stays in src2.
  decode_op_i(s, &s->src1, c_imm6(s) << 12, false);
  // Only the text of src1 changes to the name of rd; its value stays the shifted immediate.
  operand_set_text(&s->src1, regsl[c_rd(s)]);
  decode_op_i(s, &s->src2, c_imm6(s), false);
}

static void decode_C_ADDI16SP(Decode *s) {
  // sp (x2) is both read and written, with the scaled signed immediate as src2.
  decode_op_r(s, &s->dest, 2, false);
  decode_op_r(s, &s->src1, 2, true);
  decode_op_i(s, &s->src2, c_addi16sp_imm(s), false);
}

static void decode_C_ADDI4SPN(Decode *s) {
  // rd' = sp + the unsigned scaled immediate; the destination is limited to x8..x15.
  decode_op_r(s, &s->dest, c_rdp(s), false);
  decode_op_r(s, &s->src1, 2, true);
  decode_op_i(s, &s->src2, c_addi4spn_imm(s), false);
}

static void decode_CI_uimm(Decode *s) {
  // Same register layout as decode_CI_simm but with the unsigned 0..63 shift amount.
  decode_op_r(s, &s->dest, c_rd(s), false);
  decode_op_r(s, &s->src1, c_rd(s), true);
  decode_op_i(s, &s->src2, c_uimm6(s), false);
}

static void decode_CB_shift(Decode *s) {
  // rs1' is read and overwritten; the shift amount is the unsigned 6-bit field.
  decode_op_r(s, &s->dest, c_rs1p(s), false);
  decode_op_r(s, &s->src1, c_rs1p(s), true);
  decode_op_i(s, &s->src2, c_uimm6(s), false);
}

static void decode_CB_andi(Decode *s) {
  // Like decode_CB_shift, but the immediate is sign-extended, so a field of 0b111111 masks with
  // -1.
  decode_op_r(s, &s->dest, c_rs1p(s), false);
  decode_op_r(s, &s->src1, c_rs1p(s), true);
  decode_op_i(s, &s->src2, c_imm6(s), false);
}

static void decode_CA(Decode *s) {
  // rd' = rd' op rs2', with both registers limited to x8..x15.
  decode_op_r(s, &s->dest, c_rs1p(s), false);
  decode_op_r(s, &s->src1, c_rs1p(s), true);
  decode_op_r(s, &s->src2, c_rdp(s), true);
}

static void decode_CU(Decode *s) {
  // Unary Zcb operations read and write rs1' and set no src2.
  decode_op_r(s, &s->dest, c_rs1p(s), false);
  decode_op_r(s, &s->src1, c_rs1p(s), true);
}

static void decode_CB(Decode *s) {
  // The absolute target pc + offset is computed here and stored as the dest immediate; src2 is x0,
  // so the branch handlers compare rs1' with zero.
  decode_op_i(s, &s->dest, s->pc + c_b_offset(s), true);
  decode_op_r(s, &s->src1, c_rs1p(s), true);
  decode_op_r(s, &s->src2, 0, true);
}

// Only the absolute target is set; no destination register is decoded for this form.
static void decode_CJ(Decode *s) { decode_op_i(s, &s->src1, s->pc + c_j_offset(s), true); }

static void decode_C_JR(Decode *s) { decode_op_r(s, &s->src1, c_rd(s), true); }

// rd = rs2 + x0; src2 holds x0 so an add-style handler yields a plain copy.
static void decode_C_MOV(Decode *s) {
  decode_op_r(s, &s->dest, c_rd(s), false);
  decode_op_r(s, &s->src1, c_rs2(s), true);
  decode_op_r(s, &s->src2, 0, true);
}

static void decode_C_JALR(Decode *s) {
  // The return address goes to x1, the target comes from the register in bits 11..7, and src2
  // gives a zero offset.
  decode_op_r(s, &s->dest, 1, false);
  decode_op_r(s, &s->src1, c_rd(s), true);
  decode_op_i(s, &s->src2, 0, true);
}

static void decode_C_ADD(Decode *s) {
  decode_op_r(s, &s->dest, c_rd(s), false);
  decode_op_r(s, &s->src1, c_rd(s), true);
  decode_op_r(s, &s->src2, c_rs2(s), true);
}

// Loads and stores: register-based (rd'/rs2', rs1') and sp-based forms.
static void decode_C_ldst(Decode *s, bool is_load, word_t offset) {
  // For loads dest is written, while for stores it is the data register that is read, so the read
  // flag is !is_load.
  decode_op_r(s, &s->dest, c_rdp(s), !is_load);
  decode_op_r(s, &s->src1, c_rs1p(s), true);
  decode_op_i(s, &s->src2, offset, false);
}

static void decode_C_ldst_sp(Decode *s, uint32_t reg, bool is_load, word_t offset) {
  // The register is passed in because the callers take loads from bits 11..7 and stores from bits
  // 6..2.
  decode_op_r(s, &s->dest, reg, !is_load);
  decode_op_r(s, &s->src1, 2, true);
  decode_op_i(s, &s->src2, offset, false);
}

static void decode_C_FLD(Decode *s) {
  // The data register is floating-point while the base is the integer rs1'; the offset uses the
  // same doubleword scaling as C.LD.
  decode_op_fr(s, &s->dest, c_rdp(s), false);
  decode_op_r(s, &s->src1, c_rs1p(s), true);
  decode_op_i(s, &s->src2, c_ld_imm(s), false);
}
static void decode_C_FSD(Decode *s) {
  // Same fields as decode_C_FLD, but the FP register is read as store data.
  decode_op_fr(s, &s->dest, c_rdp(s), true);
  decode_op_r(s, &s->src1, c_rs1p(s), true);
  decode_op_i(s, &s->src2, c_ld_imm(s), false);
}
static void decode_C_FLDSP(Decode *s) {
  // The full 5-bit field in bits 11..7 names the FP destination, with sp as base.
  decode_op_fr(s, &s->dest, c_rd(s), false);
  decode_op_r(s, &s->src1, 2, true);
  decode_op_i(s, &s->src2, c_ldsp_imm(s), false);
}
static void decode_C_FSDSP(Decode *s) {
  // The FP data register comes from bits 6..2, the store field.
  decode_op_fr(s, &s->dest, c_rs2(s), true);
  decode_op_r(s, &s->src1, 2, true);
  decode_op_i(s, &s->src2, c_sdsp_imm(s), false);
}

// ---- tables -----------------------------------------------------------------

// C.FLD, C.FSD, C.FLDSP, C.FSDSP.
static int table_rvc_fp(Decode *s) {
  // The operands were decoded by the caller already; with FP disabled the encoding goes to
  // table_rt_inv instead of an FP leaf.
  if (!fp_enable()) return table_rt_inv(s);
  // All four FP forms share funct3 0b001 for loads and 0b101 for stores in both quadrants, so
  // funct3 alone picks fld or fsd.
  return CB(s, 15, 13) == 0b001 ? MMU_LEAF(s, fld) : MMU_LEAF(s, fsd);
}

// Reserved encodings raise an illegal-instruction exception through longjmp, so the decoder never
// returns from these calls.
[[noreturn]] static void reserved_at_decode() { longjmp_exception(EX_II); }

static int table_rvc_q0(Decode *s) {
  // Bits 15..5 all zero, including the all-zero halfword, is defined illegal whatever rd' holds.
  if (CB(s, 15, 5) == 0) return table_inv(s);
  // funct3 0b100 is not listed and falls through to the Zcb checks below.
  switch (CB(s, 15, 13)) {
    case 0b000: decode_C_ADDI4SPN(s); return table_addi(s);
    case 0b001: decode_C_FLD(s); return table_rvc_fp(s);
    case 0b010: decode_C_ldst(s, true, c_lw_imm(s)); return MMU_LEAF(s, lw);
    case 0b011: decode_C_ldst(s, true, c_ld_imm(s)); return MMU_LEAF(s, ld);
    case 0b101: decode_C_FSD(s); return table_rvc_fp(s);
    case 0b110: decode_C_ldst(s, false, c_lw_imm(s)); return MMU_LEAF(s, sw);
    case 0b111: decode_C_ldst(s, false, c_ld_imm(s)); return MMU_LEAF(s, sd);
    default: break;
  }
  // Zcb loads and stores
  if (CM(s, "100000 ??? ?? ??? 00")) {
    decode_C_ldst(s, true, c_lb_imm(s));
    return MMU_LEAF(s, lbu);
  }
  if (CM(s, "100001 ??? 0? ??? 00")) {
    decode_C_ldst(s, true, c_lh_imm(s));
    return MMU_LEAF(s, lhu);
  }
  if (CM(s, "100001 ??? 1? ??? 00")) {
    decode_C_ldst(s, true, c_lh_imm(s));
    return MMU_LEAF(s, lh);
  }
  if (CM(s, "100010 ??? ?? ??? 00")) {
    decode_C_ldst(s, false, c_lb_imm(s));
    return MMU_LEAF(s, sb);
  }
  if (CM(s, "100011 ??? 0? ??? 00")) {
    decode_C_ldst(s, false, c_lh_imm(s));
    return MMU_LEAF(s, sh);
  }
  // Any other funct3 0b100 encoding, such as the halfword store with bit 6 set, ends here.
  return EXEC_ID_inv;
}

static int table_rvc_arith(Decode *s) {
  // Bits 11..10 below 0b11 pick an immediate form; 0b11 falls through to the register forms chosen
  // by bit 12.
  switch (CB(s, 11, 10)) {
    case 0b00: decode_CB_shift(s); return table_c_srli(s);
    case 0b01: decode_CB_shift(s); return table_c_srai(s);
    case 0b10: decode_CB_andi(s); return table_c_andi(s);
    default: break;
  }
  // With bit 12 clear, all four values of bits 6..5 are valid, so the default arm is AND.
  if (CB(s, 12, 12) == 0) {
    decode_CA(s);
    switch (CB(s, 6, 5)) {
      case 0b00: return table_c_sub(s);
      case 0b01: return table_c_xor(s);
      case 0b10: return table_c_or(s);
      default: return table_c_and(s);
    }
  }
  // With bit 12 set, 0b11 in bits 6..5 is not a two-register form and selects the unary group
  // below.
  switch (CB(s, 6, 5)) {
    case 0b00: decode_CA(s); return table_c_subw(s);
    case 0b01: decode_CA(s); return table_c_addw(s);
    case 0b10: decode_CA(s); return table_c_mul(s);
    default: break;
  }
  decode_CU(s);
  // Bits 4..2 choose the unary operation; 0b110 and 0b111 are invalid.
  switch (CB(s, 4, 2)) {
    case 0b000: return table_c_zext_b(s);
    case 0b001: return table_c_sext_b(s);
    case 0b010: return table_c_zext_h(s);
    case 0b011: return table_c_sext_h(s);
    case 0b100: return table_c_zext_w(s);
    case 0b101: return table_c_not(s);
    default: return EXEC_ID_inv;
  }
}

static int table_c_li_dispatch(Decode *s) {
  // The choice rests on the already decoded immediate, so decode_C_LI must run before this is
  // called; 0 and 1 get their own handlers.
  if (s->src2.imm == 0) return table_p_li_0(s);
  if (s->src2.imm == 1) return table_p_li_1(s);
  return table_c_li(s);
}

static int table_rvc_q1(Decode *s) {
  switch (CB(s, 15, 13)) {
    case 0b000: decode_CI_simm(s); return table_c_addi_dispatch(s);
    case 0b001: decode_CI_simm(s); return table_c_addiw_dispatch(s);
    case 0b010: decode_C_LI(s); return table_c_li_dispatch(s);
    case 0b011:
      // x2 as rd selects the sp-adjust form, where a zero immediate is reserved.
      if (c_rd(s) == 2) {
        if (c_addi16sp_imm(s) == 0) reserved_at_decode();
        decode_C_ADDI16SP(s);
        return table_c_addi(s);
      }
      // Bit 12 clear, bits 11..7 an odd register from x1 to x15 and bits 6..2 zero form the
      // may-be-operation encodings; no operands are decoded for them.
      if (CM(s, "011 0 0???1 00000 01")) {  // C.MOP.n, rd x1, x3, ... x15
        decode_empty(s, 0);
        return table_c_mop(s);
      }
      // Every other rd here decodes as the upper-immediate load, where a zero immediate is
      // reserved.
      if (c_imm6(s) == 0) reserved_at_decode();
      decode_CI_simm_lui(s);
      return table_lui(s);
    case 0b100: return table_rvc_arith(s);
    case 0b101: decode_CJ(s); return table_c_j(s);
    // funct3 0b110 branches when rs1' is zero and 0b111 when it is not.
    case 0b110: decode_CB(s); return table_c_beqz(s);
    default: decode_CB(s); return table_c_bnez(s);
  }
}

// Bit 12 and whether rs1 and rs2 are zero choose among five forms: with bit 12 clear, rs2 = 0
// gives a register jump and a nonzero rs2 a move.
static int table_rvc_jr_mv_add(Decode *s) {
  uint32_t rs1 = c_rd(s), rs2 = c_rs2(s);
  if (CB(s, 12, 12) == 0) {
    if (rs2 == 0) {
      // A register jump through x0 is reserved.
      if (rs1 == 0) reserved_at_decode();
      decode_C_JR(s);
      // A jump through x1 goes to the table_p_ret handler, any other register to table_c_jr.
      return rs1 == 1 ? table_p_ret(s) : table_c_jr(s);
    }
    decode_C_MOV(s);
    return table_c_mv(s);
  }
  // Bit 12 set with both fields zero is ebreak; rs2 = 0 alone is jump-and-link, and anything else
  // an add.
  if (rs1 == 0 && rs2 == 0) return table_c_ebreak(s);
  if (rs2 == 0) {
    decode_C_JALR(s);
    // A link jump through x1 goes to the full-size table_jalr, others to table_c_jalr.
    return rs1 == 1 ? table_jalr(s) : table_c_jalr(s);
  }
  decode_C_ADD(s);
  return table_c_add(s);
}

static int table_rvc_q2(Decode *s) {
  switch (CB(s, 15, 13)) {
    case 0b000: decode_CI_uimm(s); return table_c_slli(s);
    case 0b001: decode_C_FLDSP(s); return table_rvc_fp(s);
    case 0b010:
      // A word load into x0 is reserved.
      if (c_rd(s) == 0) reserved_at_decode();
      decode_C_ldst_sp(s, c_rd(s), true, c_lwsp_imm(s));
      return MMU_LEAF(s, lw);
    case 0b011:
      // Same rule for the doubleword sp load.
      if (c_rd(s) == 0) reserved_at_decode();
      decode_C_ldst_sp(s, c_rd(s), true, c_ldsp_imm(s));
      return MMU_LEAF(s, ld);
    case 0b100: return table_rvc_jr_mv_add(s);
    case 0b101: decode_C_FSDSP(s); return table_rvc_fp(s);
    // Stores take the data register from bits 6..2; x0 is not rejected here.
    case 0b110: decode_C_ldst_sp(s, c_rs2(s), false, c_swsp_imm(s)); return MMU_LEAF(s, sw);
    default: decode_C_ldst_sp(s, c_rs2(s), false, c_sdsp_imm(s)); return MMU_LEAF(s, sd);
  }
}

int table_rvc(Decode *s) {
  // Bits 1..0 give the quadrant; the default arm also takes 0b11, so only compressed encodings
  // must reach this function.
  switch (H(s) & 0x3) {
    case 0: return table_rvc_q0(s);
    case 1: return table_rvc_q1(s);
    default: return table_rvc_q2(s);
  }
}
