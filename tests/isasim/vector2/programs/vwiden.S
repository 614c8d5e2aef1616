# Self-checking vector program (VLEN 128): the widening integer arithmetic
# through the real decoder, with values worked by hand.  Exit code through
# tohost: 0 when every check passed, else the number of the first failing
# check.
  .section .text.init
  .globl _start
_start:
  li t0, 0x200
  csrs mstatus, t0          # VS Initial

  li a0, 1                  # vwaddu.vx: 0xff + the low byte of 0x1ff = 0x1fe
  vsetivli t2, 16, e8, m1, ta, ma
  li t1, 0x1ff
  vmv.v.i v1, -1
  vwaddu.vx v2, v1, t1
  vsetivli t2, 16, e16, m2, ta, ma
  li t4, 0x1fe
  vmv.x.s t3, v2
  bne t3, t4, done
  vslidedown.vi v4, v2, 15  # the last element, in v3
  vmv.x.s t3, v4
  bne t3, t4, done

  li a0, 2                  # vwadd.vx: -1 + -1
  vsetivli t2, 16, e8, m1, ta, ma
  vwadd.vx v2, v1, t1
  vsetivli t2, 16, e16, m2, ta, ma
  li t4, -2
  vmv.x.s t3, v2
  bne t3, t4, done

  li a0, 3                  # vwmulsu.vv: -1 * 255 = 0xff01
  vsetivli t2, 16, e8, m1, ta, ma
  vwmulsu.vv v2, v1, v1
  vsetivli t2, 16, e16, m2, ta, ma
  li t4, -255
  vmv.x.s t3, v2
  bne t3, t4, done

  li a0, 4                  # vwadd.wv at e32: 0x7fffffffffffffff + 1 wraps
  vsetivli t2, 4, e64, m2, ta, ma
  li t1, -1
  srli t1, t1, 1
  vmv.v.x v4, t1
  vsetivli t2, 4, e32, m1, ta, ma
  vmv.v.i v6, 1
  vwadd.wv v8, v4, v6
  vsetivli t2, 4, e64, m2, ta, ma
  li t4, -1
  slli t4, t4, 63
  vmv.x.s t3, v8
  bne t3, t4, done

  li a0, 5                  # vwmacc.vx with vs2 the upper half of vd's group:
  vsetivli t2, 16, e16, m2, ta, ma
  vmv.v.i v2, 1             # every wide element 1 ...
  vsetivli t2, 16, e8, m1, ta, ma
  vmv.v.i v3, 3             # ... then v3's bytes 3 (wide elements 8..15: 0x0303)
  li t1, -2
  vwmacc.vx v2, t1, v3      # old + -2 * 3, every source read before it is overwritten
  vsetivli t2, 16, e16, m2, ta, ma
  li t4, -5
  vmv.x.s t3, v2
  bne t3, t4, done
  vslidedown.vi v4, v2, 15
  li t4, 0x2fd
  vmv.x.s t3, v4
  bne t3, t4, done

  li a0, 6                  # vwsubu.wx: 0x0100 - the low byte of 0x1ff
  li t1, 0x100
  vmv.v.x v2, t1
  vsetivli t2, 16, e8, m1, ta, ma
  li t1, 0x1ff
  vwsubu.wx v4, v2, t1
  vsetivli t2, 16, e16, m2, ta, ma
  li t4, 1
  vmv.x.s t3, v4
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

  .section .tohost, "aw", @progbits
  .balign 64
  .globl tohost
tohost:
  .dword 0
  .balign 64
  .globl fromhost
fromhost:
  .dword 0
