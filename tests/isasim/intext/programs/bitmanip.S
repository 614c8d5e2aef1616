# Bit-manipulation and conditional-zero results of the operand pairs the
# test places at INPUT (count, then pairs a, b), written to OUTPUT in the
# order the test checks them; DONE is set at the end.  Assembled with
# clang-19, which knows the Zicond mnemonics.
    .equ INPUT, 0x80010000
    .equ OUTPUT, 0x80011000
    .equ DONE, 0x80010ff8

    .macro op1 insn
    \insn a2, a0
    sd a2, 0(t3)
    addi t3, t3, 8
    .endm
    .macro op2 insn
    \insn a2, a0, a1
    sd a2, 0(t3)
    addi t3, t3, 8
    .endm

    .text
    .globl _start
_start:
    li t0, INPUT
    ld t1, 0(t0)
    addi t2, t0, 8
    li t3, OUTPUT
1:  beqz t1, 2f
    ld a0, 0(t2)
    ld a1, 8(t2)
    op1 clz
    op1 ctz
    op1 cpop
    op1 rev8
    op1 orc.b
    op1 brev8
    op1 sext.b
    op1 zext.h
    op2 clmul
    op2 clmulh
    op2 clmulr
    op2 max
    op2 minu
    op2 rol
    op2 rorw
    op2 andn
    op2 xnor
    op2 bext
    op2 binv
    op2 sh2add
    op2 add.uw
    op2 pack
    op2 xperm4
    op2 xperm8
    op2 czero.eqz
    op2 czero.nez
    addi t2, t2, 16
    addi t1, t1, -1
    j 1b
2:  li t0, DONE
    li t4, 1
    sw t4, 0(t0)
3:  j 3b
