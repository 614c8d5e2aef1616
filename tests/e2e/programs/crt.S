/* Start-up of the C programs: stack, a trap vector for unexpected traps,
   main(), then the interpreter's trap instruction with main's result in a0
   as the workload's trap code. */
  .section .text.init, "ax"
  .globl _start
_start:
  la sp, stack_top
  la t0, unexpected_trap
  csrw mtvec, t0
  call main
  .globl program_exit
program_exit:
  .word 0x0000006b
1:j 1b

  .balign 4
unexpected_trap:
  li a0, 7
  j program_exit

  .bss
  .balign 16
  .space 8192
stack_top:
