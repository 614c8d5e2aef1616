# Entry of the self-checking test programs: a stack, main, then the result
# at RESULT (0 when every check passed, else the number of the first
# failing check) and DONE set to 1; the program then spins.
  .section .text.start
  .globl _start
_start:
  la sp, stack_top
  call main
  li t0, 0x80010000
  sw a0, 0(t0)
  li t1, 1
  sw t1, 4(t0)
1:
  j 1b

  .bss
  .balign 16
  .space 4096
stack_top:
