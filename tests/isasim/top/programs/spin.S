# Never reports: the driver's bound ends the run.
  .section .text.init
  .globl _start
_start:
1:
  addi a0, a0, 1
  j 1b

  .section .tohost, "aw", @progbits
  .balign 64
  .globl tohost
tohost:
  .dword 0
  .balign 64
  .globl fromhost
fromhost:
  .dword 0
