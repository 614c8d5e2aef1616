# E builds: the program runs within x0-x15; an instruction naming x16 or
# x17 traps as illegal instruction.  a0 = 0 when both checks pass.
  .section .text.start
  .globl _start
_start:
  la t0, handler
  csrw mtvec, t0
  li a0, 1
  li a1, 0
  .word 0x00208833                  # add x16, x1, x2
  li t0, 2
  bne a1, t0, bad
  li a0, 2
  li a1, 0
  .word 0x011080b3                  # add x1, x1, x17
  li t0, 2
  bne a1, t0, bad
  li a0, 0
bad:
  li t0, 0x80010000
  sw a0, 0(t0)
  li t1, 1
  sw t1, 4(t0)
1:
  j 1b

  .balign 4
handler:
  csrr a1, mcause
  csrr t0, mepc
  addi t0, t0, 4
  csrw mepc, t0
  mret
