# Self-checking vector floating-point program (VLEN 128, Zvfh): arithmetic,
# fused multiply-add, flags, binary16 splat and ordered sum, compares into
# masks, square root and class at SEW 64, and a static change of frm.
# Exit code through tohost: 0 when every check passed, else the number of
# the first failing check.
  .section .text.init
  .globl _start
_start:
  li t0, 0x2200
  csrs mstatus, t0          # VS and FS Initial
  la s0, data

  li a0, 1                  # e32: {1, 2, -3, 0.5} + {2, 0.25, 3, -0.5}
  vsetivli t1, 4, e32, m1, ta, ma
  vle32.v v1, (s0)
  addi t2, s0, 16
  vle32.v v2, (t2)
  vfadd.vv v3, v1, v2
  addi t2, s0, 32
  vle32.v v4, (t2)
  vmsne.vv v0, v3, v4
  vcpop.m t3, v0
  bnez t3, done

  li a0, 2                  # vfmacc: v3 += v1 * v2
  vfmacc.vv v3, v1, v2
  addi t2, s0, 48
  vle32.v v4, (t2)
  vmsne.vv v0, v3, v4
  vcpop.m t3, v0
  bnez t3, done

  li a0, 3                  # every result so far exact: no flag
  csrr t3, fflags
  bnez t3, done

  li a0, 4                  # division by zero: +-inf and DZ only
  vmv.v.i v6, 0
  vfdiv.vv v5, v1, v6
  csrr t3, fflags
  li t4, 8
  bne t3, t4, done
  vmv.x.s t3, v5
  li t4, 0x7f800000
  bne t3, t4, done

  li a0, 5                  # e16: splat 1.5, ordered sum of eight from +0 is 12.0
  csrw fflags, zero
  li t3, 0x3e00
  fmv.h.x fa0, t3
  vsetivli t1, 8, e16, m1, ta, ma
  vfmv.v.f v7, fa0
  vmv.v.i v9, 0
  vfredosum.vs v8, v7, v9
  vmv.x.s t3, v8
  li t4, 0x4a00
  bne t3, t4, done

  li a0, 6                  # 1.5 < 2.0 in all eight elements
  li t3, 0x4000
  fmv.h.x fa1, t3
  vmflt.vf v0, v7, fa1
  vcpop.m t3, v0
  li t4, 8
  bne t3, t4, done

  li a0, 7                  # e64: sqrt(4.0) = 2.0, a positive normal number
  vsetivli t1, 2, e64, m1, ta, ma
  li t3, 0x4010000000000000
  vmv.v.x v10, t3
  vfsqrt.v v11, v10
  vmv.x.s t3, v11
  li t4, 0x4000000000000000
  bne t3, t4, done
  vfclass.v v12, v11
  vmv.x.s t3, v12
  li t4, 0x40
  bne t3, t4, done

  li a0, 8                  # frm up: 1.0 + 2^-30 rounds to the next binary32
  csrwi frm, 3
  vsetivli t1, 1, e32, m1, ta, ma
  li t3, 0x3f800000
  vmv.v.x v13, t3
  li t3, 0x30800000
  vmv.v.x v14, t3
  vfadd.vv v15, v13, v14
  vmv.x.s t3, v15
  li t4, 0x3f800001
  bne t3, t4, done
  csrr t3, fflags
  li t4, 1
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
  .balign 16
data:
  .word 0x3f800000, 0x40000000, 0xc0400000, 0x3f000000   # 1, 2, -3, 0.5
  .word 0x40000000, 0x3e800000, 0x40400000, 0xbf000000   # 2, 0.25, 3, -0.5
  .word 0x40400000, 0x40100000, 0x00000000, 0x00000000   # 3, 2.25, 0, 0
  .word 0x40a00000, 0x40300000, 0xc1100000, 0xbe800000   # 5, 2.75, -9, -0.25

  .section .tohost, "aw", @progbits
  .balign 64
  .globl tohost
tohost:
  .dword 0
  .balign 64
  .globl fromhost
fromhost:
  .dword 0
