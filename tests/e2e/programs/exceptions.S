/* The board starts the program with mtvec at `handler`, which counts the
   trap and returns with mret to the address in s5 (mret also ends the
   trap's double-trap window).  An ecall, a breakpoint and the defined
   illegal instruction must each reach the handler once. */
  .section .text.init, "ax"
  .globl _start
_start:
  li s1, 0
  la s5, 1f
  ecall
1:la s5, 2f
  ebreak
2:la s5, 3f
  .half 0x0000
3:li a0, 1
  li t0, 3
  bne s1, t0, exit
  li a0, 0
exit:
  .word 0x0000006b

  .balign 4
  .globl handler
handler:
  addi s1, s1, 1
  csrw mepc, s5
  mret
