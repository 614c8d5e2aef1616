# Untranslated machine-mode work whose results land in the common part of
# the register block: integer and multiply/divide results, loads of stored
# data of every width, compressed instructions, calls and an illegal
# instruction trap (mcause, mepc, mtval). Ends at `done`.
  .section .text.init, "ax"
  .globl _start
_start:
  li s0, 0x0123456789abcdef
  li s1, -7
  add t0, s0, s1
  sub t1, s0, s1
  mul t2, s0, s1
  mulhu t3, s0, s1
  div t4, s0, s1
  remu t5, s0, s1
  sraiw t6, s1, 1
  c.addi s1, 3
  c.slli s0, 4
  la a0, buffer
  sd s0, 0(a0)
  sw s1, 8(a0)
  sh t0, 12(a0)
  sb t1, 14(a0)
  ld a1, 0(a0)
  lw a2, 8(a0)
  lhu a3, 12(a0)
  lb a4, 14(a0)
  lwu a5, 4(a0)
  jal ra, leaf
  la s2, resume
  .globl trap_site
trap_site:
  .word 0x0000100b     # reserved custom-0 encoding: illegal instruction
resume:
  sltu s3, s1, s0
  slt s4, s1, s0
  .globl done
done:
  j done

leaf:
  xori a6, a1, 0x5a5
  ret

  .balign 4
  .globl handler
handler:
  jr s2

  .data
  .balign 8
buffer:
  .zero 16
