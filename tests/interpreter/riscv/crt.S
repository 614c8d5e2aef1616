/* Start-up of the C check programs: a stack at the end of the image's stack
   area, main(), then the exit sequence of check.h with main's result. */
#include "check.h"

  .section .text.init, "ax"
  .globl _start
_start:
  la sp, stack_top
  call main
  j vorel_exit
  CHECK_EXIT_BLOCK

  .bss
  .balign 16
  .space 16384
stack_top:
