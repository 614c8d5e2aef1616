# Entry of the standalone test programs: a stack, main, then main's result
# as the exit code through tohost ((code << 1) | 1), then a spin, as test
# programs do.
#include "tohost.h"

  .section .text.init
  .globl _start
_start:
  la sp, stack_top
  call main
  TOHOST_EXIT

  TOHOST_WORDS

  .bss
  .balign 16
  .space 4096
stack_top:
