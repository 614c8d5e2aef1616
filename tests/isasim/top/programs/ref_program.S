# Program of the REF API tests, loaded at 0x80000000.  Each entry point
# sits at a fixed offset (.org) and is started by the test with the
# registers it names; they end in a spin.  The data page is at 0x80001000.
  .section .text.init
  .globl _start
_start:
# stores: a0 = value, a1 = data page; a store of every width, the narrow
# ones into the middle of their doubleword, then a misaligned one, which
# traps (misaligned accesses are not allowed)
stores:
  sd a0, 0(a1)
  sw a0, 12(a1)
  sh a0, 18(a1)
  sb a0, 35(a1)
  sw a0, 46(a1)
1:
  j 1b

# counter: a0 = count, a1 = address; a0 word stores of 0, 1, ... at a1
  .org 0x100
counter:
  li t0, 0
2:
  sw t0, 0(a1)
  addi t0, t0, 1
  bne t0, a0, 2b
3:
  j 3b

# reservation: lr.d/sc.d at a1; a0 = the SC's result
  .org 0x200
reservation:
  lr.d t0, (a1)
  addi t0, t0, 1
  sc.d a0, t0, (a1)
4:
  j 4b

# self-modifying: a1 = address of patch; stores a nop there, then runs it
  .org 0x300
selfmod:
  li t0, 0x00000013
  sw t0, 0(a1)
  jr a1

# handler: the trap vector used by the interrupt tests
  .org 0x400
handler:
  addi a2, a2, 1
  mret

# arith: a few instructions whose results the test checks
  .org 0x500
arith:
  .option push
  .option norvc
  li a0, 5
  addi a0, a0, 7        # 12
  slli a1, a0, 4        # 192
  mul a2, a0, a1        # 2304
  divu a3, a2, a0       # 192
  sub a4, zero, a0      # -12
  .option pop
  c.addi a4, 2          # -10
5:
  j 5b

  .org 0x1000
  .globl ref_data
ref_data:
  .space 4096
