/* Floating-point cases worked out by hand: ties to max magnitude, the
   underflow boundary (tininess after rounding), the Zfa constant table and
   the other Zfa operations, NaN boxing, the rounding-mode rules and the FS
   state. */
#include "trap_record.h"

#define FS_MASK 0x6000
#define FS_INITIAL 0x2000

/* fa1/fa2 := raw cells; fflags := 0 */
#define SET2(a, b) li t0, a; fmv.d.x fa1, t0; li t0, b; fmv.d.x fa2, t0; fsflags x0
#define CHECK_FA0(n, v) fmv.x.d a3, fa0; CHECK_REG(n, a3, v)
#define CHECK_FLAGS(n, v) frflags a3; CHECK_REG(n, a3, v)

CHECK_BEGIN
  INSTALL_RECORDING_HANDLER
  li t0, FS_MASK
  csrs mstatus, t0

  /* ---- ties to max magnitude ---- */
  SET2(0xFFFFFFFF3F800000, 0xFFFFFFFF33800000)   /* 1 + 2^-24: a tie */
  fadd.s fa0, fa1, fa2, rmm
  CHECK_FA0(1, 0xFFFFFFFF3F800001)
  CHECK_FLAGS(2, 1)
  fadd.s fa0, fa1, fa2, rne
  CHECK_FA0(3, 0xFFFFFFFF3F800000)
  SET2(0xFFFFFFFFBF800000, 0xFFFFFFFFB3800000)   /* -1 - 2^-24 */
  fadd.s fa0, fa1, fa2, rmm
  CHECK_FA0(4, 0xFFFFFFFFBF800001)
  SET2(0xC004000000000000, 0)                     /* -2.5 */
  fcvt.w.d a3, fa1, rmm
  CHECK_REG(5, a3, -3)
  li a1, 2049
  fcvt.h.w fa0, a1, rmm                           /* 2049 -> 2050 */
  CHECK_FA0(6, 0xFFFFFFFFFFFF6801)
  li a1, 0x20000000000001                         /* 2^53 + 1 -> 2^53 + 2 */
  fcvt.d.l fa0, a1, rmm
  CHECK_FA0(7, 0x4340000000000001)
  /* rm 7 with frm = RMM */
  li t0, 4
  fsrm t0
  SET2(0xFFFFFFFF3F800000, 0xFFFFFFFF33800000)
  fadd.s fa0, fa1, fa2, dyn
  CHECK_FA0(8, 0xFFFFFFFF3F800001)
  fsrm x0

  /* ---- underflow boundary: binary32 (1 - 2^-24) * 2^-126 ---- */
  SET2(0xFFFFFFFF3F7FFFFF, 0xFFFFFFFF00800000)
  fmul.s fa0, fa1, fa2, rne      /* rounds to 2^-126, but tiny: UF */
  CHECK_FA0(10, 0xFFFFFFFF00800000)
  CHECK_FLAGS(11, 3)
  fsflags x0
  fmul.s fa0, fa1, fa2, rtz
  CHECK_FA0(12, 0xFFFFFFFF007FFFFF)
  CHECK_FLAGS(13, 3)
  /* (1 - 2^-24)(1 + 2^-23) 2^-126 rounds, unbounded, to 2^-126: not tiny */
  SET2(0xFFFFFFFF3F7FFFFF, 0xFFFFFFFF00800001)
  fmul.s fa0, fa1, fa2, rne
  CHECK_FA0(14, 0xFFFFFFFF00800000)
  CHECK_FLAGS(15, 1)
  /* binary64: (1 - 2^-53) * 2^-1022 */
  SET2(0x3FEFFFFFFFFFFFFF, 0x0010000000000000)
  fmul.d fa0, fa1, fa2, rne
  CHECK_FA0(16, 0x0010000000000000)
  CHECK_FLAGS(17, 3)
  /* binary16: (1 - 2^-11) * 2^-14 */
  SET2(0xFFFFFFFFFFFF3BFF, 0xFFFFFFFFFFFF0400)
  fmul.h fa0, fa1, fa2, rne
  CHECK_FA0(18, 0xFFFFFFFFFFFF0400)
  CHECK_FLAGS(19, 3)
  /* an exact subnormal result raises no underflow */
  SET2(0xFFFFFFFF3F000000, 0xFFFFFFFF00800000)
  fmul.s fa0, fa1, fa2, rne
  CHECK_FA0(20, 0xFFFFFFFF00400000)
  CHECK_FLAGS(21, 0)

  /* ---- Zfa constant table ---- */
#define FLI_S(n, i, v) fli.s fa0, i; CHECK_FA0(n, v)
#define FLI_D(n, i, v) fli.d fa0, i; CHECK_FA0(n, v)
#define FLI_H(n, i, v) fli.h fa0, i; CHECK_FA0(n, v)
  FLI_S(30, -1.0, 0xFFFFFFFFBF800000)
  FLI_S(31, min, 0xFFFFFFFF00800000)
  FLI_S(32, 0x1p-16, 0xFFFFFFFF37800000)
  FLI_S(33, 0.3125, 0xFFFFFFFF3EA00000)
  FLI_S(34, 1.0, 0xFFFFFFFF3F800000)
  FLI_S(35, 0x1p+15, 0xFFFFFFFF47000000)
  FLI_S(36, inf, 0xFFFFFFFF7F800000)
  FLI_S(37, nan, 0xFFFFFFFF7FC00000)
  FLI_D(38, min, 0x0010000000000000)
  FLI_D(39, 0x1p-16, 0x3EF0000000000000)
  FLI_D(40, 0x1p+16, 0x40F0000000000000)
  FLI_D(41, 1.75, 0x3FFC000000000000)
  FLI_H(42, min, 0xFFFFFFFFFFFF0400)
  FLI_H(43, 0x1p-16, 0xFFFFFFFFFFFF0100)  /* a binary16 subnormal */
  FLI_H(44, 0x1p+16, 0xFFFFFFFFFFFF7C00)  /* overflows to infinity */
  FLI_H(45, 1.0, 0xFFFFFFFFFFFF3C00)
  /* fli.s rs1 field 16 in a raw encoding: rd = fa0 */
  .word (0x78 << 25) | (1 << 20) | (16 << 15) | (10 << 7) | 0x53
  CHECK_FA0(46, 0xFFFFFFFF3F800000)
  CHECK_FLAGS(47, 0)

  /* ---- other Zfa operations ---- */
  SET2(0xFFFFFFFF40200000, 0)                     /* 2.5 */
  fround.s fa0, fa1, rne
  CHECK_FA0(50, 0xFFFFFFFF40000000)
  CHECK_FLAGS(51, 0)
  froundnx.s fa0, fa1, rne
  CHECK_FA0(52, 0xFFFFFFFF40000000)
  CHECK_FLAGS(53, 1)
  SET2(0xFFFFFFFF3F800000, 0xFFFFFFFF7FC00000)    /* 1.0, qNaN */
  fminm.s fa0, fa1, fa2
  CHECK_FA0(54, 0xFFFFFFFF7FC00000)
  fmin.s fa0, fa1, fa2
  CHECK_FA0(55, 0xFFFFFFFF3F800000)
  fleq.s a3, fa2, fa1
  CHECK_REG(56, a3, 0)
  CHECK_FLAGS(57, 0)                              /* quiet compare */
  fle.s a3, fa2, fa1
  CHECK_FLAGS(58, 16)
  SET2(0xFFFFFFFF3F800000, 0xFFFFFFFF3F800000)
  fltq.s a3, fa1, fa2
  CHECK_REG(59, a3, 0)
  fleq.s a3, fa1, fa2
  CHECK_REG(60, a3, 1)
  SET2(0xC004000000000000, 0)                     /* -2.5 */
  fcvtmod.w.d a3, fa1, rtz
  CHECK_REG(61, a3, -2)
  CHECK_FLAGS(62, 1)
  SET2(0x41F0000000500000, 0)                     /* 2^32 + 5 */
  fcvtmod.w.d a3, fa1, rtz
  CHECK_REG(63, a3, 5)
  CHECK_FLAGS(64, 16)
  SET2(0xFFFFFFFFFFFF3C00, 0xFFFFFFFFFFFF4000)    /* 1.0, 2.0 half */
  fmaxm.h fa0, fa1, fa2
  CHECK_FA0(65, 0xFFFFFFFFFFFF4000)

  /* ---- NaN boxing ---- */
  SET2(0x000000003F800000, 0xFFFFFFFF3F800000)    /* rs1 not boxed */
  fadd.s fa0, fa1, fa2
  CHECK_FA0(70, 0xFFFFFFFF7FC00000)
  CHECK_FLAGS(71, 0)
  fsgnj.s fa0, fa1, fa2
  CHECK_FA0(72, 0xFFFFFFFF7FC00000)
  SET2(0x000000003F800000, 0xFFFFFFFFBF800000)
  fsgnj.s fa0, fa1, fa2
  CHECK_FA0(73, 0xFFFFFFFFFFC00000)
  fsgnjx.s fa0, fa2, fa1                          /* rs2 reads +NaN */
  CHECK_FA0(74, 0xFFFFFFFFBF800000)
  fclass.s a3, fa1
  CHECK_REG(75, a3, 0x200)
  fcvt.d.s fa0, fa1
  CHECK_FA0(76, 0x7FF8000000000000)
  li t0, 0x0000000080000000
  fmv.d.x fa1, t0
  fmv.x.w a3, fa1                                 /* no box check */
  CHECK_REG(77, a3, 0xFFFFFFFF80000000)
  SET2(0xFFFFFFFF00003C00, 0xFFFFFFFFFFFF3C00)    /* half boxed to 32 bits */
  fadd.h fa0, fa1, fa2
  CHECK_FA0(78, 0xFFFFFFFFFFFF7E00)
  li t0, 0xFFFFFFFF00003C00
  fmv.d.x fa3, t0
  SET2(0xFFFFFFFFFFFF3C00, 0xFFFFFFFFFFFF3C00)
  fmadd.h fa0, fa1, fa2, fa3                      /* addend not boxed */
  CHECK_FA0(79, 0xFFFFFFFFFFFF7E00)
  li a1, 0x12345678
  fmv.w.x fa0, a1
  CHECK_FA0(80, 0xFFFFFFFF12345678)
  fmv.h.x fa0, a1
  CHECK_FA0(81, 0xFFFFFFFFFFFF5678)
  /* rd = rs1 = rs2 */
  SET2(0xFFFFFFFFBF800000, 0)
  fsgnjn.s fa1, fa1, fa1
  fmv.x.d a3, fa1
  CHECK_REG(82, a3, 0xFFFFFFFF3F800000)

  /* ---- rounding-mode rules ---- */
  SET2(0xFFFFFFFF3F800000, 0xFFFFFFFF33800001)    /* 1 + just over 2^-24 */
  li t0, 0xFFFFFFFFDEADBEEF
  fmv.d.x fa0, t0
  .insn r 0x53, 5, 0x00, fa0, fa1, fa2            /* fadd.s rm = 5 */
  EXPECT_TRAP(90, 2)
  CHECK_FA0(91, 0xFFFFFFFFDEADBEEF)               /* nothing written */
  CHECK_FLAGS(92, 0)
  .insn r 0x53, 6, 0x00, fa0, fa1, fa2            /* rm = 6 */
  EXPECT_TRAP(93, 2)
  li t0, 5
  fsrm t0
  fadd.s fa0, fa1, fa2, dyn                       /* frm = 5 */
  EXPECT_TRAP(94, 2)
  li t0, 7
  fsrm t0
  fadd.s fa0, fa1, fa2, dyn                       /* frm = 7 */
  EXPECT_TRAP(95, 2)
  fmin.s fa0, fa1, fa2                            /* no rounding: runs */
  EXPECT_NO_TRAP(96)
  li t0, 1
  fsrm t0
  fadd.s fa0, fa1, fa2, dyn                       /* RTZ */
  EXPECT_NO_TRAP(97)
  CHECK_FA0(98, 0xFFFFFFFF3F800000)
  fsrm x0
  fadd.s fa0, fa1, fa2, dyn                       /* RNE rounds up */
  CHECK_FA0(99, 0xFFFFFFFF3F800001)
  /* frm written through fcvt.s.l of a value that is not exact */
  li t0, (2 << 5)                                 /* fcsr: frm = RDN */
  csrw fcsr, t0
  li a1, -16777217
  fcvt.s.l fa0, a1, dyn
  CHECK_FA0(100, 0xFFFFFFFFCB800001)              /* -16777218 */

  /* ---- FS state ---- */
  li t0, FS_MASK
  csrc mstatus, t0
  li t0, FS_INITIAL
  csrs mstatus, t0
  SET2(0xFFFFFFFF3F800000, 0xFFFFFFFF3F800000)
  li t0, FS_MASK                                  /* SET2 wrote fsflags: back to Initial */
  csrc mstatus, t0
  li t0, FS_INITIAL
  csrs mstatus, t0
  fclass.s a3, fa1
  fmv.x.w a3, fa1
  fmv.x.d a3, fa1
  csrr a3, mstatus
  andi a3, a3, 0x600
  srli a3, a3, 9
  CHECK_REG(110, a3, 0)                           /* VS untouched */
  csrr a3, mstatus
  li t0, FS_MASK
  and a3, a3, t0
  CHECK_REG(111, a3, FS_INITIAL)
  feq.s a3, fa1, fa2                              /* no flag, still dirty */
  CHECK_FLAGS(112, 0)
  csrr a3, mstatus
  li t0, FS_MASK
  and a3, a3, t0
  CHECK_REG(113, a3, FS_MASK)
  /* FS Off: floating-point instructions are illegal */
  li t0, FS_MASK
  csrc mstatus, t0
  fadd.s fa0, fa1, fa2
  EXPECT_TRAP(114, 2)
  fmv.x.w a3, fa1
  EXPECT_TRAP(115, 2)
  li t0, FS_MASK
  csrs mstatus, t0
CHECK_END
  RECORDING_TRAP_HANDLER
