# Blocks the trigger tests start the hart in (the test sets mtvec to the
# handler and the triggers before it steps).
        .option norvc
        .text
        .globl _start
_start:
        j       _start

        .org 0x100
exec_block:                     # execute trigger on the second instruction
        li      a0, 2
        li      a0, 3
1:      j       1b

        .org 0x200
load_block:                     # load-data trigger on the ld at 0x214
        la      t2, data
        li      t3, 0x1234
        sd      t3, 0(t2)
        ld      a0, 0(t2)
        li      a4, 7
1:      j       1b

        .org 0x300
icount_block:                   # instruction count
        li      a0, 1
        li      a0, 2
        li      a0, 3
1:      j       1b

        .org 0x400
handler:
        csrr    a1, mcause
        csrr    a2, mepc
        csrr    a3, mtval
1:      j       1b

        .balign 8
data:   .dword  0
