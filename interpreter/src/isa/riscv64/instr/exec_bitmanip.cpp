// Bit-manipulation handlers: Zba, Zbb, Zbc, Zbs, Zbkb and Zbkx.
#include "bitmanip.h"
#include "rtl.h"

// Both sources are read into locals before dest is written, so when rd names rs1 or rs2 the
// expression still sees the old values.
#define EXEC_RR(name, expr) \
  void exec_##name(Decode *s) { \
    word_t rs1 = *s->src1.preg, rs2 = *s->src2.preg; \
    *s->dest.preg = (expr); \
  }
// The immediate comes from src2.imm. Each expression masks its own shift amount where it needs one
// (slliuw and rori use & 63), while the other immediate forms pass imm as it is.
#define EXEC_RI(name, expr) \
  void exec_##name(Decode *s) { \
    word_t rs1 = *s->src1.preg, imm = s->src2.imm; \
    *s->dest.preg = (expr); \
  }
// For one-source operations; src2 is not read.
#define EXEC_R(name, expr) \
  void exec_##name(Decode *s) { \
    word_t rs1 = *s->src1.preg; \
    *s->dest.preg = (expr); \
  }

// Zba
EXEC_RR(adduw, rs2 + zext32(rs1))
EXEC_RR(sh1add, rs2 + (rs1 << 1))
EXEC_RR(sh2add, rs2 + (rs1 << 2))
EXEC_RR(sh3add, rs2 + (rs1 << 3))
EXEC_RR(sh1adduw, rs2 + (zext32(rs1) << 1))
EXEC_RR(sh2adduw, rs2 + (zext32(rs1) << 2))
EXEC_RR(sh3adduw, rs2 + (zext32(rs1) << 3))
EXEC_RI(slliuw, zext32(rs1) << (imm & 63))

// Zbb and Zbkb
EXEC_RR(andn, _rv_andn(rs1, rs2))
EXEC_RR(orn, _rv_orn(rs1, rs2))
EXEC_RR(xnor, _rv_xnor(rs1, rs2))
EXEC_R(clz, _rv_clz(rs1))
EXEC_R(ctz, _rv_ctz(rs1))
EXEC_R(cpop, _rv_cpop(rs1))
EXEC_R(clzw, _rv32_clz(rs1))
EXEC_R(ctzw, _rv32_ctz(rs1))
EXEC_R(cpopw, _rv32_cpop(rs1))
EXEC_RR(min, _rv_min(rs1, rs2))
EXEC_RR(max, _rv_max(rs1, rs2))
EXEC_RR(minu, _rv_minu(rs1, rs2))
EXEC_RR(maxu, _rv_maxu(rs1, rs2))
EXEC_R(sext_b, _rv_sext_b(rs1))
EXEC_R(sext_h, _rv_sext_h(rs1))
EXEC_R(zext_h, _rv_zext_h(rs1))
EXEC_RR(rol, _rv_rol(rs1, rs2))
EXEC_RR(ror, _rv_ror(rs1, rs2))
EXEC_RI(rori, _rv_ror(rs1, imm & 63))
EXEC_RR(rolw, sext32(_rv32_rol(rs1, rs2)))
EXEC_RR(rorw, sext32(_rv32_ror(rs1, rs2)))
EXEC_RI(roriw, sext32(_rv32_ror(rs1, imm)))
EXEC_R(rev8, _rv_rev8(rs1))
EXEC_R(revb, _rv_revb(rs1))
EXEC_R(orc_b, _rv_orc_b(rs1))
EXEC_RR(pack, _rv_pack(rs1, rs2))
EXEC_RR(packh, _rv_packh(rs1, rs2))
EXEC_RR(packw, sext32(_rv32_pack(rs1, rs2)))

// Zbc
EXEC_RR(clmul, _rv_clmul(rs1, rs2))
EXEC_RR(clmulh, _rv_clmulh(rs1, rs2))
EXEC_RR(clmulr, _rv_clmulr(rs1, rs2))

// Zbs
EXEC_RR(bset, _rv_bset(rs1, rs2))
EXEC_RR(bclr, _rv_bclr(rs1, rs2))
EXEC_RR(binv, _rv_binv(rs1, rs2))
EXEC_RR(bext, _rv_bext(rs1, rs2))
EXEC_RI(bseti, _rv_bset(rs1, imm))
EXEC_RI(bclri, _rv_bclr(rs1, imm))
EXEC_RI(binvi, _rv_binv(rs1, imm))
EXEC_RI(bexti, _rv_bext(rs1, imm))

// Zbkx
EXEC_RR(xpermn, _rv_xpermn(rs1, rs2))
EXEC_RR(xpermb, _rv_xpermb(rs1, rs2))
