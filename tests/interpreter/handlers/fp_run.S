/* Runs the generated floating-point case table (fp_gen.cpp).  For every
   case: frm := the case's mode, fflags := 0, fa1/fa2/fa3 := the operand
   cells (a1 the first as an integer), call the routine, then compare its
   a0 (the raw destination cell, boxing included, or the integer result)
   and fflags with the expectation.  A mismatch ends the run with the case
   number (from 1) in a0. */
#include "../riscv/check.h"

CHECK_BEGIN
  li t0, 0x6000          /* mstatus.FS := Dirty */
  csrs mstatus, t0
  la s0, fp_cases
  la s1, fp_cases_end
  li s2, 1
next_case:
  bgeu s0, s1, all_done
  ld t0, 32(s0)
  fsrm t0
  fsflags x0
  fld fa1, 8(s0)
  fld fa2, 16(s0)
  fld fa3, 24(s0)
  ld a1, 8(s0)
  ld t1, 0(s0)
  jalr t1
  frflags t2
  mv TESTNUM, s2
  ld t3, 40(s0)
  bne a0, t3, vorel_fail
  ld t3, 48(s0)
  bne t2, t3, vorel_fail
  addi s0, s0, 56
  addi s2, s2, 1
  j next_case
all_done:
CHECK_END

#define FP3(name, inst) .globl name; name: inst fa0, fa1, fa2, dyn; fmv.x.d a0, fa0; ret;
#define FP3N(name, inst) .globl name; name: inst fa0, fa1, fa2; fmv.x.d a0, fa0; ret;
#define FP4(name, inst) .globl name; name: inst fa0, fa1, fa2, fa3, dyn; fmv.x.d a0, fa0; ret;
#define FP2(name, inst) .globl name; name: inst fa0, fa1, dyn; fmv.x.d a0, fa0; ret;
#define TOI(name, inst) .globl name; name: inst a0, fa1, dyn; ret;
#define FROMI(name, inst) .globl name; name: inst fa0, a1, dyn; fmv.x.d a0, fa0; ret;
/* The exact conversions take no rounding mode. */
#define FROMX(name, inst) .globl name; name: inst fa0, a1; fmv.x.d a0, fa0; ret;
#define FP2X(name, inst) .globl name; name: inst fa0, fa1; fmv.x.d a0, fa0; ret;
#define CMP(name, inst) .globl name; name: inst a0, fa1, fa2; ret;
#define CLS(name, inst) .globl name; name: inst a0, fa1; ret;

#define PER_FORMAT(f)                                                   \
  FP3(r_fadd_##f, fadd.f) FP3(r_fsub_##f, fsub.f)                       \
  FP3(r_fmul_##f, fmul.f) FP3(r_fdiv_##f, fdiv.f)                       \
  FP2(r_fsqrt_##f, fsqrt.f)                                             \
  FP4(r_fmadd_##f, fmadd.f) FP4(r_fmsub_##f, fmsub.f)                   \
  FP4(r_fnmsub_##f, fnmsub.f) FP4(r_fnmadd_##f, fnmadd.f)               \
  FP3N(r_fmin_##f, fmin.f) FP3N(r_fmax_##f, fmax.f)                     \
  CMP(r_feq_##f, feq.f) CMP(r_flt_##f, flt.f) CMP(r_fle_##f, fle.f)     \
  CLS(r_fclass_##f, fclass.f)                                           \
  TOI(r_fcvt_w_##f, fcvt.w.f) TOI(r_fcvt_wu_##f, fcvt.wu.f)             \
  TOI(r_fcvt_l_##f, fcvt.l.f) TOI(r_fcvt_lu_##f, fcvt.lu.f)

  .text
#define INT_SOURCES(f, W)                                               \
  W(r_fcvt_##f##_w, fcvt.f.w) W(r_fcvt_##f##_wu, fcvt.f.wu)             \
  FROMI(r_fcvt_##f##_l, fcvt.f.l) FROMI(r_fcvt_##f##_lu, fcvt.f.lu)

PER_FORMAT(s) INT_SOURCES(s, FROMI)
PER_FORMAT(d) INT_SOURCES(d, FROMX)
PER_FORMAT(h) INT_SOURCES(h, FROMI)
FP2X(r_fcvt_d_s, fcvt.d.s) FP2(r_fcvt_s_d, fcvt.s.d)
FP2X(r_fcvt_s_h, fcvt.s.h) FP2(r_fcvt_h_s, fcvt.h.s)
FP2X(r_fcvt_d_h, fcvt.d.h) FP2(r_fcvt_h_d, fcvt.h.d)
