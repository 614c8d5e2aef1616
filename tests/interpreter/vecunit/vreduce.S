/* Integer and floating-point reductions, and the edges of the vector
   floating-point engine: the tree order of the unordered sum, element order
   of the ordered and widening sums, reductions with nothing active, .vf
   operands that are not NaN-boxed, scalar moves and compare tails.
   Expected values are worked by hand from the ISA rules. */
#include "../riscv/check.h"

/* Stores vd (16 bytes) to dst and fails check n unless its low and high
   doublewords are lo and hi. */
#define CHECK_V(n, vd, lo, hi)                                       \
  vsetivli zero, 16, e8, m1, tu, mu; la t0, dst; vse8.v vd, (t0);    \
  ld t1, 0(t0); CHECK_REG(n, t1, lo)                                 \
  ld t1, 8(t0); CHECK_REG(n, t1, hi)

#define LOAD_V(vd, label, e) la t0, label; vle##e.v vd, (t0)
/* Whole register, whatever vl. */
#define LOAD_R(vd, label) la t0, label; vl1re8.v vd, (t0)

CHECK_BEGIN
  /* Sums wrap at SEW; the widening sum sign-extends at 2*SEW.  Tail
     undisturbed keeps the rest of vd. */
  vsetivli zero, 3, e8, m1, tu, mu
  LOAD_V(v2, bytes_a, 8)
  LOAD_V(v4, ones16, 8)
  LOAD_R(v8, pattern)
  vredsum.vs v8, v2, v4
  CHECK_V(1, v8, 0x0706050403020102, 0x0f0e0d0c0b0a0908)
  LOAD_R(v8, pattern)
  vwredsum.vs v8, v2, v4
  CHECK_V(2, v8, 0x070605040302ff02, 0x0f0e0d0c0b0a0908)
  vwredsumu.vs v8, v2, v4
  CHECK_V(3, v8, 0x0706050403020102, 0x0f0e0d0c0b0a0908)

  /* Signed against unsigned extremes of 0x80, 0x80, 0x01 and vs1 = 1. */
  vredmaxu.vs v8, v2, v4
  CHECK_V(4, v8, 0x0706050403020180, 0x0f0e0d0c0b0a0908)
  vredmax.vs v8, v2, v4
  CHECK_V(5, v8, 0x0706050403020101, 0x0f0e0d0c0b0a0908)
  vredmin.vs v8, v2, v4
  CHECK_V(6, v8, 0x0706050403020180, 0x0f0e0d0c0b0a0908)

  /* Masked: only elements 0 and 2 (0x80 + 0x01 + 1); tail agnostic fills
     vd with ones above element 0. */
  vsetivli zero, 3, e8, m1, ta, mu
  LOAD_V(v0, mask_101, 8)
  vsetivli zero, 3, e8, m1, ta, mu
  vredsum.vs v8, v2, v4, v0.t
  CHECK_V(7, v8, 0xffffffffffffff82, 0xffffffffffffffff)

  /* Unordered sum of 1, 2, 3 (LMUL 1, SEW 32) with vs1 = 10: 16. */
  csrw fflags, x0
  vsetivli zero, 3, e32, m1, tu, mu
  LOAD_V(v2, f32_123, 32)
  LOAD_V(v4, f32_ten, 32)
  vfredusum.vs v8, v2, v4
  vmv.x.s t1, v8
  CHECK_REG(8, t1, 0x41800000)

  /* Ordered sum in element order: ((0 + 1e30) - 1e30) + 1 = 1.  The tree
     of the unordered sum pairs 1e30 + 1 and -1e30 + -0 and gives 0. */
  LOAD_V(v2, f32_big, 32)
  LOAD_V(v4, f32_zero, 32)
  vfredosum.vs v8, v2, v4
  vmv.x.s t1, v8
  CHECK_REG(9, t1, 0x3f800000)
  vfredusum.vs v8, v2, v4
  vmv.x.s t1, v8
  CHECK_REG(10, t1, 0)

  /* Nothing active: vd[0] is vs1[0] bit for bit (a signalling NaN stays
     signalling) and no flag is raised. */
  csrw fflags, x0
  LOAD_V(v4, f32_snan, 32)
  vsetivli zero, 3, e8, m1, tu, mu
  LOAD_V(v0, zeros, 8)
  vsetivli zero, 3, e32, m1, tu, mu
  vfredusum.vs v8, v2, v4, v0.t
  vmv.x.s t1, v8
  CHECK_REG(11, t1, 0x7f800001)
  vfredosum.vs v8, v2, v4, v0.t
  vmv.x.s t1, v8
  CHECK_REG(12, t1, 0x7f800001)
  csrr t1, fflags
  CHECK_REG(13, t1, 0)

  /* The widening unordered sum adds in element order into single
     precision: (2^24 + 1) + 1 rounds to 2^24 twice. */
  vsetivli zero, 2, e16, mf2, tu, mu
  LOAD_V(v2, f16_ones, 16)
  vsetivli zero, 1, e32, m1, tu, mu
  LOAD_V(v4, f32_2p24, 32)
  vsetivli zero, 2, e16, mf2, tu, mu
  vfwredusum.vs v8, v2, v4
  vsetivli zero, 1, e32, m1, tu, mu
  vmv.x.s t1, v8
  CHECK_REG(14, t1, 0x4b800000)

  /* A .vf operand that is not NaN-boxed is the canonical NaN. */
  vsetivli zero, 1, e32, m1, tu, mu
  li t0, 0x3f800000
  fmv.d.x ft0, t0
  LOAD_V(v2, f32_123, 32)
  vfadd.vf v8, v2, ft0
  vmv.x.s t1, v8
  CHECK_REG(15, t1, 0x7fc00000)

  /* vfmv.f.s at SEW 16 NaN-boxes the half-precision value. */
  vsetivli zero, 1, e16, m1, tu, mu
  LOAD_V(v2, f16_ones, 16)
  vfmv.f.s ft1, v2
  fmv.x.d t1, ft1
  CHECK_REG(16, t1, 0xffffffffffff3c00)

  /* vfmv.s.f with vl = 0 leaves vd alone. */
  LOAD_R(v8, pattern)
  vsetivli zero, 0, e32, m1, ta, ma
  vfmv.s.f v8, ft1
  CHECK_V(17, v8, 0x0706050403020100, 0x0f0e0d0c0b0a0908)

  /* Compare with vl = 2: bit 0 equal, bit 1 not, bits 2..127 set. */
  vsetivli zero, 2, e32, m1, tu, mu
  LOAD_V(v2, f32_123, 32)
  LOAD_V(v4, f32_1_5, 32)
  LOAD_V(v8, zeros, 8)
  vmfeq.vv v8, v2, v4
  CHECK_V(18, v8, 0xfffffffffffffffd, 0xffffffffffffffff)

  /* vfmerge under mask-agnostic policy: every element is written, either
     the scalar or vs2. */
  vsetivli zero, 2, e32, m1, ta, ma
  LOAD_V(v0, mask_101, 8)
  flw ft2, f32_ten, t0
  vfmerge.vfm v8, v2, ft2, v0
  CHECK_V(19, v8, 0x4000000041200000, 0xffffffffffffffff)

  /* A unary operation at LMUL 2: its vs1 field (00001 for vfcvt.x.f.v) is
     part of the opcode and takes no register alignment.  2.5 and -1.5
     round to even: 2 and -2. */
  vsetivli zero, 2, e32, m2, tu, mu
  LOAD_V(v2, f32_halves, 32)
  vfcvt.x.f.v v8, v2
  la t0, dst
  vse32.v v8, (t0)
  ld t1, 0(t0)
  CHECK_REG(20, t1, 0xfffffffe00000002)

  CHECK_END

  .data
  .balign 16
bytes_a:  .byte 0x80, 0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
ones16:   .half 1, 0, 0, 0, 0, 0, 0, 0
pattern:  .byte 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
mask_101: .byte 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
zeros:    .space 16
f32_123:  .word 0x3f800000, 0x40000000, 0x40400000, 0
f32_ten:  .word 0x41200000, 0, 0, 0
f32_big:  .word 0x7149f2ca, 0xf149f2ca, 0x3f800000, 0
f32_zero: .word 0, 0, 0, 0
f32_snan: .word 0x7f800001, 0, 0, 0
f32_2p24: .word 0x4b800000, 0, 0, 0
f32_1_5:  .word 0x3f800000, 0x40a00000, 0, 0
f32_halves: .word 0x40200000, 0xbfc00000, 0, 0
f16_ones: .half 0x3c00, 0x3c00, 0, 0, 0, 0, 0, 0
dst:      .space 16
