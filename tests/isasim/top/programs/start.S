# Entry of the standalone test programs: a stack, main, then main's result
# as the exit code through tohost ((code << 1) | 1), then a spin, as test
# programs do.
  .section .text.init
  .globl _start
_start:
  la sp, stack_top
  call main
  slli a0, a0, 1
  ori a0, a0, 1
  la t0, tohost
  sw zero, 4(t0)
  sw a0, 0(t0)
1:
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

  .bss
  .balign 16
  .space 4096
stack_top:
