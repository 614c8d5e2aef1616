/* RV64I and M computation, x0 as destination, lui/auipc, the compressed
   arithmetic forms and the pseudo-instruction idioms.  Expected values are
   worked from the ISA by hand. */
#include "check.h"

#define MIN64 0x8000000000000000
#define MAX64 0x7fffffffffffffff

CHECK_BEGIN
  /* add, sub, logic */
  TEST_RR(1, add, 0, 1, -1)
  TEST_RR(2, add, MIN64, MAX64, 1)
  TEST_RR(3, sub, -1, 0, 1)
  TEST_RR(4, sub, MAX64, MIN64, 1)
  TEST_RR(5, and, 0x0f000f000f000f00, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)
  TEST_RR(6, or, 0xfff0fff0fff0fff0, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)
  TEST_RR(7, xor, 0xf0f0f0f0f0f0f0f0, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)

  /* shifts: amount modulo 64 */
  TEST_RR(10, sll, MIN64, 1, 63)
  TEST_RR(11, sll, 1, 1, 64)
  TEST_RR(12, sll, 2, 1, 65)
  TEST_RR(13, srl, 1, MIN64, 63)
  TEST_RR(14, srl, -1, -1, 0)
  TEST_RR(15, sra, -1, MIN64, 63)
  TEST_RR(16, sra, 0xc000000000000000, MIN64, 1)
  TEST_RR(17, sra, MIN64, MIN64, 64)

  /* set-less-than */
  TEST_RR(20, slt, 1, -1, 1)
  TEST_RR(21, sltu, 0, -1, 1)
  TEST_RR(22, slt, 1, MIN64, MAX64)
  TEST_RR(23, slt, 0, 5, 5)
  TEST_RI(24, slti, 1, -1, 0)
  TEST_RI(25, sltiu, 1, 0, -1)
  TEST_RI(26, sltiu, 1, 0xfffffffffffffffe, -1)
  TEST_RI(27, sltiu, 0, -1, -1)
  TEST_RI(28, slti, 0, 0, -2048)

  /* immediate forms: sign-extended 12-bit immediates */
  TEST_RI(30, addi, MIN64, MAX64, 1)
  TEST_RI(31, addi, 0xfffffffffffff800, 0, -2048)
  TEST_RI(32, andi, 0x123456789abcd800, 0x123456789abcdef0, -2048)
  TEST_RI(33, ori, 0xfffffffffffff800, 0, -2048)
  TEST_RI(34, xori, 0xedcba9876543210f, 0x123456789abcdef0, -1)
  TEST_RI(35, slli, MIN64, 1, 63)
  TEST_RI(36, srli, 1, -1, 63)
  TEST_RI(37, srai, -1, MIN64, 63)
  TEST_RI(38, srai, MIN64, MIN64, 0)

  /* word forms */
  TEST_RR(40, addw, 0xffffffff80000000, 0x7fffffff, 1)
  TEST_RR(41, addw, 2, 0xffffffff00000001, 0x0000000100000001)
  TEST_RR(42, subw, -1, 0, 1)
  TEST_RR(43, subw, 0x7fffffff, 0x80000000, 1)
  TEST_RR(44, sllw, 0xffffffff80000000, 1, 31)
  TEST_RR(45, sllw, 0xffffffff80000001, 0x80000001, 32)
  TEST_RR(46, srlw, 1, 0xffffffff80000000, 31)
  TEST_RR(47, srlw, -1, -1, 0)
  TEST_RR(48, srlw, 0x40000000, 0x80000000, 1)
  TEST_RR(49, sraw, -1, 0x80000000, 31)
  TEST_RR(50, sraw, 0, 0x7fffffff00000000, 4)
  TEST_RI(51, addiw, 0xffffffff80000000, 0x7fffffff, 1)
  TEST_RI(52, addiw, -1, 0x00000000ffffffff, 0)
  TEST_RI(53, slliw, 0xffffffff80000000, 1, 31)
  TEST_RI(54, srliw, 1, -1, 31)
  TEST_RI(55, sraiw, -1, 0x80000000, 31)
  TEST_RI(56, sraiw, 0x12345678, 0xabcdef0012345678, 0)

  /* multiply */
  TEST_RR(60, mul, 1, -1, -1)
  TEST_RR(61, mul, 0, 0x100000000, 0x100000000)
  TEST_RR(62, mulh, 0, -1, -1)
  TEST_RR(63, mulh, 0x4000000000000000, MIN64, MIN64)
  TEST_RR(64, mulh, -1, -1, 1)
  TEST_RR(65, mulhu, 0xfffffffffffffffe, -1, -1)
  TEST_RR(66, mulhsu, -1, -1, -1)
  TEST_RR(67, mulhsu, -1, MIN64, 2)
  TEST_RR(68, mulhsu, 0, 1, -1)
  TEST_RR(69, mulw, 0xfffffffffffffffe, 0x7fffffff, 2)
  TEST_RR(70, mulw, 1, 0x100000001, 0x100000001)

  /* divide: no traps, fixed corner results */
  TEST_RR(80, div, -3, 7, -2)
  TEST_RR(81, div, -3, -7, 2)
  TEST_RR(82, div, -1, 5, 0)
  TEST_RR(83, div, MIN64, MIN64, -1)
  TEST_RR(84, divu, MAX64, -1, 2)
  TEST_RR(85, divu, -1, 5, 0)
  TEST_RR(86, rem, 1, 7, -2)
  TEST_RR(87, rem, -1, -7, 2)
  TEST_RR(88, rem, 5, 5, 0)
  TEST_RR(89, rem, 0, MIN64, -1)
  TEST_RR(90, remu, 15, -1, 16)
  TEST_RR(91, remu, -7, -7, 0)
  TEST_RR(92, divw, 0xffffffff80000000, 0xffffffff80000000, -1)
  TEST_RR(93, divw, -1, 5, 0)
  TEST_RR(94, divw, 3, 0x100000007, 2)
  TEST_RR(95, divw, -3, -7, 2)
  TEST_RR(96, divuw, -1, 0xffffffff, 1)
  TEST_RR(97, divuw, -1, 5, 0)
  TEST_RR(98, divuw, 0x40000000, 0x80000000, 2)
  TEST_RR(99, remw, -1, -7, 2)
  TEST_RR(100, remw, 0xffffffff80000000, 0x180000000, 0)
  TEST_RR(101, remw, 0, 0xffffffff80000000, -1)
  TEST_RR(102, remuw, 0xffffffff80000000, 0x80000000, 0)
  TEST_RR(103, remuw, 15, 0xffffffff, 16)

  /* in place: compressed encodings, and the 32-bit forms decode sends to
     the same handlers */
  TEST_RR_INPLACE(110, add, 0, 1, -1)
  TEST_RR_INPLACE(111, sub, MAX64, MIN64, 1)
  TEST_RR_INPLACE(112, and, 0x0f000f000f000f00, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)
  TEST_RR_INPLACE(113, or, 0xfff0fff0fff0fff0, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)
  TEST_RR_INPLACE(114, xor, 0xf0f0f0f0f0f0f0f0, 0xff00ff00ff00ff00, 0x0ff00ff00ff00ff0)
  TEST_RR_INPLACE(115, addw, 0xffffffff80000000, 0x7fffffff, 1)
  TEST_RR_INPLACE(116, subw, 0x7fffffff, 0x80000000, 1)
  TEST_RI_INPLACE(117, addi, -32, 0, -32)
  TEST_RI_INPLACE(118, addi, 0, -1, 1)
  TEST_RI_INPLACE(119, addi, -1, 0, -1)
  TEST_RI_INPLACE(120, addiw, 0xffffffff80000000, 0x7fffffff, 1)
  TEST_RI_INPLACE(121, addiw, -1, 0x00000000ffffffff, 0)
  TEST_RI_INPLACE(122, andi, 0xe0, 0xff, -32)
  TEST_RI_INPLACE(123, andi, 0x123456789abcdee0, 0x123456789abcdef0, -32)
  TEST_RI_INPLACE(124, slli, MIN64, 1, 63)
  TEST_RI_INPLACE(125, srli, 1, MIN64, 63)
  TEST_RI_INPLACE(126, srai, -1, MIN64, 63)
  TEST_RI_INPLACE(127, addi, 0x7ff, 0xfff, -2048)

  /* loading constants and moves (c.li, p_li_0, p_li_1, c.mv, c.lui) */
  li a1, 0x1234; li a1, 0
  CHECK_REG(130, a1, 0)
  li a1, 0x1234; li a1, 1
  CHECK_REG(131, a1, 1)
  li a1, -17
  CHECK_REG(132, a1, -17)
  .option push; .option norvc
  addi a1, x0, -2048
  .option pop
  CHECK_REG(133, a1, -2048)
  li a2, 0x5555aaaa5555aaaa; mv a1, a2
  CHECK_REG(134, a1, 0x5555aaaa5555aaaa)
  .option push; .option norvc
  li a2, 0x5555aaaa5555aaaa; addi a1, a2, 0
  .option pop
  CHECK_REG(135, a1, 0x5555aaaa5555aaaa)
  li a2, 0xffffffff80000001; sext.w a1, a2
  CHECK_REG(136, a1, 0xffffffff80000001)
  li a2, 0x00000000ffffffff; sext.w a1, a2
  CHECK_REG(137, a1, -1)
  c.lui a1, 0xfffe0
  CHECK_REG(138, a1, 0xfffffffffffe0000)
  .option push; .option norvc
  lui a1, 0x80000
  .option pop
  CHECK_REG(139, a1, 0xffffffff80000000)
  lui a1, 0x7ffff
  CHECK_REG(140, a1, 0x7ffff000)

  /* auipc: pc-relative, checked against the link-time address */
  li TESTNUM, 141
auipc_here:
  .option push; .option norvc
  auipc a1, 0x1
  .option pop
  ld a2, auipc_addr
  li t0, 0x1000
  add a2, a2, t0
  bne a1, a2, vorel_fail
  li TESTNUM, 142
auipc_neg:
  auipc a1, 0xfffff
  ld a2, auipc_neg_addr
  li t0, -0x1000
  add a2, a2, t0
  bne a1, a2, vorel_fail

  /* sp-relative compressed arithmetic */
  mv s0, sp
  li sp, 0x1000
  addi sp, sp, -64           /* c.addi16sp */
  CHECK_REG(150, sp, 0xfc0)
  addi a1, sp, 8             /* c.addi4spn */
  CHECK_REG(151, a1, 0xfc8)
  mv sp, s0

  /* a result written to x0 is dropped */
  TEST_RR_ZERO_DEST(160, add, 1, 2)
  TEST_RR_ZERO_DEST(161, mul, 3, 5)
  TEST_RR_ZERO_DEST(162, divu, 7, 0)
  li TESTNUM, 163
  .option push; .option norvc
  addi x0, x0, 5
  addi x0, x0, 1
  lui x0, 0x12345
  .option pop
  bnez x0, vorel_fail
CHECK_END

  .data
  .balign 8
auipc_addr: .dword auipc_here
auipc_neg_addr: .dword auipc_neg
