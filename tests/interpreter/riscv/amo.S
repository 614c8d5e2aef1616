/* LR/SC with the 64-byte reservation granule, every AMO at both widths
   (word forms compare and store the low words only) and compare-and-swap
   of 4, 8 and 16 bytes, including the x0 forms. */
#include "check.h"

/* Zacas, encoded directly: funct5 00101, aq = rl = 0. */
#define AMOCAS_W(rd, rs2, rs1) .insn r 0x2f, 2, 0x14, rd, rs1, rs2
#define AMOCAS_D(rd, rs2, rs1) .insn r 0x2f, 3, 0x14, rd, rs1, rs2
#define AMOCAS_Q(rd, rs2, rs1) .insn r 0x2f, 4, 0x14, rd, rs1, rs2

/* mem := init; rd := inst(rs2) at mem; check rd, then the doubleword. */
#define TEST_AMO(n, inst, init, src, old, after)  \
  la a0, cell;                                    \
  li a1, init; sd a1, 0(a0);                      \
  li a2, src;                                     \
  inst a3, a2, (a0);                              \
  CHECK_REG(n, a3, old)                           \
  ld a4, 0(a0);                                   \
  CHECK_REG(n, a4, after)

#define W 0x5555555500000000   /* high word of the cell, never changed by .w */

CHECK_BEGIN
  /* load-reserved sign-extends the word */
  la a0, cell
  li a1, 0x80000000
  sd a1, 0(a0)
  lr.w a3, (a0)
  CHECK_REG(1, a3, 0xffffffff80000000)
  li a2, 0x11223344
  sc.w a4, a2, (a0)
  CHECK_REG(2, a4, 0)
  ld a5, 0(a0)
  CHECK_REG(3, a5, 0x11223344)

  /* a second sc after a successful one fails and stores nothing */
  li a2, 0x99
  sc.w a4, a2, (a0)
  CHECK_REG(4, a4, 1)
  ld a5, 0(a0)
  CHECK_REG(5, a5, 0x11223344)

  /* sc.d to another doubleword of the same 64-byte block succeeds */
  la a0, block
  lr.d a3, (a0)
  li a2, 0x0102030405060708
  addi a1, a0, 56
  sc.d a4, a2, (a1)
  CHECK_REG(6, a4, 0)
  ld a5, 56(a0)
  CHECK_REG(7, a5, 0x0102030405060708)

  /* ... and fails in the next block */
  addi a1, a0, 8
  lr.d a3, (a1)
  li a2, -1
  addi a1, a0, 64
  sc.d a4, a2, (a1)
  CHECK_REG(8, a4, 1)
  ld a5, 64(a0)
  CHECK_REG(9, a5, 0)
  /* the failed sc cleared the reservation */
  addi a1, a0, 8
  sc.d a4, a2, (a1)
  CHECK_REG(10, a4, 1)

  /* lr.d / sc.d round trip, and a store between them keeps the reservation */
  lr.d a3, (a0)
  sd a3, 16(a0)
  li a2, 0x7766554433221100
  sc.d a4, a2, (a0)
  CHECK_REG(11, a4, 0)
  ld a5, 0(a0)
  CHECK_REG(12, a5, 0x7766554433221100)

  /* word AMOs: old value sign-extended, only the low word written */
  TEST_AMO(20, amoadd.w, W | 0x7fffffff, 1, 0x7fffffff, W | 0x80000000)
  TEST_AMO(21, amoadd.w, W | 0xffffffff, 0x0000000100000002, -1, W | 0x00000001)
  TEST_AMO(22, amoswap.w, W | 0x80000000, 0xaaaaaaaa12345678, 0xffffffff80000000, W | 0x12345678)
  TEST_AMO(23, amoxor.w, W | 0xff00ff00, 0xffffffff0ff00ff0, 0xffffffffff00ff00, W | 0xf0f0f0f0)
  TEST_AMO(24, amoor.w, W | 0xff00ff00, 0x0ff00ff0, 0xffffffffff00ff00, W | 0xfff0fff0)
  TEST_AMO(25, amoand.w, W | 0xff00ff00, 0x0ff00ff0, 0xffffffffff00ff00, W | 0x0f000f00)
  TEST_AMO(26, amomin.w, W | 0x80000000, 0x7fffffff, 0xffffffff80000000, W | 0x80000000)
  TEST_AMO(27, amomax.w, W | 0x80000000, 0x7fffffff, 0xffffffff80000000, W | 0x7fffffff)
  TEST_AMO(28, amominu.w, W | 0x80000000, 0x7fffffff, 0xffffffff80000000, W | 0x7fffffff)
  TEST_AMO(29, amomaxu.w, W | 0x80000000, 0x7fffffff, 0xffffffff80000000, W | 0x80000000)
  /* the high word of rs2 takes no part in a word comparison */
  TEST_AMO(30, amomaxu.w, W | 5, 0x0000000100000003, 5, W | 5)
  TEST_AMO(31, amomin.w, W | 5, 0x00000000fffffffe, 5, W | 0xfffffffe)

  /* doubleword AMOs */
  TEST_AMO(40, amoadd.d, 0x7fffffffffffffff, 1, 0x7fffffffffffffff, 0x8000000000000000)
  TEST_AMO(41, amoswap.d, 0x1122334455667788, -1, 0x1122334455667788, -1)
  TEST_AMO(42, amoxor.d, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0, 0xff00ff00ff00ff00, 0xf0f0f0f0f0f0f0f0)
  TEST_AMO(43, amoor.d, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0, 0xff00ff00ff00ff00, 0xfff0fff0fff0fff0)
  TEST_AMO(44, amoand.d, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0, 0xff00ff00ff00ff00, 0x0f000f000f000f00)
  TEST_AMO(45, amomin.d, -1, 1, -1, -1)
  TEST_AMO(46, amomax.d, -1, 1, -1, 1)
  TEST_AMO(47, amominu.d, -1, 1, -1, 1)
  TEST_AMO(48, amomaxu.d, -1, 1, -1, -1)
  TEST_AMO(49, amomin.d, 0x8000000000000000, 0x7fffffffffffffff, 0x8000000000000000, 0x8000000000000000)

  /* rd = x0: memory is updated, the old value dropped */
  la a0, cell
  li a1, 40
  sd a1, 0(a0)
  li a2, 2
  amoadd.w x0, a2, (a0)
  ld a4, 0(a0)
  CHECK_REG(50, a4, 42)
  mv a3, x0
  CHECK_REG(51, a3, 0)

  /* amocas.w compares the low words; the old value comes back sign-extended */
  la a0, cell
  li a1, W | 0x80000000
  sd a1, 0(a0)
  li a3, 0x0000000080000000
  li a2, 0xffffffff00000007
  AMOCAS_W(a3, a2, a0)
  CHECK_REG(60, a3, 0xffffffff80000000)
  ld a4, 0(a0)
  CHECK_REG(61, a4, W | 7)
  li a3, 8
  li a2, 9
  AMOCAS_W(a3, a2, a0)
  CHECK_REG(62, a3, 7)
  ld a4, 0(a0)
  CHECK_REG(63, a4, W | 7)

  /* amocas.d */
  li a1, 0x8000000000000001
  sd a1, 0(a0)
  li a3, 0x8000000000000001
  li a2, 0x1234
  AMOCAS_D(a3, a2, a0)
  CHECK_REG(64, a3, 0x8000000000000001)
  ld a4, 0(a0)
  CHECK_REG(65, a4, 0x1234)
  li a3, 0x1235
  li a2, 0x9999
  AMOCAS_D(a3, a2, a0)
  CHECK_REG(66, a3, 0x1234)
  ld a4, 0(a0)
  CHECK_REG(67, a4, 0x1234)

  /* amocas.q: comparand a2:a3, swap value a4:a5 */
  la a0, pair
  li a1, 0x1111; sd a1, 0(a0)
  li a1, 0x2222; sd a1, 8(a0)
  li a2, 0x1111; li a3, 0x2222
  li a4, 0x3333; li a5, 0x4444
  AMOCAS_Q(a2, a4, a0)
  CHECK_REG(70, a2, 0x1111)
  CHECK_REG(71, a3, 0x2222)
  ld a1, 0(a0)
  CHECK_REG(72, a1, 0x3333)
  ld a1, 8(a0)
  CHECK_REG(73, a1, 0x4444)
  /* high halves differ: nothing stored, the pair gets the memory value */
  li a2, 0x3333; li a3, 0x4445
  li a4, 0x5555; li a5, 0x6666
  AMOCAS_Q(a2, a4, a0)
  CHECK_REG(74, a2, 0x3333)
  CHECK_REG(75, a3, 0x4444)
  ld a1, 0(a0)
  CHECK_REG(76, a1, 0x3333)
  ld a1, 8(a0)
  CHECK_REG(77, a1, 0x4444)
  /* rd = x0 compares against zero and writes no register (ra survives) */
  sd x0, 0(a0); sd x0, 8(a0)
  li ra, 0xabcd
  li a4, 0x77; li a5, 0x88
  AMOCAS_Q(x0, a4, a0)
  CHECK_REG(78, ra, 0xabcd)
  ld a1, 0(a0)
  CHECK_REG(79, a1, 0x77)
  ld a1, 8(a0)
  CHECK_REG(80, a1, 0x88)
  /* rs2 = x0 swaps in zero */
  li a2, 0x77; li a3, 0x88
  AMOCAS_Q(a2, x0, a0)
  ld a1, 0(a0)
  CHECK_REG(81, a1, 0)
  ld a1, 8(a0)
  CHECK_REG(82, a1, 0)
CHECK_END

  .data
  .balign 64
block:
  .space 128
cell:
  .dword 0
  .balign 16
pair:
  .dword 0, 0
