# Two routines 32 KiB apart share one decoded-instruction cache entry. Each
# pass calls site_a, then site_b, then patches site_a from
# "addi a0, a0, 1" to "addi a0, a0, 16". Running site_b replaced the entry,
# so the second pass decodes site_a afresh: a0 = 17 and a1 = 2 in every
# build. A cache that matched on the entry alone would run site_b's record
# for site_a.
  .option norvc
  .section .text.init, "ax"
  .globl _start
_start:
  li a0, 0
  li a1, 0
  li s0, 2
  la t0, site_a
  lw t1, replacement
loop:
  jal ra, site_a
  jal ra, site_b
  sw t1, 0(t0)
  addi s0, s0, -1
  bnez s0, loop
  .globl done
done:
  j done

  .balign 64
site_a:
  addi a0, a0, 1
  ret
  .org site_a + 0x8000
site_b:
  addi a1, a1, 1
  ret

  .section .rodata
  .balign 4
replacement:
  addi a0, a0, 16
