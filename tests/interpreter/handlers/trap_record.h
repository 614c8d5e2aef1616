/* A machine-mode trap handler for programs that provoke exceptions: it
   records mcause in s11 and mtval in s10, skips the trapping 4-byte
   instruction and returns to the mode that trapped.  EXPECT_TRAP checks
   the cause of the last trap and clears the record (s11 = -1: no trap). */
#ifndef HANDLERS_TRAP_RECORD_H
#define HANDLERS_TRAP_RECORD_H

#include "../riscv/check.h"

#define NO_TRAP -1

#define RECORDING_TRAP_HANDLER  \
  .balign 4;                    \
record_trap:                    \
  csrr s11, mcause;             \
  csrr s10, mtval;              \
  csrr t5, mepc;                \
  addi t5, t5, 4;               \
  csrw mepc, t5;                \
  mret;

#define INSTALL_RECORDING_HANDLER \
  la t0, record_trap;             \
  csrw mtvec, t0;                 \
  li s11, NO_TRAP;

#define EXPECT_TRAP(n, cause)  \
  CHECK_REG(n, s11, cause)     \
  li s11, NO_TRAP;

#define EXPECT_NO_TRAP(n) CHECK_REG(n, s11, NO_TRAP)

#endif
