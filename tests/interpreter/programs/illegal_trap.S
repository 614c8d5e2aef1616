# One instruction from the reserved custom-0 opcode: the hart takes an
# illegal-instruction trap to mtvec with the instruction bits as mtval.
  .section .text.init
  .globl _start
_start:
  .word 0x1234500b
  .align 4
handler:
  j handler

  .data
  .align 3
data_word:
  .dword 0x1122334455667788
  .word 0xcafef00d
