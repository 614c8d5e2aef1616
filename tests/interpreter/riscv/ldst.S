/* Scalar loads and stores of every width at aligned and misaligned offsets,
   compressed and 32-bit encodings, an access across a page boundary, and
   the floating-point loads and stores (NaN-boxing; stores keep the low
   bytes as they are).  The buffer bytes are 0x80 + i. */
#include "check.h"

#define LOAD(n, inst, off, result)  \
  la a0, buf;                       \
  inst a1, off(a0);                 \
  CHECK_REG(n, a1, result)
#define LOAD32(n, inst, off, result)  \
  la a0, buf;                         \
  .option push; .option norvc;        \
  inst a1, off(a0);                   \
  .option pop;                        \
  CHECK_REG(n, a1, result)

/* Stores value at off into a zeroed 16-byte area, then checks both
   doublewords of the area. */
#define STORE(n, inst, off, value, lo, hi)  \
  la a0, area;                              \
  sd x0, 0(a0); sd x0, 8(a0);               \
  li a1, value;                             \
  inst a1, off(a0);                         \
  ld a2, 0(a0);                             \
  CHECK_REG(n, a2, lo)                      \
  ld a2, 8(a0);                             \
  CHECK_REG(n, a2, hi)

CHECK_BEGIN
  LOAD(1, lb, 0, 0xffffffffffffff80)
  LOAD(2, lbu, 0, 0x80)
  LOAD(3, lh, 0, 0xffffffffffff8180)
  LOAD(4, lhu, 0, 0x8180)
  LOAD(5, lw, 0, 0xffffffff83828180)
  LOAD(6, lwu, 0, 0x83828180)
  LOAD(7, ld, 0, 0x8786858483828180)
  LOAD32(8, lw, 0, 0xffffffff83828180)
  LOAD32(9, ld, 8, 0x8f8e8d8c8b8a8988)
  LOAD(10, lb, 1, 0xffffffffffffff81)
  LOAD(11, lh, 1, 0xffffffffffff8281)
  LOAD(12, lw, 1, 0xffffffff84838281)
  LOAD(13, ld, 1, 0x8887868584838281)
  LOAD(14, lhu, 3, 0x8483)
  LOAD(15, lw, 3, 0xffffffff86858483)
  LOAD(16, lwu, 3, 0x86858483)
  LOAD(17, ld, 3, 0x8a89888786858483)
  LOAD(18, lh, 7, 0xffffffffffff8887)
  LOAD(19, lhu, 7, 0x8887)
  LOAD(20, lw, 7, 0xffffffff8a898887)
  LOAD(21, lwu, 6, 0x89888786)
  LOAD(22, ld, 7, 0x8e8d8c8b8a898887)
  LOAD(23, lw, 4, 0xffffffff87868584)
  LOAD(24, lwu, 4, 0x87868584)
  LOAD(25, ld, -8, 0x7f00000080000000)
  LOAD(26, lw, -4, 0x7f000000)
  LOAD(27, lw, -8, 0xffffffff80000000)
  LOAD(28, lb, -1, 0x7f)
  LOAD(29, lh, -2, 0x7f00)

  /* rd = base: the address is taken before rd is written */
  li TESTNUM, 30
  la a1, buf
  ld a1, 0(a1)
  li t6, 0x8786858483828180
  bne a1, t6, vorel_fail

  /* stack-pointer forms (c.ldsp, c.lwsp, c.sdsp, c.swsp) */
  mv s0, sp
  la sp, buf
  ld a1, 8(sp)
  CHECK_REG(31, a1, 0x8f8e8d8c8b8a8988)
  lw a1, 4(sp)
  CHECK_REG(32, a1, 0xffffffff87868584)
  la sp, area
  li a1, 0x0123456789abcdef
  sd a1, 8(sp)
  sw a1, 0(sp)
  sw x0, 4(sp)
  ld a2, 8(sp)
  CHECK_REG(33, a2, 0x0123456789abcdef)
  ld a2, 0(sp)
  CHECK_REG(34, a2, 0x89abcdef)
  mv sp, s0

  STORE(40, sb, 0, 0x1122334455667788, 0x88, 0)
  STORE(41, sb, 15, -1, 0, 0xff00000000000000)
  STORE(42, sh, 0, 0x1122334455667788, 0x7788, 0)
  STORE(43, sh, 7, 0x1122334455667788, 0x8800000000000000, 0x77)
  STORE(44, sw, 0, 0x1122334455667788, 0x55667788, 0)
  STORE(45, sw, 3, 0x1122334455667788, 0x0055667788000000, 0)
  STORE(46, sw, 6, 0x1122334455667788, 0x7788000000000000, 0x5566)
  STORE(47, sd, 0, 0x1122334455667788, 0x1122334455667788, 0)
  STORE(48, sd, 5, 0x1122334455667788, 0x6677880000000000, 0x0000001122334455)
  STORE(49, sd, 8, -1, 0, -1)

  /* across a page boundary */
  la a0, cross
  ld a1, 1(a0)
  CHECK_REG(50, a1, 0x0908070605040302)
  lw a1, 2(a0)
  CHECK_REG(51, a1, 0x06050403)
  li a1, 0x1122334455667788
  sd a1, 2(a0)
  ld a2, 2(a0)
  CHECK_REG(52, a2, 0x1122334455667788)
  lhu a2, 3(a0)
  CHECK_REG(53, a2, 0x6677)
  li a1, 0xa1b2
  sh a1, 3(a0)
  ld a2, 0(a0)
  CHECK_REG(54, a2, 0x334455a1b2880201)

  /* floating point: flw and flh box, fld does not; fsd shows the register */
  la a0, fpdata
  la a1, area
  flw fa0, 0(a0)
  fsd fa0, 0(a1)
  ld a2, 0(a1)
  CHECK_REG(60, a2, 0xffffffff3f800000)
  flh fa1, 8(a0)
  fsd fa1, 0(a1)
  ld a2, 0(a1)
  CHECK_REG(61, a2, 0xffffffffffff3c00)
  fld fa2, 16(a0)
  fsd fa2, 0(a1)
  ld a2, 0(a1)
  CHECK_REG(62, a2, 0x0000000012345678)
  li a2, -1
  sd a2, 0(a1)
  fsw fa2, 0(a1)
  ld a2, 0(a1)
  CHECK_REG(63, a2, 0xffffffff12345678)
  sd x0, 0(a1)
  fsh fa2, 2(a1)
  ld a2, 0(a1)
  CHECK_REG(64, a2, 0x0000000056780000)
  fld fs0, 16(a0)            /* compressed forms: c.fld, c.fsd, c.fldsp */
  fsd fs0, 8(a1)
  ld a2, 8(a1)
  CHECK_REG(65, a2, 0x0000000012345678)
  mv s0, sp
  mv sp, a0
  fld fa3, 16(sp)
  mv sp, s0
  fsd fa3, 0(a1)
  ld a2, 0(a1)
  CHECK_REG(66, a2, 0x0000000012345678)
CHECK_END

  .data
  .balign 16
  .dword 0x7f00000080000000
buf:
  .byte 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87
  .byte 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8d, 0x8e, 0x8f
area:
  .space 16
fpdata:
  .word 0x3f800000, 0
  .hword 0x3c00, 0, 0, 0
  .dword 0x0000000012345678

  .balign 4096
  .space 4092
cross:
  .byte 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a
