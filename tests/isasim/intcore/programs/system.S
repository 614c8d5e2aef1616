# Traps and returns between M, S and U, wfi, LR/SC and every AMO, checked
# by the program itself.  a0 = 0 at the end when every check passed, else
# the number of the first failing check.  RV64.
#define FAIL(n) li a0, n; j done

  .section .text.start
  .globl _start
_start:
  la t0, m_handler
  csrw mtvec, t0
  la t0, s_handler
  csrw stvec, t0
  li a0, 0

  # 1: ecall from M gives cause 11, mepc = the ecall
  li s1, 0
m_ecall:
  ecall
  li t0, 11
  bne s1, t0, fail1

  # 2: drop to U with mret; an ecall there reaches M with cause 8
  li t0, 0x1800
  csrc mstatus, t0           # MPP = U
  la t0, in_user
  csrw mepc, t0
  mret
in_user:
  ecall                      # handler returns to back_in_m in M
back_in_m:
  li t0, 8
  bne s1, t0, fail2

  # 3: with U ecalls delegated, an ecall from U reaches S (cause 8), which
  # returns to U with sret; a second ecall then goes to M
  li t0, 0x100
  csrs medeleg, t0
  li t0, 0x1800
  csrc mstatus, t0           # MPP = U
  la t0, in_user2
  csrw mepc, t0
  mret
in_user2:
  ecall                      # to S, which skips it
  li t0, 8
  bne s2, t0, fail3
  csrr t0, sstatus           # illegal in U: to M (not delegated), cause 2
  li t0, 2
  bne s1, t0, fail4          # the handler put us back in M here
  li t0, 0x100
  csrc medeleg, t0

  # 5: wfi in M continues with the next instruction
  wfi
  li s3, 5

  # 6-8: LR/SC with an intervening store to the same word
  la t1, word
  li t2, 41
  lr.w t3, (t1)
  sw t2, 0(t1)
  li t4, 42
  sc.w t5, t4, (t1)
  bnez t5, fail6
  lw t6, 0(t1)
  bne t6, t4, fail7
  sc.w t5, t4, (t1)          # reservation gone
  beqz t5, fail8

  # 9-: every AMO, word and doubleword
  la t1, word
  li t0, 0x7fffffff
  sw t0, 0(t1)
  li t2, 1
  amoadd.w t3, t2, (t1)
  bne t3, t0, fail9
  amoadd.w t3, t2, (t1)      # old 0x80000000, sign-extended
  li t0, 0xffffffff80000000
  bne t3, t0, fail10
  li t0, -1
  sw t0, 0(t1)
  amomax.w t3, t2, (t1)
  lw t4, 0(t1)
  bne t4, t2, fail11
  sw t0, 0(t1)
  amomaxu.w t3, t2, (t1)
  lw t4, 0(t1)
  bne t4, t0, fail12
  amominu.w t3, t2, (t1)
  lw t4, 0(t1)
  bne t4, t2, fail13
  sw t0, 0(t1)
  amomin.w t3, t2, (t1)
  lw t4, 0(t1)
  bne t4, t0, fail14
  li t2, 0x0ff0
  li t0, 0xff00
  sw t0, 0(t1)
  amoand.w t3, t2, (t1)
  amoor.w t3, t2, (t1)
  amoxor.w t3, t2, (t1)
  lw t4, 0(t1)               # 0xff00 & 0x0ff0 | 0x0ff0 ^ 0x0ff0 = 0
  bnez t4, fail15
  amoswap.w t3, t2, (t1)
  lw t4, 0(t1)
  bne t4, t2, fail16

  la t1, dword
  li t0, -1
  sd t0, 0(t1)
  li t2, 2
  amoadd.d t3, t2, (t1)
  ld t4, 0(t1)
  li t5, 1
  bne t4, t5, fail17
  li t0, 0x8000000000000000
  amoswap.d t3, t0, (t1)
  amomax.d t3, zero, (t1)
  ld t4, 0(t1)
  bnez t4, fail18
  amoor.d t3, t0, (t1)
  amominu.d t3, zero, (t1)
  amomaxu.d t3, t0, (t1)
  amomin.d t3, t0, (t1)
  ld t4, 0(t1)
  bne t4, t0, fail19
  amoxor.d t3, t0, (t1)
  amoand.d t3, t0, (t1)
  ld t4, 0(t1)
  bnez t4, fail20
  li t2, 5
  lr.d t3, (t1)
  sc.d t4, t2, (t1)
  bnez t4, fail21
  ld t3, 0(t1)
  bne t3, t2, fail22

  # 23: fence.i makes the next fetch of rewritten code see the new bytes
  la t1, patched
  lw t2, 0(t1)               # warm the instruction cache with the old code
  jal ra, patched
  li t3, 1
  bne a1, t3, fail23
  li t4, 0x00200593          # addi a1, x0, 2
  sw t4, 0(t1)               # over patched's addi a1, x0, 1
  fence.i
  jal ra, patched
  li t3, 2
  bne a1, t3, fail24

  li a0, 0
  j done

  .balign 4
patched:
  .word 0x00100593           # addi a1, x0, 1
  ret

fail23: FAIL(23)
fail24: FAIL(24)
fail1: FAIL(1)
fail2: FAIL(2)
fail3: FAIL(3)
fail4: FAIL(4)
fail6: FAIL(6)
fail7: FAIL(7)
fail8: FAIL(8)
fail9: FAIL(9)
fail10: FAIL(10)
fail11: FAIL(11)
fail12: FAIL(12)
fail13: FAIL(13)
fail14: FAIL(14)
fail15: FAIL(15)
fail16: FAIL(16)
fail17: FAIL(17)
fail18: FAIL(18)
fail19: FAIL(19)
fail20: FAIL(20)
fail21: FAIL(21)
fail22: FAIL(22)

done:
  li t0, 0x80010000
  sw a0, 0(t0)
  li t1, 1
  sw t1, 4(t0)
1:
  j 1b

# M handler: s1 = mcause.  An ecall from M skips the ecall; from U it
# returns to M at back_in_m (first time) or after the csrr (second time).
  .balign 4
m_handler:
  csrr s1, mcause
  li t0, 11
  beq s1, t0, 1f
  li t0, 8
  beq s1, t0, 2f
  # cause 2 from U: continue in M after the faulting instruction
  csrr t0, mepc
  addi t0, t0, 4
  csrw mepc, t0
  li t0, 0x1800
  csrs mstatus, t0           # MPP = M
  mret
1:
  csrr t0, mepc
  addi t0, t0, 4
  csrw mepc, t0
  mret
2:
  la t0, back_in_m
  csrw mepc, t0
  li t0, 0x1800
  csrs mstatus, t0
  mret

# S handler: s2 = scause; skip the ecall and return to U.
  .balign 4
s_handler:
  csrr s2, scause
  csrr t0, sepc
  addi t0, t0, 4
  csrw sepc, t0
  sret

  .data
  .balign 8
word: .word 0, 0
dword: .dword 0
