# A store over an instruction that already ran, with no fence, no trap and
# no other flush request in between. The store patches `site` from
# "addi a0, a0, 1" to "addi a0, a0, 16" after its first run; the second run
# executes the patched word (a0 = 17) unless a decoded-instruction cache
# still holds the old decode (a0 = 2).
  .option norvc
  .section .text.init, "ax"
  .globl _start
_start:
  li a0, 0
  li s0, 2
  la t0, site
  lw t1, replacement
loop:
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
