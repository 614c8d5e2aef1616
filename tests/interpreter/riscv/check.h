/* Self-checking bare-metal programs for the reference interpreter.

   A program runs from _start (linked at 0x80000000) and ends at vorel_exit,
   the interpreter's trap instruction, with a0 = 0 when every check passed
   or the number of the first failing check.  The test driver runs it until
   the pc reaches vorel_exit and compares a0 with 0.  An unexpected trap
   (mtvec is pointed at vorel_trap_entry by the driver) ends the run with
   a0 = CHECK_TRAPPED.

   Assembly programs:
       #include "check.h"
       CHECK_BEGIN
         TEST_RR(1, add, 3, 1, 2)
         ...
       CHECK_END
   Every check loads its number into TESTNUM (gp) first; a failing check
   branches to vorel_fail, which copies it into a0.

   C programs link crt.S, which calls main() and exits with its return
   value; CHECK_EQ returns the check number from main on a mismatch. */
#ifndef RISCV_CHECK_H
#define RISCV_CHECK_H

#define CHECK_TRAPPED 0xdead

#ifdef __ASSEMBLER__

#define TESTNUM gp

/* The interpreter's trap instruction: opcode 1101011, everything else 0. */
#define VOREL_TRAP .word 0x0000006b

#define CHECK_BEGIN            \
  .section .text.init, "ax";   \
  .globl _start;               \
  _start:                      \
  li TESTNUM, 0;

/* The end of every program: vorel_fail reports TESTNUM, vorel_trap_entry
   an unexpected trap, vorel_exit holds the trap instruction. */
#define CHECK_EXIT_BLOCK               \
  .globl vorel_fail;                   \
vorel_fail:                            \
  mv a0, TESTNUM;                      \
  j vorel_exit;                        \
  .balign 4;                           \
  .globl vorel_trap_entry;             \
vorel_trap_entry:                      \
  li a0, CHECK_TRAPPED;                \
  .globl vorel_exit;                   \
vorel_exit:                            \
  VOREL_TRAP;                          \
1:j 1b;

#define CHECK_END  \
  li a0, 0;        \
  j vorel_exit;    \
  CHECK_EXIT_BLOCK

/* Fails check n unless register r holds the value v. */
#define CHECK_REG(n, r, v)  \
  li TESTNUM, n;            \
  li t6, v;                 \
  beq r, t6, 1f;            \
  j vorel_fail;             \
1:

/* rd := inst rs1, rs2 with fresh registers; the 32-bit encoding. */
#define TEST_RR(n, inst, result, v1, v2)  \
  .option push; .option norvc;            \
  li a1, v1; li a2, v2;                   \
  inst a3, a1, a2;                        \
  .option pop;                            \
  CHECK_REG(n, a3, result)

/* rd = rs1 (the in-place forms), compressed where an encoding exists and
   then as a 32-bit instruction. */
#define TEST_RR_INPLACE(n, inst, result, v1, v2)  \
  li a1, v1; li a2, v2;                           \
  inst a1, a1, a2;                                \
  CHECK_REG(n, a1, result)                        \
  .option push; .option norvc;                    \
  li a1, v1; li a2, v2;                           \
  inst a1, a1, a2;                                \
  .option pop;                                    \
  CHECK_REG(n, a1, result)

#define TEST_RI(n, inst, result, v1, imm)  \
  .option push; .option norvc;             \
  li a1, v1;                               \
  inst a3, a1, imm;                        \
  .option pop;                             \
  CHECK_REG(n, a3, result)

#define TEST_RI_INPLACE(n, inst, result, v1, imm)  \
  li a1, v1;                                       \
  inst a1, a1, imm;                                \
  CHECK_REG(n, a1, result)                         \
  .option push; .option norvc;                     \
  li a1, v1;                                       \
  inst a1, a1, imm;                                \
  .option pop;                                     \
  CHECK_REG(n, a1, result)

#define TEST_R(n, inst, result, v1)  \
  li a1, v1;                         \
  inst a3, a1;                       \
  CHECK_REG(n, a3, result)

/* A result written to x0 is dropped: x0 reads 0 afterwards. */
#define TEST_RR_ZERO_DEST(n, inst, v1, v2)  \
  li a1, v1; li a2, v2;                     \
  inst x0, a1, a2;                          \
  mv a3, x0;                                \
  CHECK_REG(n, a3, 0)

/* Branches: the taken form must reach its target, the other must fall
   through. */
#define TEST_BR_TAKEN(n, inst, v1, v2)  \
  li TESTNUM, n;                        \
  li a1, v1; li a2, v2;                 \
  inst a1, a2, 2f;                      \
  j vorel_fail;                         \
2:

#define TEST_BR_NOT_TAKEN(n, inst, v1, v2)  \
  li TESTNUM, n;                            \
  li a1, v1; li a2, v2;                     \
  inst a1, a2, 2f;                          \
  j 3f;                                     \
2:j vorel_fail;                             \
3:

#else /* C */

/* No C library: the fixed-width types come from the compiler. */
typedef __UINT8_TYPE__ uint8_t;
typedef __UINT16_TYPE__ uint16_t;
typedef __UINT32_TYPE__ uint32_t;
typedef __UINT64_TYPE__ uint64_t;
typedef __INT64_TYPE__ int64_t;
typedef __SIZE_TYPE__ size_t;

#define CHECK_EQ(n, got, want)                 \
  do {                                         \
    if ((uint64_t)(got) != (uint64_t)(want))   \
      return (n);                              \
  } while (0)

#endif
#endif
