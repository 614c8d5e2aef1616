/* The host-target words and the exit of the standalone test programs, for
   assembler sources (.S) run through the C preprocessor.

   TOHOST_EXIT: reports the exit code in a0 through tohost ((a0 << 1) | 1,
   high word first so the host never sees half a value) and spins until the
   host stops the run.  Clobbers t0.
   TOHOST_WORDS: the tohost and fromhost double words, each on a 64-byte
   line of its own in section .tohost. */
#pragma once

.macro TOHOST_EXIT
  slli a0, a0, 1
  ori a0, a0, 1
  la t0, tohost
  sw zero, 4(t0)
  sw a0, 0(t0)
1:
  j 1b
.endm

.macro TOHOST_WORDS
  .pushsection .tohost, "aw", @progbits
  .balign 64
  .globl tohost
tohost:
  .dword 0
  .balign 64
  .globl fromhost
fromhost:
  .dword 0
  .popsection
.endm
