# Self-checking vector load/store program (VLEN 128): unit-stride, strided,
# indexed, segment, whole-register, mask, masked and fault-only-first forms
# on bytes worked by hand.  Exit code through tohost: 0 when every check
# passed, else the number of the first failing check.
#include "tohost.h"

  .section .text.init
  .globl _start
_start:
  li t0, 0x200
  csrs mstatus, t0          # VS Initial
  la s0, src                # bytes 0, 1, 2, ..., 63
  la s1, dst                # 128 zero bytes

  li a0, 1                  # unit stride e32, add 1, store back
  vsetivli t2, 4, e32, m1, ta, ma
  vle32.v v1, (s0)
  vadd.vi v1, v1, 1
  vse32.v v1, (s1)
  lw t3, 12(s1)
  li t4, 0x0f0e0d0d
  bne t3, t4, done

  li a0, 2                  # stride 3 bytes: 0, 3, 6, 9
  vsetivli t2, 4, e8, m1, ta, ma
  li t1, 3
  vlse8.v v2, (s0), t1
  addi t5, s1, 16
  vse8.v v2, (t5)
  lw t3, 16(s1)
  li t4, 0x09060300
  bne t3, t4, done

  li a0, 3                  # byte indices 7, 0, 5, 2
  la t5, idx
  vle8.v v3, (t5)
  vluxei8.v v4, (s0), v3
  addi t5, s1, 20
  vse8.v v4, (t5)
  lw t3, 20(s1)
  li t4, 0x02050007
  bne t3, t4, done

  li a0, 4                  # two-field segments: field 1 = odd bytes
  vlseg2e8.v v5, (s0)
  addi t5, s1, 24
  vse8.v v6, (t5)
  lw t3, 24(s1)
  li t4, 0x07050301
  bne t3, t4, done

  li a0, 5                  # strided store of stride -1: reversed
  li t1, -1
  addi t5, s1, 31
  vsse8.v v4, (t5), t1      # 7, 0, 5, 2 at 31, 30, 29, 28
  lw t3, 28(s1)
  li t4, 0x07000502
  bne t3, t4, done

  li a0, 6                  # one whole register through vl1re8 / vs1r
  vl1re8.v v7, (s0)
  addi t5, s1, 32
  vs1r.v v7, (t5)
  ld t3, 40(s1)
  ld t4, 8(s0)
  bne t3, t4, done

  li a0, 7                  # mask bytes: vl 16 moves two bytes
  vsetivli t2, 16, e8, m1, ta, ma
  la t5, maskw
  vlm.v v8, (t5)
  addi t5, s1, 48
  vsm.v v8, (t5)
  lw t3, 48(s1)
  li t4, 0x5aa5             # third byte not moved
  bne t3, t4, done

  li a0, 8                  # masked store: elements 0 and 2 of 7, 0, 5, 2
  vsetivli t2, 4, e8, m1, ta, ma
  la t5, m5
  vlm.v v0, (t5)            # 0b101
  addi t5, s1, 56
  vse8.v v4, (t5), v0.t
  lw t3, 56(s1)
  li t4, 0x00050007
  bne t3, t4, done

  li a0, 9                  # fault-only-first in RAM keeps vl
  vle16ff.v v12, (s0)
  csrr t3, vl
  li t4, 4
  bne t3, t4, done
  vse16.v v12, (t5)
  lw t3, 60(s1)
  li t4, 0x07060504
  bne t3, t4, done

  li a0, 10                 # indexed store, 16-bit indices 6, 2, 4, 0 at e16
  vsetivli t2, 4, e16, m1, ta, ma
  la t5, idx16
  vle16.v v14, (t5)
  vsoxei16.v v12, (s1), v14 # halfwords 0x0100, 0x0302, 0x0504, 0x0706
  ld t3, 0(s1)
  li t4, 0x0100050403020706
  bne t3, t4, done

  csrr t2, vstart
  bnez t2, done
  li a0, 0

done:
  TOHOST_EXIT

  .data
  .balign 16
src:
  .byte  0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15
  .byte 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
  .byte 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47
  .byte 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63
idx:
  .byte 7, 0, 5, 2
idx16:
  .half 6, 2, 4, 0
m5:
  .byte 5
maskw:
  .byte 0xa5, 0x5a, 0xff, 0xff
  .balign 16
dst:
  .zero 128

  TOHOST_WORDS
