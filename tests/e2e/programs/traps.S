/* Traps taken and returned from: an ecall in M mode, an illegal
   instruction, a breakpoint, and an ecall from U mode that the handler
   turns into a return to M mode.  The handler records every cause; the
   program ends with trap code 0 when the four causes are 11, 2, 3, 8. */
  .section .text.init, "ax"
  .globl _start
_start:
  la t0, handler
  csrw mtvec, t0
  la s0, causes
  li s1, 0
  ecall
  .half 0x0000          /* the defined illegal instruction */
  ebreak
  la t0, user_code      /* into U mode */
  csrw mepc, t0
  li t0, 0x1800
  csrc mstatus, t0
  mret
user_code:
  addi s2, s2, 1
  ecall
  j fail                /* never reached */
back_in_m:
  li a0, 1
  li t0, 4
  bne s1, t0, exit
  li a0, 2
  ld t0, 0(s0)
  li t1, 11
  bne t0, t1, exit
  li a0, 3
  ld t0, 8(s0)
  li t1, 2
  bne t0, t1, exit
  li a0, 4
  ld t0, 16(s0)
  li t1, 3
  bne t0, t1, exit
  li a0, 5
  ld t0, 24(s0)
  li t1, 8
  bne t0, t1, exit
  li a0, 0
exit:
  .word 0x0000006b
fail:
  li a0, 6
  j exit

  .balign 4
handler:
  csrr t0, mcause
  slli t1, s1, 3
  add t1, t1, s0
  sd t0, 0(t1)
  addi s1, s1, 1
  li t1, 8
  beq t0, t1, from_user
  csrr t0, mepc         /* step over the trapping instruction */
  lhu t1, 0(t0)
  andi t1, t1, 3
  li t2, 3
  addi t0, t0, 2
  bne t1, t2, 1f
  addi t0, t0, 2
1:csrw mepc, t0
  mret
from_user:
  la t0, back_in_m
  csrw mepc, t0
  li t0, 0x1800
  csrs mstatus, t0
  mret

  .data
  .balign 8
causes:
  .space 64
