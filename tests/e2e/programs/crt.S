/* Start-up of the C programs: stack, main(), then the interpreter's trap
   instruction with main's result in a0 as the workload's trap code.  No CSR
   is touched, so an unexpected trap goes to the reset mtvec and the run
   never reaches the trap instruction. */
  .section .text.init, "ax"
  .globl _start
_start:
  la sp, stack_top
  call main
  .globl program_exit
program_exit:
  .word 0x0000006b
1:j 1b

  .bss
  .balign 16
  .space 8192
stack_top:
