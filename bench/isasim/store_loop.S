# Stores one doubleword to every doubleword of [0x80100000, 0x80100000 +
# BYTES) (BYTES given at build time), then reports exit code 0 through
# tohost and spins.  Run by isasim-run as an ELF and by ref_store_rss as a
# raw image at 0x80000000.
#include "tohost.h"

  .section .text.init
  .globl _start
_start:
  li a0, 0x80100000
  li a1, 0x80100000 + BYTES
1:
  sd a0, 0(a0)
  addi a0, a0, 8
  bltu a0, a1, 1b
  li a0, 0
  TOHOST_EXIT

  TOHOST_WORDS
