/* The trap instruction with a0 outside its services ends the run: later
   steps execute nothing. */
#include "../riscv/check.h"

  .section .text.init, "ax"
  .globl _start
_start:
  li a0, 0x2a
  .globl exit_trap
exit_trap:
  VOREL_TRAP
  li a0, 7
  li a1, 9
1:j 1b
