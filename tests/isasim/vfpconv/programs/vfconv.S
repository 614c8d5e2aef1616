# Self-checking program (VLEN 128): vector floating-point conversions,
# widening arithmetic and bfloat16 run through the real decoder, each
# result checked against its value worked by hand.  Exit code through
# tohost: 0 when every check passed, else the number of the first failing
# check.
  .section .text.init
  .globl _start
_start:
  li t0, 0x2200
  csrs mstatus, t0          # VS and FS Initial
  fsrmi zero, 0             # round to nearest, ties to even
  csrwi fflags, 0
  la s0, data

  li a0, 1                  # vfwcvt.f.f.v e16: 1.5 -> 0x3fc00000, -inf exact
  vsetivli t2, 2, e16, mf2, ta, ma
  vle16.v v1, (s0)
  vfwcvt.f.f.v v2, v1
  vsetivli t2, 2, e32, m1, ta, ma
  vmv.x.s t3, v2
  li t4, 0x3fc00000
  bne t3, t4, done
  vslidedown.vi v3, v2, 1
  vmv.x.s t3, v3
  li t4, 0xff800000
  sext.w t4, t4
  bne t3, t4, done
  csrr t3, fflags
  bnez t3, done

  li a0, 2                  # vfncvt.rod.f.f.w e16: 1 + 2^-23 -> 0x3c01, inexact
  vsetivli t2, 1, e32, m1, ta, ma
  li t3, 0x3f800001
  vmv.s.x v4, t3
  vsetivli t2, 1, e16, mf2, ta, ma
  vfncvt.rod.f.f.w v5, v4
  vmv.x.s t3, v5
  li t4, 0x3c01
  bne t3, t4, done
  csrr t3, fflags
  li t4, 1
  bne t3, t4, done
  csrwi fflags, 0

  li a0, 3                  # vfcvt.rtz.x.f.v e32 of -2.7 under frm up: -2
  fsrmi zero, 3
  vsetivli t2, 1, e32, m1, ta, ma
  li t3, 0xc02ccccd
  vmv.s.x v6, t3
  vfcvt.rtz.x.f.v v7, v6
  vmv.x.s t3, v7
  li t4, -2
  bne t3, t4, done
  fsrmi zero, 0
  csrwi fflags, 0

  li a0, 4                  # vfwadd.vv e16: 1.0 + 2.0 = 3.0 in binary32
  vsetivli t2, 1, e16, mf2, ta, ma
  li t3, 0x3c00
  vmv.s.x v8, t3
  li t3, 0x4000
  vmv.s.x v9, t3
  vfwadd.vv v10, v8, v9
  vsetivli t2, 1, e32, m1, ta, ma
  vmv.x.s t3, v10
  li t4, 0x40400000
  bne t3, t4, done

  li a0, 5                  # vfwmacc.vf e32: 3.0 * 2.0 + 0.5 = 6.5 in binary64
  vsetivli t2, 1, e64, m1, ta, ma
  li t3, 0x3fe0000000000000
  vmv.s.x v12, t3
  vsetivli t2, 1, e32, mf2, ta, ma
  li t3, 0x40400000
  vmv.s.x v13, t3
  li t3, 0x40000000
  fmv.w.x ft0, t3
  vfwmacc.vf v12, ft0, v13
  vsetivli t2, 1, e64, m1, ta, ma
  vmv.x.s t3, v12
  li t4, 0x401a000000000000
  bne t3, t4, done

  li a0, 6                  # bfloat16: 1 + 2^-8 narrows to 1.0 (ties to even)
  vsetivli t2, 1, e32, m1, ta, ma
  li t3, 0x3f804000
  vmv.s.x v14, t3
  vsetivli t2, 1, e16, mf2, ta, ma
  vfncvtbf16.f.f.w v15, v14
  vmv.x.s t3, v15
  li t4, 0x3f80
  bne t3, t4, done

  li a0, 7                  # vfwmaccbf16.vv: 1.0 * 1.0 + 2.0 = 3.0; widening back
  vsetivli t2, 1, e32, m1, ta, ma
  li t3, 0x40000000
  vmv.s.x v16, t3
  vsetivli t2, 1, e16, mf2, ta, ma
  vfwmaccbf16.vv v16, v15, v15
  vsetivli t2, 1, e32, m1, ta, ma
  vmv.x.s t3, v16
  li t4, 0x40400000
  bne t3, t4, done
  vsetivli t2, 1, e16, mf2, ta, ma
  vfwcvtbf16.f.f.v v18, v15
  vsetivli t2, 1, e32, m1, ta, ma
  vmv.x.s t3, v18
  li t4, 0x3f800000
  bne t3, t4, done

  li a0, 8                  # vfncvt.x.f.w e8 of binary16 200.0: 127, invalid
  csrwi fflags, 0
  vsetivli t2, 1, e16, m1, ta, ma
  li t3, 0x5a40
  vmv.s.x v20, t3
  vsetivli t2, 1, e8, mf2, ta, ma
  vfncvt.x.f.w v21, v20
  vmv.x.s t3, v21
  li t4, 127
  bne t3, t4, done
  csrr t3, fflags
  li t4, 0x10
  bne t3, t4, done
  li a0, 0

done:
  slli a0, a0, 1
  ori a0, a0, 1
  la t0, tohost
  sw zero, 4(t0)
  sw a0, 0(t0)
1:
  j 1b

  .section .data
  .balign 8
data:
  .half 0x3e00, 0xfc00

  .section .tohost, "aw", @progbits
  .balign 64
  .globl tohost
tohost:
  .dword 0
  .balign 64
  .globl fromhost
fromhost:
  .dword 0
