# Self-checking vector program (VLEN 128): the configuration instructions
# with lengths and types worked by hand, then integer vector arithmetic run
# through the real decoder.  Exit code through tohost: 0 when every check
# passed, else the number of the first failing check.
#include "tohost.h"

  .section .text.init
  .globl _start
_start:
  li t0, 0x200
  csrs mstatus, t0          # VS Initial

  li a0, 1                  # AVL 100 at e32 m8: VLMAX 32
  li t1, 100
  vsetvli t2, t1, e32, m8, ta, ma
  li t3, 32
  bne t2, t3, done

  li a0, 2                  # AVL 7 at e8 mf8: VLMAX 2
  vsetivli t2, 7, e8, mf8, tu, mu
  li t3, 2
  bne t2, t3, done

  li a0, 3                  # rs1 = x0, rd != x0: VLMAX (e16 m4: 32)
  vsetvli t2, zero, e16, m4, ta, ma
  li t3, 32
  bne t2, t3, done

  li a0, 4                  # rd = rs1 = x0 keeps vl within the new VLMAX
  vsetivli t2, 10, e8, m1, ta, ma
  vsetvli zero, zero, e32, m1, ta, ma
  csrr t2, vl
  li t3, 4
  bne t2, t3, done

  li a0, 5                  # a reserved type: vill, vl 0
  li t4, 1
  slli t4, t4, 63
  li t1, 5
  vsetvl t2, t1, t4
  bnez t2, done
  csrr t5, vtype
  bne t5, t4, done

  li a0, 6                  # out of vill; the arithmetic runs
  vsetivli t2, 16, e8, m1, ta, ma
  li t1, 3
  vadd.vx v1, v1, t1
  vadd.vi v2, v1, -16
  vsub.vv v3, v2, v1
  vxor.vi v3, v3, 7
  vmul.vx v4, v3, t1
  vdivu.vv v5, v4, v0
  vmseq.vi v0, v3, -16
  vmadc.vvm v6, v4, v5, v0
  vadc.vvm v7, v4, v5, v0
  vmerge.vim v8, v7, 5, v0
  vsll.vi v9, v8, 3, v0.t
  vsetivli t2, 8, e16, m2, ta, ma
  vzext.vf2 v10, v1
  vmulhsu.vv v12, v10, v10
  vmslt.vx v0, v12, t1
  vrem.vv v14, v12, v10, v0.t
  csrr t2, vstart
  bnez t2, done
  li a0, 0

done:
  TOHOST_EXIT

  TOHOST_WORDS
