/* Zba, Zbb, Zbc, Zbs, Zbkb and Zbkx at the operand boundaries. */
#include "check.h"

#define MIN64 0x8000000000000000
#define MAX64 0x7fffffffffffffff

CHECK_BEGIN
  /* Zba */
  TEST_RR(1, add.uw, 0x80000001, 0xffffffff80000000, 1)
  TEST_RR(2, sh1add, 3, 0x8000000000000001, 1)
  TEST_RR(3, sh2add, 11, 3, -1)
  TEST_RR(4, sh3add, 5, 0x2000000000000000, 5)
  TEST_RR(5, sh1add.uw, 0x100000001, 0xffffffff80000000, 1)
  TEST_RR(6, sh2add.uw, 4, 0x100000001, 0)
  TEST_RR(7, sh3add.uw, 0x800000000, -1, 8)
  TEST_RI(8, slli.uw, 0x800000010, 0xffffffff80000001, 4)
  TEST_RI(9, slli.uw, MIN64, 0xffffffff00000001, 63)
  TEST_RI(10, slli.uw, 0xffffffff00000000, 0x1ffffffff, 32)

  /* Zbb logic with negation */
  TEST_RR(20, andn, 0xf000f000f000f000, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)
  TEST_RR(21, orn, 0xff0fff0fff0fff0f, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)
  TEST_RR(22, xnor, 0x0f0f0f0f0f0f0f0f, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)

  /* counts */
  TEST_R(30, clz, 64, 0)
  TEST_R(31, clz, 63, 1)
  TEST_R(32, clz, 0, MIN64)
  TEST_R(33, clzw, 32, 0xffffffff00000000)
  TEST_R(34, clzw, 16, 0x8000)
  TEST_R(35, clzw, 0, 0x80000000)
  TEST_R(36, ctz, 64, 0)
  TEST_R(37, ctz, 63, MIN64)
  TEST_R(38, ctzw, 32, 0x100000000)
  TEST_R(39, ctzw, 31, 0x80000000)
  TEST_R(40, cpop, 64, -1)
  TEST_R(41, cpop, 2, 0x8000000000000001)
  TEST_R(42, cpopw, 0, 0xffffffff00000000)
  TEST_R(43, cpopw, 32, 0xffffffff)

  /* min and max */
  TEST_RR(50, min, -1, -1, 1)
  TEST_RR(51, minu, 1, -1, 1)
  TEST_RR(52, max, MAX64, MIN64, MAX64)
  TEST_RR(53, maxu, MIN64, MIN64, MAX64)

  /* extensions */
  TEST_R(60, sext.b, 0xffffffffffffff80, 0x80)
  TEST_R(61, sext.b, 0x7f, 0x17f)
  TEST_R(62, sext.h, 0xffffffffffff8000, 0x8000)
  TEST_R(63, zext.h, 0x8001, 0xffffffffffff8001)

  /* rotates */
  TEST_RR(70, rol, 3, 0x8000000000000001, 1)
  TEST_RR(71, rol, 0x0123456789abcdef, 0x0123456789abcdef, 64)
  TEST_RR(72, ror, MIN64, 1, 1)
  TEST_RR(73, ror, 0x0123456789abcdef, 0x0123456789abcdef, 0)
  TEST_RI(74, rori, 0xef0123456789abcd, 0x0123456789abcdef, 8)
  TEST_RI(75, rori, 2, 1, 63)
  TEST_RR(76, rolw, 1, 0x80000000, 1)
  TEST_RR(77, rolw, 0x23456781, 0x12345678, 36)
  TEST_RR(78, rorw, 0xffffffff80000000, 1, 1)
  TEST_RI(79, roriw, 0xffffffff80000000, 1, 1)
  TEST_RI(80, roriw, 0xffffffff81234567, 0xffffffff12345678, 4)

  /* byte permutations */
  TEST_R(90, rev8, 0x0807060504030201, 0x0102030405060708)
  TEST_R(91, orc.b, 0x0000ff0000ff0000, 0x0000010000800000)
  TEST_R(92, brev8, 0x80, 0x01)
  TEST_R(93, brev8, 0x8040c020a060e010, 0x0102030405060708)

  /* carry-less multiply */
  TEST_RR(100, clmul, 5, 3, 3)
  TEST_RR(101, clmul, 0, MIN64, 2)
  TEST_RR(102, clmulh, 1, MIN64, 2)
  TEST_RR(103, clmulr, 1, 1, MIN64)
  TEST_RR(104, clmul, 0x5555555555555555, -1, -1)
  TEST_RR(105, clmulh, 0x5555555555555555, -1, -1)
  TEST_RR(106, clmulr, 0xaaaaaaaaaaaaaaaa, -1, -1)
  TEST_RR(107, clmulh, 0, -1, 1)

  /* single bits: index modulo 64 */
  TEST_RR(110, bset, MIN64, 0, 63)
  TEST_RR(111, bset, 1, 0, 64)
  TEST_RR(112, bclr, -2, -1, 0)
  TEST_RR(113, binv, MIN64, 0, 63)
  TEST_RR(114, bext, 1, MIN64, 63)
  TEST_RR(115, bext, 1, 1, 64)
  TEST_RR(116, bext, 0, 2, 0)
  TEST_RI(117, bseti, MIN64, 0, 63)
  TEST_RI(118, bclri, MAX64, -1, 63)
  TEST_RI(119, binvi, 4, 5, 0)
  TEST_RI(120, bexti, 1, 4, 2)

  /* packing */
  TEST_RR(130, pack, 0x9abcdef012345678, 0xffffffff12345678, 0xaaaaaaaa9abcdef0)
  TEST_RR(131, packh, 0x5634, 0x1234, 0xff56)
  TEST_RR(132, packw, 0xffffffff80008001, 0x8001, 0x8000)
  TEST_RR(133, packw, 0x56781234, 0xffff1234, 0xffff5678)

  /* crossbar permutations */
  TEST_RR(140, xperm4, 0xffffffffffffff0f, 0x0123456789abcdef, 0xf0)
  TEST_RR(141, xperm4, 0xfedcba9876543210, 0xfedcba9876543210, 0xfedcba9876543210)
  TEST_RR(142, xperm8, 0x0001010101010408, 0x0807060504030201, 0x0800000000000307)
  TEST_RR(143, xperm8, 0, -1, 0x0808080808080808)
CHECK_END
