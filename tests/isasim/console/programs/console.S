# A program with a known state for the console tests (RV32 and RV64, no
# compressed code, so every pc below is fixed):
#   0x80000000  li   a0, 5
#   0x80000004  lui  a1, 0x12345
#   0x80000008  la   t0, data           (auipc + addi)
#   0x80000010  load a2, 0(t0)          (ld on RV64, lw on RV32)
#   0x80000014  lw   a3, 4(t0)
#   0x80000018  li   a4, 0
#   0x8000001c  addi a4, a4, 1          <- loop
#   0x80000020  store a4, 8(t0)         (sd / sw)
#   0x80000024  j    loop
# data at 0x80002000: the double word 0x1122334455667788, the counter at
# 0x80002008 (8 bytes), the string "kestin" at 0x80002010; "abcd" without a
# NUL in the last four bytes of the 64 KiB RAM (0x8000fffc).
#include "tohost.h"

  .option norvc
  .section .text.init, "ax", @progbits
  .globl _start
_start:
  li a0, 5
  lui a1, 0x12345
  la t0, data
#if __riscv_xlen == 64
  ld a2, 0(t0)
#else
  lw a2, 0(t0)
#endif
  lw a3, 4(t0)
  li a4, 0
loop:
  addi a4, a4, 1
#if __riscv_xlen == 64
  sd a4, 8(t0)
#else
  sw a4, 8(t0)
#endif
  j loop

  TOHOST_WORDS

  .data
data:
  .dword 0x1122334455667788
counter:
  .dword 0
msg:
  .asciz "kestin"

  .section .tail, "aw", @progbits
  .ascii "abcd"
