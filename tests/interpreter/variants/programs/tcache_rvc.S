# A compressed instruction at pc + 2 shares the cache entry of pc and is
# told apart by its tag. Each pass runs "c.addi a0, 1" at P (a multiple of
# 4) and "c.addi a1, 1" at P + 2; after the first pass P + 2 is patched to
# "c.addi a1, 8". The second pass decodes both afresh: a0 = 2, a1 = 9 in
# every build.
  .section .text.init, "ax"
  .globl _start
_start:
  .option norvc
  li a0, 0
  li a1, 0
  li s0, 2
  la t0, pair + 2
  lhu t1, replacement
loop:
  jal ra, pair
  sh t1, 0(t0)
  addi s0, s0, -1
  bnez s0, loop
  .globl done
done:
  j done

  .balign 64
pair:
  .option rvc
  c.addi a0, 1
  c.addi a1, 1
  .option norvc
  ret

  .section .rodata
  .balign 2
replacement:
  .option rvc
  c.addi a1, 8
