# A program both models run alike: integer, multiply, memory, compressed,
# floating-point and vector work, an illegal-instruction trap and a double
# trap, ending at `pass`.
  .section .text.init, "ax"
  .globl _start
_start:
  li t0, 1 << 42          # mstatus.MDT: no trap taken yet
  csrc mstatus, t0
  csrsi 0x744, 8          # mnstatus.NMIE: traps may be taken
  li t0, 0x2200           # mstatus.FS and VS: Initial
  csrs mstatus, t0
  la t0, handler
  csrw mtvec, t0
  la a0, lockstep_data
  li a1, -7
  li a2, 0x0123456789abcdef
  mul a3, a1, a2
  divu a4, a2, a1
  sd a3, 0(a0)
  c.addi a1, 3
  sw a1, 8(a0)
  fcvt.d.l fa0, a2
  fsqrt.d fa1, fa0
  fsd fa1, 16(a0)
  vsetivli t1, 4, e32, m1, tu, mu
  vle32.v v1, (a0)
  vadd.vv v2, v1, v1
  addi a6, a0, 32
  vse32.v v2, (a6)
  .word 0x0000100b        # a reserved encoding: illegal instruction
  addi a5, a5, 1
  li s1, 1                # from here the handler traps once more itself
  .word 0x0000100b
  addi a5, a5, 1
  .globl pass
pass:
  j pass
  .balign 4
handler:                  # resumes after the 4-byte instruction
  beqz s1, 1f
  li s1, 0
  .word 0x0000100b        # a trap before mret: the double-trap path
1:
  csrr t2, mepc
  addi t2, t2, 4
  csrw mepc, t2
  mret

  .data
  .balign 64
  .globl lockstep_data
lockstep_data:
  .zero 64
