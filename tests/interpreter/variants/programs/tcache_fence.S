# FENCE.I is a flush request of the decoded-instruction cache. `site` is
# patched from "addi a0, a0, 1" to "addi a0, a0, 16" after its first run and
# then runs twice more, each time right after a FENCE.I. In the fast build
# the run right after the first request still uses the record it looked up
# (+1) and the next one decodes afresh (+16): a0 = 18. The other builds
# always run the patched word: a0 = 33.
  .option norvc
  .section .text.init, "ax"
  .globl _start
_start:
  li a0, 0
  li s0, 3
  la t0, site
  lw t1, replacement
  j site
loop:
  fence.i
site:
  addi a0, a0, 1
  sw t1, 0(t0)
  addi s0, s0, -1
  bnez s0, loop
  .globl done
done:
  j done

  .section .rodata
  .balign 4
replacement:
  addi a0, a0, 16
