# Reports the exit code CODE (given at build time, up to 47 bits) through
# tohost with one doubleword store, then spins.
#include "tohost.h"

  .section .text.init
  .globl _start
_start:
  li a0, CODE
  slli a0, a0, 1
  ori a0, a0, 1
  la t0, tohost
  sd a0, 0(t0)
1:
  j 1b

  TOHOST_WORDS
