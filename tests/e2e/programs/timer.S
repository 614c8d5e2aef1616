/* Waits for a machine timer interrupt (the board raises it): enables it,
   spins until the handler has run, and ends with trap code 0 when mcause
   was 0x8000000000000007. */
  .section .text.init, "ax"
  .globl _start
_start:
  la t0, handler
  csrw mtvec, t0
  li s1, 0
  li t0, 0x80
  csrs mie, t0
  csrsi mstatus, 8
  li s2, 0
  li s3, 100000
wait:
  bnez s1, taken
  addi s2, s2, 1
  blt s2, s3, wait
  li a0, 1              /* no interrupt came */
  j exit
taken:
  li a0, 2
  li t0, 1
  slli t0, t0, 63
  addi t0, t0, 7
  bne s4, t0, exit
  li a0, 0
exit:
  .word 0x0000006b

  .balign 4
handler:
  csrr s4, mcause
  li s1, 1
  li t0, 0x80
  csrc mie, t0
  mret
