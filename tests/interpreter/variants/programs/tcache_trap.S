# A trap taken by the execution loop empties the decoded-instruction cache.
# `site` runs, is patched from "addi a0, a0, 1" to "addi a0, a0, 16", then
# an illegal instruction traps to `handler` (mtvec, set by the driver),
# which resumes at `again`; `site` then runs the patched word: a0 = 17 in
# every build.
  .option norvc
  .section .text.init, "ax"
  .globl _start
_start:
  li a0, 0
  li s0, 2
  la t0, site
  lw t1, replacement
  la s1, again
loop:
site:
  addi a0, a0, 1
  sw t1, 0(t0)
  addi s0, s0, -1
  beqz s0, done
  .word 0              # illegal instruction
again:
  j loop
  .globl done
done:
  j done

  .balign 4
  .globl handler
handler:
  jr s1

  .section .rodata
  .balign 4
replacement:
  addi a0, a0, 16
