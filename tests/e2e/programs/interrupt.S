/* An interrupt without CSR instructions: the board starts the program with
   mtvec at `handler`, the machine timer interrupt enabled (mie.MTIE,
   mstatus.MIE) and raises it during the wait loop; the handler counts it
   and leaves the loop through s5 (trap entry has cleared mstatus.MIE). */
  .section .text.init, "ax"
  .globl _start
_start:
  li s1, 0
  la s5, taken
  li s2, 0
  li s3, 100000
wait:
  addi s2, s2, 1
  blt s2, s3, wait
  li a0, 1              /* no interrupt came */
  j exit
taken:
  li a0, 2
  li t0, 1
  bne s1, t0, exit
  li a0, 0
exit:
  .word 0x0000006b

  .balign 4
  .globl handler
handler:
  addi s1, s1, 1
  jr s5
