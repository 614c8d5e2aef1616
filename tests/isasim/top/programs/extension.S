# Runs the demo extension's custom-0 instruction, which answers pc + 0x40:
# exit code 0 when it ran, 5 when execution went on past it.
#include "tohost.h"

  .section .text.init
  .globl _start
_start:
  .insn i 0x0b, 0, x0, x0, 0
  li a0, 5
  TOHOST_EXIT
  .org 0x40
  li a0, 0
  TOHOST_EXIT

  TOHOST_WORDS
