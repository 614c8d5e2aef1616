# Self-checking vector program (VLEN 128): fixed-point rounding through the
# vxrm and vcsr CSRs, the sticky vxsat, a narrowing clip and integer
# reductions, run through the real decoder with values worked by hand.
# Exit code through tohost: 0 when every check passed, else the number of
# the first failing check.
  .section .text.init
  .globl _start
_start:
  li t0, 0x200
  csrs mstatus, t0          # VS Initial
  vsetivli t2, 4, e8, m1, ta, ma
  vmv.v.i v2, 5
  vmv.v.i v4, 0

  li a0, 1                  # rnu: (5 + 0) / 2 = 2.5 rounds to 3
  csrwi vxrm, 0
  vaadd.vv v6, v2, v4
  vmv.x.s t2, v6
  li t3, 3
  bne t2, t3, done

  li a0, 2                  # rdn: 2
  csrwi vxrm, 2
  vaadd.vv v6, v2, v4
  vmv.x.s t2, v6
  li t3, 2
  bne t2, t3, done

  li a0, 3                  # vcsr holds vxrm above vxsat
  csrr t2, vcsr
  li t3, 4
  bne t2, t3, done

  li a0, 4                  # 127 + 1 saturates and sets vxsat
  li t1, 127
  vmv.v.x v2, t1
  vsadd.vi v6, v2, 1
  vmv.x.s t2, v6
  bne t2, t1, done
  csrr t2, vxsat
  li t3, 1
  bne t2, t3, done

  li a0, 5                  # vxsat stays set when nothing saturates
  vsadd.vi v6, v2, -1
  csrr t2, vxsat
  bne t2, t3, done
  csrwi vxsat, 0
  csrr t2, vcsr
  li t3, 4
  bne t2, t3, done

  li a0, 6                  # -128 * -128 saturates to 127
  li t1, -128
  vmv.v.x v8, t1
  vsmul.vv v6, v8, v8
  vmv.x.s t2, v6
  li t3, 127
  bne t2, t3, done
  csrr t2, vxsat
  beqz t2, done

  li a0, 7                  # clip 0x0fff >> 4 = 255.9375: rdn 255, no saturation
  csrwi vxsat, 0
  vsetivli t2, 4, e16, m2, ta, ma
  li t1, 0x0fff
  vmv.v.x v10, t1
  vsetivli t2, 4, e8, m1, ta, ma
  vnclipu.wi v6, v10, 4
  vmv.x.s t2, v6
  andi t2, t2, 0xff
  li t3, 0xff
  bne t2, t3, done
  csrr t2, vxsat
  bnez t2, done

  li a0, 8                  # rnu: 256 is clamped to 255 and sets vxsat
  csrwi vxrm, 0
  vnclipu.wi v6, v10, 4
  csrr t2, vxsat
  beqz t2, done

  li a0, 9                  # 1 + 4 * 127 = 509, modulo 256: 253
  vmv.v.i v4, 1
  vredsum.vs v6, v2, v4
  vmv.x.s t2, v6
  andi t2, t2, 0xff
  li t3, 253
  bne t2, t3, done

  li a0, 10                 # widening: seed 0x0101 + 4 * 127 = 0x02fd
  vwredsumu.vs v6, v2, v4
  vsetivli t2, 1, e16, m1, ta, ma
  vmv.x.s t2, v6
  li t3, 0x2fd
  bne t2, t3, done

  li a0, 11                 # signed maximum of 127, 127, 127, 127 and seed -128
  vsetivli t2, 4, e8, m1, ta, ma
  vredmax.vs v6, v2, v8
  vmv.x.s t2, v6
  li t3, 127
  bne t2, t3, done

  csrr t2, vstart
  bnez t2, done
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
