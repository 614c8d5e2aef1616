// Decode tables of the scalar floating-point opcodes (F, D, Zfh, Zfhmin,
// Zfa).  Quad precision is not supported: its encodings are illegal.
#include "decode_internal.h"

// The instruction word is widened to 64 bits so BITS and PAT_MATCH work on one type.
#define W(s) ((uint64_t)get_instr(s))
#define M(s, pat) PAT_MATCH(W(s), pat)
// funct3 is the rounding mode for arithmetic and the width for loads and stores.
#define FUNCT3(s) BITS(W(s), 14, 12)
#define FUNCT7(s) BITS(W(s), 31, 25)
#define FUNCT5(s) BITS(W(s), 31, 27)
// Bits 26..25 give the format: 00 single, 01 double, 10 half; 11 has no case in these tables.
#define FMT(s) BITS(W(s), 26, 25)
#define RS2(s) BITS(W(s), 24, 20)
// The top 12 bits hold funct7 and rs2 together; 0x580 is funct7 0b0101100 with rs2 zero.
#define IMM12(s) BITS(W(s), 31, 20)

// The comma operator makes the operand decoder run with 0 before the table lookup whose result is
// returned.
#define PAIR(s, fmt, table) (decode_##fmt(s, 0), table(s))

// Widths 0, 5, 6 and 7 belong to vector accesses; 1..3 are the scalar FP widths and 4 is neither.
static bool is_vector_width(Decode *s) {
  switch (FUNCT3(s)) {
    case 0:
    case 5:
    case 6:
    case 7: return true;
    default: return false;
  }
}

int table_fload(Decode *s) {
  // With FP disabled or a non-FP width, the encoding falls through to the vector check.
  if (fp_enable()) {
    switch (FUNCT3(s)) {
      case 1: return MMU_LEAF(s, flh);
      case 2: return MMU_LEAF(s, flw);
      case 3: return MMU_LEAF(s, fld);
      default: break;
    }
  }
  if (vp_enable() && is_vector_width(s)) {
    // The data MMU state picks between the translating and the direct vector load tables.
    return get_data_mmu_state() == MMU_TRANSLATE ? table_vload_mmu(s) : table_vload(s);
  }
  return EXEC_ID_inv;
}

int table_fstore(Decode *s) {
  if (fp_enable()) {
    switch (FUNCT3(s)) {
      case 1: return MMU_LEAF(s, fsh);
      case 2: return MMU_LEAF(s, fsw);
      case 3: return MMU_LEAF(s, fsd);
      default: break;
    }
  }
  if (vp_enable() && is_vector_width(s)) {
    // Only the store path decodes vector operands before choosing its table.
    decode_vstore(s, 0);
    return get_data_mmu_state() == MMU_TRANSLATE ? table_vstore_mmu(s) : table_vstore(s);
  }
  return EXEC_ID_inv;
}

// Index of the four fused multiply-add opcodes MADD, MSUB, NMSUB, NMADD.
static inline int fma_op(Decode *s) { return BITS(W(s), 3, 2); }

int table_fmadd_d_dispatch(Decode *s) {
  switch (fma_op(s)) {
    case 0: return table_fmaddd(s);
    case 1: return table_fmsubd(s);
    case 2: return table_fnmsubd(s);
    default: return table_fnmaddd(s);
  }
}

int table_fmadd_h_dispatch(Decode *s) {
  switch (fma_op(s)) {
    case 0: return table_fmaddh(s);
    case 1: return table_fmsubh(s);
    case 2: return table_fnmsubh(s);
    default: return table_fnmaddh(s);
  }
}

int table_fmadd_dispatch(Decode *s) {
  // With FP disabled every fused form goes to table_rt_inv before the format is looked at.
  if (!fp_enable()) return table_rt_inv(s);
  switch (FMT(s)) {
    case 0b01: return table_fmadd_d_dispatch(s);
    case 0b10: return table_fmadd_h_dispatch(s);
    case 0b00:
      switch (fma_op(s)) {
        case 0: return table_fmadds(s);
        case 1: return table_fmsubs(s);
        case 2: return table_fnmsubs(s);
        default: return table_fnmadds(s);
      }
    // Format 0b11 has no table and is invalid.
    default: return EXEC_ID_inv;
  }
}

// funct7 and rm together.
#define F7RM(f7, rm) (((f7) << 3) | (rm))
// funct7 sits above the 3-bit rm so one switch matches both: F7RM(0b0010000, 0b001) is 128 | 1 =
// 0x81.
#define KEY_F7RM(s) F7RM(FUNCT7(s), FUNCT3(s))

// funct5 ignores the format bits, so one test covers the single, double and half forms;
// table_op_zfa then checks the format and the other fields.
static bool is_zfa_shape(Decode *s) {
  uint32_t f5 = FUNCT5(s), rs2 = RS2(s), rm = FUNCT3(s);
  return (f5 == 0b11110 && rs2 == 0b00001) || (f5 == 0b00101 && (rm == 0b010 || rm == 0b011)) ||
         (f5 == 0b01000 && (rs2 == 0b00100 || rs2 == 0b00101)) ||
         (f5 == 0b11000 && rs2 == 0b01000 && rm == 0b001) ||
         (f5 == 0b10100 && (rm == 0b100 || rm == 0b101));
}

int table_op_fp(Decode *s) {
  if (!fp_enable()) return table_rt_inv(s);
  // Zfa is tested first so that its half and double forms reach table_op_zfa instead of the
  // per-format tables.
  if (is_zfa_shape(s)) return table_op_zfa(s);
  uint32_t upper = IMM12(s);
  // 0x402, 0x422 and 0x462 have a non-half fmt field but convert from half, so they go to the half
  // table; 0x462 has no case there and ends as EXEC_ID_inv.
  if (upper == 0x402 || upper == 0x422 || upper == 0x462 || FMT(s) == 0b10) {
    return table_op_zfh(s);
  }
  // funct7 0b0100000 has fmt 00 but converts from double (IMM12 0x401), so it joins the fmt 01
  // encodings in the double table.
  if (FUNCT7(s) == 0b0100000 || FMT(s) == 0b01) return table_op_fp_d(s);

  // single precision
  switch (FUNCT7(s)) {
    // The four basic operations are matched on funct7 alone, leaving rm free as the rounding mode.
    case 0b0000000: return PAIR(s, fr, table_fadds);
    case 0b0000100: return PAIR(s, fr, table_fsubs);
    case 0b0001000: return PAIR(s, fr, table_fmuls);
    case 0b0001100: return PAIR(s, fr, table_fdivs);
    default: break;
  }
  // The square root needs rs2 zero, so the whole IMM12 is compared.
  if (upper == 0x580) return PAIR(s, fr, table_fsqrts);
  switch (KEY_F7RM(s)) {
    case F7RM(0b0010000, 0b000): return PAIR(s, fr, table_fsgnjs);
    case F7RM(0b0010000, 0b001): return PAIR(s, fr, table_fsgnjns);
    case F7RM(0b0010000, 0b010): return PAIR(s, fr, table_fsgnjxs);
    case F7RM(0b0010100, 0b000): return PAIR(s, fr, table_fmins);
    case F7RM(0b0010100, 0b001): return PAIR(s, fr, table_fmaxs);
    // For compares rm picks the relation: 010 equal, 001 less than, 000 less or equal.
    case F7RM(0b1010000, 0b010): return PAIR(s, fr2r, table_feqs);
    case F7RM(0b1010000, 0b001): return PAIR(s, fr2r, table_flts);
    case F7RM(0b1010000, 0b000): return PAIR(s, fr2r, table_fles);
    default: break;
  }
  switch (upper) {
    // rs2 in the low bits picks the integer type: 0 signed word, 1 unsigned word, 2 signed long, 3
    // unsigned long; 0xc0x converts float to integer and 0xd0x the reverse.
    case 0xc00: return PAIR(s, fr2r, table_fcvt_w_s);
    case 0xc01: return PAIR(s, fr2r, table_fcvt_wu_s);
    case 0xc02: return PAIR(s, fr2r, table_fcvt_l_s);
    case 0xc03: return PAIR(s, fr2r, table_fcvt_lu_s);
    case 0xd00: return PAIR(s, r2fr, table_fcvt_s_w);
    case 0xd01: return PAIR(s, r2fr, table_fcvt_s_wu);
    case 0xd02: return PAIR(s, r2fr, table_fcvt_s_l);
    case 0xd03: return PAIR(s, r2fr, table_fcvt_s_lu);
    default: break;
  }
  // Moves and classify need rs2 zero; with any other rs2 they are invalid.
  if (RS2(s) == 0) {
    switch (KEY_F7RM(s)) {
      case F7RM(0b1110000, 0b000): return PAIR(s, fr2r, table_fmv_x_w);
      case F7RM(0b1110000, 0b001): return PAIR(s, fr2r, table_fclasss);
      case F7RM(0b1111000, 0b000): return PAIR(s, r2fr, table_fmv_w_x);
      default: break;
    }
  }
  return EXEC_ID_inv;
}

int table_op_fp_d(Decode *s) {
  switch (FUNCT7(s)) {
    // Also reached with fmt 00 for funct7 0b0100000, which only IMM12 0x401 below can match.
    case 0b0000001: return PAIR(s, fr, table_faddd);
    case 0b0000101: return PAIR(s, fr, table_fsubd);
    case 0b0001001: return PAIR(s, fr, table_fmuld);
    case 0b0001101: return PAIR(s, fr, table_fdivd);
    default: break;
  }
  switch (IMM12(s)) {
    case 0x5a0: return PAIR(s, fr, table_fsqrtd);
    case 0x401: return PAIR(s, fr, table_fcvt_s_d);
    case 0x420: return PAIR(s, fr, table_fcvt_d_s);
    case 0xc20: return PAIR(s, fr2r, table_fcvt_w_d);
    case 0xc21: return PAIR(s, fr2r, table_fcvt_wu_d);
    case 0xc22: return PAIR(s, fr2r, table_fcvt_l_d);
    case 0xc23: return PAIR(s, fr2r, table_fcvt_lu_d);
    case 0xd20: return PAIR(s, r2fr, table_fcvt_d_w);
    case 0xd21: return PAIR(s, r2fr, table_fcvt_d_wu);
    case 0xd22: return PAIR(s, r2fr, table_fcvt_d_l);
    case 0xd23: return PAIR(s, r2fr, table_fcvt_d_lu);
    default: break;
  }
  switch (KEY_F7RM(s)) {
    case F7RM(0b0010001, 0b000): return PAIR(s, fr, table_fsgnjd);
    case F7RM(0b0010001, 0b001): return PAIR(s, fr, table_fsgnjnd);
    case F7RM(0b0010001, 0b010): return PAIR(s, fr, table_fsgnjxd);
    case F7RM(0b0010101, 0b000): return PAIR(s, fr, table_fmind);
    case F7RM(0b0010101, 0b001): return PAIR(s, fr, table_fmaxd);
    case F7RM(0b1010001, 0b010): return PAIR(s, fr2r, table_feqd);
    case F7RM(0b1010001, 0b001): return PAIR(s, fr2r, table_fltd);
    case F7RM(0b1010001, 0b000): return PAIR(s, fr2r, table_fled);
    default: break;
  }
  if (RS2(s) == 0) {
    switch (KEY_F7RM(s)) {
      case F7RM(0b1110001, 0b000): return PAIR(s, fr2r, table_fmv_x_d);
      case F7RM(0b1110001, 0b001): return PAIR(s, fr2r, table_fclassd);
      case F7RM(0b1111001, 0b000): return PAIR(s, r2fr, table_fmv_d_x);
      default: break;
    }
  }
  return EXEC_ID_inv;
}

int table_op_zfh(Decode *s) {
  // The bit moves between integer and half registers are checked first and need rs2 zero.
  if (RS2(s) == 0) {
    switch (KEY_F7RM(s)) {
      case F7RM(0b1111010, 0b000): return PAIR(s, r2fr, table_fmv_h_x);
      case F7RM(0b1110010, 0b000): return PAIR(s, fr2r, table_fmv_x_h);
      default: break;
    }
  }
  // Conversions are keyed on the full IMM12, so rs2 must hold exactly the listed source type.
  switch (IMM12(s)) {
    case 0x402: return PAIR(s, fr, table_fcvt_s_h);
    case 0x440: return PAIR(s, fr, table_fcvt_h_s);
    case 0x422: return PAIR(s, fr, table_fcvt_d_h);
    case 0x441: return PAIR(s, fr, table_fcvt_h_d);
    case 0x5c0: return PAIR(s, fr, table_fsqrth);
    case 0xc40: return PAIR(s, fr2r, table_fcvt_w_h);
    case 0xc41: return PAIR(s, fr2r, table_fcvt_wu_h);
    case 0xc42: return PAIR(s, fr2r, table_fcvt_l_h);
    case 0xc43: return PAIR(s, fr2r, table_fcvt_lu_h);
    case 0xd40: return PAIR(s, r2fr, table_fcvt_h_w);
    case 0xd41: return PAIR(s, r2fr, table_fcvt_h_wu);
    case 0xd42: return PAIR(s, r2fr, table_fcvt_h_l);
    case 0xd43: return PAIR(s, r2fr, table_fcvt_h_lu);
    default: break;
  }
  switch (FUNCT7(s)) {
    case 0b0000010: return PAIR(s, fr, table_faddh);
    case 0b0000110: return PAIR(s, fr, table_fsubh);
    case 0b0001010: return PAIR(s, fr, table_fmulh);
    case 0b0001110: return PAIR(s, fr, table_fdivh);
    default: break;
  }
  switch (KEY_F7RM(s)) {
    case F7RM(0b0010010, 0b000): return PAIR(s, fr, table_fsgnjh);
    case F7RM(0b0010010, 0b001): return PAIR(s, fr, table_fsgnjnh);
    case F7RM(0b0010010, 0b010): return PAIR(s, fr, table_fsgnjxh);
    case F7RM(0b0010110, 0b000): return PAIR(s, fr, table_fminh);
    case F7RM(0b0010110, 0b001): return PAIR(s, fr, table_fmaxh);
    // The relation is picked by rm as in the single table, listed here in ascending rm order.
    case F7RM(0b1010010, 0b000): return PAIR(s, fr2r, table_fleh);
    case F7RM(0b1010010, 0b001): return PAIR(s, fr2r, table_flth);
    case F7RM(0b1010010, 0b010): return PAIR(s, fr2r, table_feqh);
    default: break;
  }
  // Classify needs rs2 zero and rm 001 together.
  if (RS2(s) == 0 && KEY_F7RM(s) == F7RM(0b1110010, 0b001)) return PAIR(s, fr2r, table_fclassh);
  return EXEC_ID_inv;
}

// Each test adds one of the three fmt values to a base funct7, or to bits 6..5 of IMM12
// (instruction bits 26..25); the first test to match wins, and each table is indexed by the loop
// count.
int table_op_zfa(Decode *s) {
  uint32_t f7 = FUNCT7(s), rs2 = RS2(s), rm = FUNCT3(s), upper = IMM12(s);
  // single, double, half: funct7 differs in the fmt field
  static const uint32_t fmts[3] = {0b00, 0b01, 0b10};
  // The result tables follow the order of fmts: single, double, half.
  static const int fli[3] = {EXEC_ID_fli_s, EXEC_ID_fli_d, EXEC_ID_fli_h};
  static const int fminm[3] = {EXEC_ID_fminm_s, EXEC_ID_fminm_d, EXEC_ID_fminm_h};
  static const int fmaxm[3] = {EXEC_ID_fmaxm_s, EXEC_ID_fmaxm_d, EXEC_ID_fmaxm_h};
  static const int fround[3] = {EXEC_ID_fround_s, EXEC_ID_fround_d, EXEC_ID_fround_h};
  static const int froundnx[3] = {EXEC_ID_froundnx_s, EXEC_ID_froundnx_d, EXEC_ID_froundnx_h};
  static const int fleq[3] = {EXEC_ID_fleq_s, EXEC_ID_fleq_d, EXEC_ID_fleq_h};
  static const int fltq[3] = {EXEC_ID_fltq_s, EXEC_ID_fltq_d, EXEC_ID_fltq_h};
  for (int i = 0; i < 3; i++) {
    uint32_t fmt = fmts[i];
    // The constant-load form needs rs2 = 1 and rm 000 on top of its funct7.
    if (f7 == (0b1111000 | fmt) && rs2 == 0b00001 && rm == 0b000) {
      decode_r2fr(s, 0);
      return decode_leaf(s, fli[i]);
    }
    if (f7 == (0b0010100 | fmt) && rm == 0b010) {
      decode_fr(s, 0);
      return decode_leaf(s, fminm[i]);
    }
    if (f7 == (0b0010100 | fmt) && rm == 0b011) {
      decode_fr(s, 0);
      return decode_leaf(s, fmaxm[i]);
    }
    // The whole IMM12 is compared, so rs2 must be 4 for the round form and 5 for the inexact one;
    // for double, 0x404 | (1 << 5) is 0x424.
    if (upper == (0x404 | (fmt << 5))) {
      decode_fr(s, 0);
      return decode_leaf(s, fround[i]);
    }
    if (upper == (0x405 | (fmt << 5))) {
      decode_fr(s, 0);
      return decode_leaf(s, froundnx[i]);
    }
    if (f7 == (0b1010000 | fmt) && rm == 0b100) {
      decode_fr2r(s, 0);
      return decode_leaf(s, fleq[i]);
    }
    if (f7 == (0b1010000 | fmt) && rm == 0b101) {
      decode_fr2r(s, 0);
      return decode_leaf(s, fltq[i]);
    }
    // The modular convert exists only in double form, so it is tested only when i == 1.
    if (i == 1 && f7 == 0b1100001 && rs2 == 0b01000 && rm == 0b001) {
      return PAIR(s, fr2r, table_fcvtmod_w_d);
    }
  }
  // Reached when the Zfa shape matched but fmt is 11 or the remaining fields fit no form.
  return EXEC_ID_inv;
}
