/* Jumps and branches: link values, register targets with bit 0 cleared,
   rd = rs1, and every branch form taken and not taken at the signed and
   unsigned boundaries. */
#include "check.h"

#define MIN64 0x8000000000000000
#define MAX64 0x7fffffffffffffff

CHECK_BEGIN
  /* jal with a link register other than ra */
  li TESTNUM, 1
  .option push; .option norvc
  jal a5, 1f
jal_link:
  j vorel_fail
  .option pop
1:ld a4, addr_jal_link
  bne a5, a4, vorel_fail

  /* jal ra (p_jal) and jal x0 (c_j) */
  li TESTNUM, 2
  .option push; .option norvc
  jal ra, 1f
p_jal_link:
  j vorel_fail
1:jal x0, 2f
  j vorel_fail
  .option pop
2:ld a4, addr_p_jal_link
  bne ra, a4, vorel_fail

  /* jalr a0, 0(a0): jumps to the old a0, then a0 holds the link */
  li TESTNUM, 3
  ld a0, addr_jalr_target
  .option push; .option norvc
  jalr a0, 0(a0)
jalr_link:
  j vorel_fail
  .option pop
jalr_target:
  ld a4, addr_jalr_link
  bne a0, a4, vorel_fail

  /* jalr clears bit 0 of the target; the offset is added first */
  li TESTNUM, 4
  ld a1, addr_jalr_odd
  addi a1, a1, -15
  .option push; .option norvc
  jalr a2, 16(a1)
  .option pop
jalr_odd_link:
  j vorel_fail
  .balign 4
jalr_odd:
  ld a4, addr_jalr_odd_link
  bne a2, a4, vorel_fail

  /* ret (p_ret), c.jr, c.jalr, and their 32-bit forms */
  li TESTNUM, 5
  ld ra, addr_ret_target
  addi ra, ra, 1
  ret
  j vorel_fail
ret_target:
  li TESTNUM, 6
  ld a1, addr_cjr_target
  c.jr a1
  j vorel_fail
cjr_target:
  li TESTNUM, 7
  ld a1, addr_cjalr_target
  c.jalr a1
cjalr_link:
  j vorel_fail
cjalr_target:
  ld a4, addr_cjalr_link
  bne ra, a4, vorel_fail
  li TESTNUM, 8
  ld a1, addr_jr32_target
  .option push; .option norvc
  jalr x0, 0(a1)
  .option pop
  j vorel_fail
jr32_target:
  li TESTNUM, 9
  ld ra, addr_c_ra_target
  c.jalr ra                  /* decodes as jalr ra, 0(ra) */
c_ra_link:
  j vorel_fail
c_ra_target:
  ld a4, addr_c_ra_link
  bne ra, a4, vorel_fail

  /* register-register branches */
  .option push; .option norvc
  TEST_BR_TAKEN(20, beq, MIN64, MIN64)
  TEST_BR_NOT_TAKEN(21, beq, 0, MIN64)
  TEST_BR_TAKEN(22, bne, 1, 2)
  TEST_BR_NOT_TAKEN(23, bne, -1, -1)
  TEST_BR_TAKEN(24, blt, MIN64, MAX64)
  TEST_BR_NOT_TAKEN(25, blt, MAX64, MIN64)
  TEST_BR_NOT_TAKEN(26, blt, 5, 5)
  TEST_BR_TAKEN(27, bge, 5, 5)
  TEST_BR_TAKEN(28, bge, 0, -1)
  TEST_BR_NOT_TAKEN(29, bge, -1, 0)
  TEST_BR_TAKEN(30, bltu, 0, -1)
  TEST_BR_NOT_TAKEN(31, bltu, -1, 0)
  TEST_BR_NOT_TAKEN(32, bltu, 7, 7)
  TEST_BR_TAKEN(33, bgeu, -1, MIN64)
  TEST_BR_TAKEN(34, bgeu, 7, 7)
  TEST_BR_NOT_TAKEN(35, bgeu, MAX64, MIN64)
  .option pop

  /* branches against zero: beqz/bnez (also c.beqz/c.bnez), bltz, bgez,
     blez (bge x0, rs2) and bgtz (blt x0, rs2) */
#define TEST_BZ_TAKEN(n, inst, v)  \
  li TESTNUM, n; li a1, v; inst a1, 2f; j vorel_fail; 2:
#define TEST_BZ_NOT_TAKEN(n, inst, v)  \
  li TESTNUM, n; li a1, v; inst a1, 2f; j 3f; 2: j vorel_fail; 3:
  TEST_BZ_TAKEN(40, beqz, 0)
  TEST_BZ_NOT_TAKEN(41, beqz, MIN64)
  TEST_BZ_TAKEN(42, bnez, 1)
  TEST_BZ_NOT_TAKEN(43, bnez, 0)
  .option push; .option norvc
  TEST_BZ_TAKEN(44, beqz, 0)
  TEST_BZ_NOT_TAKEN(45, bnez, 0)
  .option pop
  TEST_BZ_TAKEN(46, bltz, MIN64)
  TEST_BZ_NOT_TAKEN(47, bltz, 0)
  TEST_BZ_TAKEN(48, bgez, 0)
  TEST_BZ_NOT_TAKEN(49, bgez, -1)
  TEST_BZ_TAKEN(50, blez, 0)
  TEST_BZ_TAKEN(51, blez, MIN64)
  TEST_BZ_NOT_TAKEN(52, blez, 1)
  TEST_BZ_TAKEN(53, bgtz, MAX64)
  TEST_BZ_NOT_TAKEN(54, bgtz, 0)

  /* a backward branch */
  li TESTNUM, 60
  li a1, 3
  li a2, 0
4:addi a2, a2, 2
  addi a1, a1, -1
  bnez a1, 4b
  li a4, 6
  bne a2, a4, vorel_fail
CHECK_END

  .data
  .balign 8
addr_jal_link: .dword jal_link
addr_p_jal_link: .dword p_jal_link
addr_jalr_target: .dword jalr_target
addr_jalr_link: .dword jalr_link
addr_jalr_odd: .dword jalr_odd
addr_jalr_odd_link: .dword jalr_odd_link
addr_ret_target: .dword ret_target
addr_cjr_target: .dword cjr_target
addr_cjalr_target: .dword cjalr_target
addr_cjalr_link: .dword cjalr_link
addr_jr32_target: .dword jr32_target
addr_c_ra_target: .dword c_ra_target
addr_c_ra_link: .dword c_ra_link
