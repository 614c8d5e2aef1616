/* The Zcb compressed forms, Zicond, and the may-be-operations of Zimop and
   Zcmop (built with clang: binutils 2.40 lacks these extensions). */
#include "check.h"

#define TEST_C1(n, inst, result, v)  \
  li a0, v;                          \
  inst a0;                           \
  CHECK_REG(n, a0, result)

CHECK_BEGIN
  TEST_C1(1, c.zext.b, 0x80, 0xffffffffffffff80)
  TEST_C1(2, c.sext.b, 0xffffffffffffff80, 0x1280)
  TEST_C1(3, c.zext.h, 0x8001, 0xffffffffffff8001)
  TEST_C1(4, c.sext.h, 0xffffffffffff8001, 0x18001)
  TEST_C1(5, c.zext.w, 0x80000000, 0xffffffff80000000)
  TEST_C1(6, c.not, 0xedcba9876543210f, 0x123456789abcdef0)
  li a0, -3
  li a1, 0x100000007
  c.mul a0, a1
  CHECK_REG(7, a0, 0xfffffffcffffffeb)

  /* Zcb loads and stores */
  la a1, bytes
  c.lbu a0, 3(a1)
  CHECK_REG(10, a0, 0x84)
  c.lhu a0, 2(a1)
  CHECK_REG(11, a0, 0x8483)
  c.lh a0, 2(a1)
  CHECK_REG(12, a0, 0xffffffffffff8483)
  la a1, area
  sd x0, 0(a1)
  li a0, 0x1122334455667788
  c.sb a0, 1(a1)
  c.sh a0, 2(a1)
  ld a2, 0(a1)
  CHECK_REG(13, a2, 0x0000000077888800)

  /* Zicond */
  TEST_RR(20, czero.eqz, 0, 5, 0)
  TEST_RR(21, czero.eqz, 5, 5, 0x8000000000000000)
  TEST_RR(22, czero.nez, 5, 5, 0)
  TEST_RR(23, czero.nez, 0, 5, 1)

  /* may-be-operations: rd := 0, nothing else */
  li a0, 0x1234
  li a1, 0x5678
  mop.r.0 a0, a1
  CHECK_REG(30, a0, 0)
  li a0, 0x1234
  mop.r.31 a0, a1
  CHECK_REG(31, a0, 0)
  li a0, 0x1234
  mop.rr.7 a0, a1, a1
  CHECK_REG(32, a0, 0)
  CHECK_REG(33, a1, 0x5678)
  li ra, 0x4321
  c.mop.1
  CHECK_REG(34, ra, 0x4321)
  li t0, 0x4321
  c.mop.5
  CHECK_REG(35, t0, 0x4321)
CHECK_END

  .data
  .balign 8
bytes:
  .byte 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88
area:
  .dword 0
