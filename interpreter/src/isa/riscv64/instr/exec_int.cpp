// Integer computation handlers: RV64I, M, the compressed and Zcb forms, the
// pseudo-instructions decode substitutes for common idioms, Zicond and the
// may-be-operations.
#include "rtl.h"

const rtlreg_t rzero = 0;
rtlreg_t tmp_reg[4];

const char *reg_name(int index) {
  vorel_assert(index >= 0 && index < 32);
  return regsl[index];
}

namespace {

inline word_t R1(const Decode *s) { return *s->src1.preg; }
inline word_t R2(const Decode *s) { return *s->src2.preg; }
inline word_t IMM(const Decode *s) { return s->src2.imm; }
inline rtlreg_t *D(Decode *s) { return s->dest.preg; }

// Division with the fixed results of the corner cases; no divide traps.
inline word_t div_s(word_t a, word_t b) {
  if (b == 0) return ~0ull;
  if (a == (1ull << 63) && b == ~0ull) return a;
  return (word_t)((sword_t)a / (sword_t)b);
}
inline word_t rem_s(word_t a, word_t b) {
  if (b == 0) return a;
  if (a == (1ull << 63) && b == ~0ull) return 0;
  return (word_t)((sword_t)a % (sword_t)b);
}
inline word_t div_u(word_t a, word_t b) { return b == 0 ? ~0ull : a / b; }
inline word_t rem_u(word_t a, word_t b) { return b == 0 ? a : a % b; }

}  // namespace

// dest := expr of rs1 and rs2 (register form) or rs1 and imm.
#define EXEC_RR(name, expr) \
  void exec_##name(Decode *s) { \
    word_t rs1 = R1(s), rs2 = R2(s); \
    (void)rs1, (void)rs2; \
    *D(s) = (expr); \
  }
#define EXEC_RI(name, expr) \
  void exec_##name(Decode *s) { \
    word_t rs1 = R1(s), imm = IMM(s); \
    (void)rs1, (void)imm; \
    *D(s) = (expr); \
  }

/* ---- base integer ------------------------------------------------------- */

EXEC_RR(add, rs1 + rs2)
EXEC_RR(sub, rs1 - rs2)
EXEC_RR(and, rs1 &rs2)
EXEC_RR(or, rs1 | rs2)
EXEC_RR(xor, rs1 ^ rs2)
EXEC_RR(sll, rs1 << (rs2 & 63))
EXEC_RR(srl, rs1 >> (rs2 & 63))
EXEC_RR(sra, (word_t)((sword_t)rs1 >> (rs2 & 63)))
EXEC_RR(slt, interpret_relop(RELOP_LT, rs1, rs2))
EXEC_RR(sltu, interpret_relop(RELOP_LTU, rs1, rs2))
EXEC_RI(addi, rs1 + imm)
EXEC_RI(andi, rs1 &imm)
EXEC_RI(ori, rs1 | imm)
EXEC_RI(xori, rs1 ^ imm)
EXEC_RI(slli, rs1 << (imm & 63))
EXEC_RI(srli, rs1 >> (imm & 63))
EXEC_RI(srai, (word_t)((sword_t)rs1 >> (imm & 63)))
EXEC_RI(slti, interpret_relop(RELOP_LT, rs1, imm))
EXEC_RI(sltui, interpret_relop(RELOP_LTU, rs1, imm))
EXEC_RR(addw, sext32(rs1 + rs2))
EXEC_RR(subw, sext32(rs1 - rs2))
EXEC_RR(sllw, sext32((uint32_t)rs1 << (rs2 & 31)))
EXEC_RR(srlw, sext32((uint32_t)rs1 >> (rs2 & 31)))
EXEC_RR(sraw, sext32((uint32_t)((int32_t)(uint32_t)rs1 >> (rs2 & 31))))
EXEC_RI(addiw, sext32(rs1 + imm))
EXEC_RI(slliw, sext32((uint32_t)rs1 << (imm & 31)))
EXEC_RI(srliw, sext32((uint32_t)rs1 >> (imm & 31)))
EXEC_RI(sraiw, sext32((uint32_t)((int32_t)(uint32_t)rs1 >> (imm & 31))))

// lui and auipc: decode supplies the final value in src1.
void exec_lui(Decode *s) { *D(s) = s->src1.imm; }
void exec_auipc(Decode *s) { *D(s) = s->src1.imm; }

/* ---- multiply and divide ------------------------------------------------ */

EXEC_RR(mul, rs1 *rs2)
EXEC_RR(mulh, (word_t)(((__int128)(sword_t)rs1 * (sword_t)rs2) >> 64))
EXEC_RR(mulhu, (word_t)(((unsigned __int128)rs1 * rs2) >> 64))
EXEC_RR(mulhsu, (word_t)(((unsigned __int128)rs1 * rs2) >> 64) - ((sword_t)rs1 < 0 ? rs2 : 0))
EXEC_RR(mulw, sext32((uint32_t)rs1 *(uint32_t)rs2))
EXEC_RR(div, div_s(rs1, rs2))
EXEC_RR(divu, div_u(rs1, rs2))
EXEC_RR(rem, rem_s(rs1, rs2))
EXEC_RR(remu, rem_u(rs1, rs2))
// The word forms divide the extended words in 64 bits, so -2^31 / -1 does
// not overflow; the low word of the result is then sign-extended.
EXEC_RR(divw, sext32(div_s(sext32(rs1), sext32(rs2))))
EXEC_RR(remw, sext32(rem_s(sext32(rs1), sext32(rs2))))
EXEC_RR(divuw, sext32(div_u(zext32(rs1), zext32(rs2))))
EXEC_RR(remuw, sext32(rem_u(zext32(rs1), zext32(rs2))))
EXEC_RR(c_mul, rs1 *rs2)

/* ---- control transfer --------------------------------------------------- */

void exec_jal(Decode *s) {
  vaddr_t target = s->src1.imm;
  *D(s) = s->snpc;
  rtl_j(s, target);
}
void exec_p_jal(Decode *s) {
  vaddr_t target = s->src1.imm;
  cpu.gpr[1]._64 = s->snpc;
  rtl_j(s, target);
}
void exec_c_j(Decode *s) { rtl_j(s, s->src1.imm); }

void exec_jalr(Decode *s) {
  vaddr_t target = (R1(s) + IMM(s)) & ~(vaddr_t)1;  // before rd is written
  *D(s) = s->snpc;
  rtl_j(s, target);
}
void exec_p_ret(Decode *s) { rtl_j(s, cpu.gpr[1]._64 & ~(vaddr_t)1); }
void exec_c_jr(Decode *s) { rtl_j(s, R1(s) & ~(vaddr_t)1); }
void exec_c_jalr(Decode *s) {
  vaddr_t target = R1(s) & ~(vaddr_t)1;
  cpu.gpr[1]._64 = s->snpc;
  rtl_j(s, target);
}

#define EXEC_BRANCH(name, relop) \
  void exec_##name(Decode *s) { rtl_jrelop(s, relop, s->src1.preg, s->src2.preg, s->dest.imm); }
EXEC_BRANCH(beq, RELOP_EQ)
EXEC_BRANCH(bne, RELOP_NE)
EXEC_BRANCH(blt, RELOP_LT)
EXEC_BRANCH(bge, RELOP_GE)
EXEC_BRANCH(bltu, RELOP_LTU)
EXEC_BRANCH(bgeu, RELOP_GEU)
#undef EXEC_BRANCH

// Branches against zero: rs1 for the first four, rs2 for blez / bgtz (the
// forms bge x0, rs2 and blt x0, rs2).
#define EXEC_BRANCH_Z(name, relop, cell) \
  void exec_##name(Decode *s) { rtl_jrelop(s, relop, cell, &rzero, s->dest.imm); }
EXEC_BRANCH_Z(c_beqz, RELOP_EQ, s->src1.preg)
EXEC_BRANCH_Z(c_bnez, RELOP_NE, s->src1.preg)
EXEC_BRANCH_Z(p_bltz, RELOP_LT, s->src1.preg)
EXEC_BRANCH_Z(p_bgez, RELOP_GE, s->src1.preg)
EXEC_BRANCH_Z(p_blez, RELOP_LE, s->src2.preg)
EXEC_BRANCH_Z(p_bgtz, RELOP_GT, s->src2.preg)
#undef EXEC_BRANCH_Z

/* ---- compressed forms --------------------------------------------------- */

// Decode points dest and src1 at the same register for the in-place forms.
EXEC_RI(c_li, imm)
EXEC_RI(c_addi, rs1 + imm)
EXEC_RI(c_andi, rs1 &imm)
EXEC_RI(c_addiw, sext32(rs1 + imm))
EXEC_RI(c_slli, rs1 << (imm & 63))
EXEC_RI(c_srli, rs1 >> (imm & 63))
EXEC_RI(c_srai, (word_t)((sword_t)rs1 >> (imm & 63)))
void exec_c_mv(Decode *s) { *D(s) = R1(s); }
EXEC_RR(c_add, rs1 + rs2)
EXEC_RR(c_sub, rs1 - rs2)
EXEC_RR(c_and, rs1 &rs2)
EXEC_RR(c_or, rs1 | rs2)
EXEC_RR(c_xor, rs1 ^ rs2)
EXEC_RR(c_addw, sext32(rs1 + rs2))
EXEC_RR(c_subw, sext32(rs1 - rs2))

void exec_c_zext_b(Decode *s) { rtl_zext(s, D(s), s->src1.preg, 1); }
void exec_c_sext_b(Decode *s) { rtl_sext(s, D(s), s->src1.preg, 1); }
void exec_c_zext_h(Decode *s) { rtl_zext(s, D(s), s->src1.preg, 2); }
void exec_c_sext_h(Decode *s) { rtl_sext(s, D(s), s->src1.preg, 2); }
void exec_c_zext_w(Decode *s) { rtl_zext(s, D(s), s->src1.preg, 4); }
void exec_c_not(Decode *s) { rtl_not(s, D(s), s->src1.preg); }

/* ---- pseudo-instructions ------------------------------------------------ */

void exec_p_li_0(Decode *s) { *D(s) = 0; }
void exec_p_li_1(Decode *s) { *D(s) = 1; }
EXEC_RI(p_inc, rs1 + 1)
EXEC_RI(p_dec, rs1 - 1)
void exec_p_sext_w(Decode *s) { *D(s) = sext32(R1(s)); }

/* ---- Zicond ------------------------------------------------------------- */

EXEC_RR(czero_eqz, rs2 == 0 ? 0 : rs1)
EXEC_RR(czero_nez, rs2 != 0 ? 0 : rs1)

/* ---- may-be-operations -------------------------------------------------- */

void exec_mop_r_n(Decode *s) { *D(s) = 0; }
void exec_mop_rr_n(Decode *s) { *D(s) = 0; }
void exec_c_mop(Decode *) {}
