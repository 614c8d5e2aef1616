/* Cache-block operations: the enable matrix of menvcfg, henvcfg and
   senvcfg in every mode, the zeroing of cbo.zero, the access fault outside
   RAM and the store trigger on the block.  Trap recording as in priv.S:
   the machine-mode handler puts a non-ecall exception in a6 (cause) and a7
   (trap value). */
#include "../riscv/check.h"

#define MPP_SHIFT 11
#define MPV (1 << 39)

#define RUN_IN(mpp, mpv, label)                       \
  la s3, 9f;                                          \
  li t0, 3 << MPP_SHIFT; csrc mstatus, t0;            \
  li t0, (mpp) << MPP_SHIFT; csrs mstatus, t0;        \
  li t0, MPV; csrc mstatus, t0;                       \
  .if mpv; csrs mstatus, t0; .endif;                  \
  la t0, label; csrw mepc, t0;                        \
  mret;                                               \
9:

#define CBIE01 0x10
#define CBIE11 0x30
#define CBCFE 0x40
#define CBZE 0x80
#define ALL (CBIE11 | CBCFE | CBZE)

/* One row of the matrix: op in mode (mpp, mpv) with the three enable
   registers; the expected cause (-1: none). */
#define CBO_CASE(n, op, mpp, mpv, menv, henv, senv, cause) \
  li t0, menv; csrw menvcfg, t0;                         \
  li t0, henv; csrw henvcfg, t0;                         \
  li t0, senv; csrw senvcfg, t0;                         \
  li a6, -1;                                             \
  RUN_IN(mpp, mpv, run_##op)                             \
  CHECK_REG(n, a6, cause)

CHECK_BEGIN
  la t0, m_handler
  csrw mtvec, t0
  csrw medeleg, x0
  csrw hedeleg, x0
  li t0, -1
  csrw pmpaddr0, t0
  li t0, 0x1f
  csrw pmpcfg0, t0
  la a1, block
  addi a1, a1, 0x34

  /* ---- enable matrix ---- */
  /* machine mode needs nothing */
  CBO_CASE(1, zero, 3, 0, 0, 0, 0, -1)
  CBO_CASE(2, inval, 3, 0, 0, 0, 0, -1)
  /* U: menvcfg, then senvcfg */
  CBO_CASE(3, zero, 0, 0, 0, ALL, ALL, 2)
  CBO_CASE(4, zero, 0, 0, CBZE, ALL, 0, 2)
  CBO_CASE(5, zero, 0, 0, CBZE, 0, CBZE, -1)
  CBO_CASE(6, flush, 0, 0, ALL, ALL, CBZE, 2)
  CBO_CASE(7, clean, 0, 0, CBCFE, 0, CBCFE, -1)
  /* HS: menvcfg only */
  CBO_CASE(8, flush, 1, 0, CBZE, ALL, ALL, 2)
  CBO_CASE(9, flush, 1, 0, CBCFE, 0, 0, -1)
  CBO_CASE(10, inval, 1, 0, CBIE01, 0, 0, -1)   /* 01: as a flush */
  CBO_CASE(11, inval, 1, 0, CBIE11, 0, 0, -1)
  CBO_CASE(12, inval, 1, 0, CBCFE | CBZE, ALL, ALL, 2)
  /* VS: menvcfg (illegal), then henvcfg (virtual) */
  CBO_CASE(13, zero, 1, 1, 0, ALL, ALL, 2)
  CBO_CASE(14, zero, 1, 1, CBZE, 0, ALL, 22)
  CBO_CASE(15, zero, 1, 1, CBZE, CBZE, 0, -1)
  CBO_CASE(16, inval, 1, 1, CBIE01, 0, CBIE01, 22)
  /* VU: menvcfg, then henvcfg or senvcfg (virtual) */
  CBO_CASE(17, flush, 0, 1, CBCFE, CBCFE, 0, 22)
  CBO_CASE(18, flush, 0, 1, CBCFE, 0, CBCFE, 22)
  CBO_CASE(19, flush, 0, 1, CBCFE, CBCFE, CBCFE, -1)
  CBO_CASE(20, flush, 0, 1, 0, CBCFE, CBCFE, 2)
  CBO_CASE(21, inval, 0, 1, CBIE01, CBIE01, CBIE01, -1)

  /* ---- cbo.zero writes the 64-byte block of rs1 ---- */
  la a1, block
  li t0, -1
  sd t0, 0(a1)
  sd t0, 56(a1)
  sd t0, 64(a1)
  sd t0, -8(a1)
  addi a2, a1, 0x34
  cbo.zero (a2)
  ld t1, 0(a1)
  CHECK_REG(30, t1, 0)
  ld t1, 56(a1)
  CHECK_REG(31, t1, 0)
  ld t1, 64(a1)
  CHECK_REG(32, t1, -1)
  ld t1, -8(a1)
  CHECK_REG(33, t1, -1)

  /* ---- outside RAM: store/AMO access fault with the rs1 value ---- */
  li a2, 0x1234
  li a6, -1
  cbo.flush (a2)
  CHECK_REG(40, a6, 7)
  CHECK_REG(41, a7, 0x1234)
  li a6, -1
  cbo.zero (a2)
  CHECK_REG(42, a6, 7)
  CHECK_REG(43, a7, 0x1234)
  li a6, -1
  cbo.inval (a2)
  CHECK_REG(44, a6, 7)

  /* ---- a store trigger on one byte of the block ---- */
  li t0, ALL
  csrw menvcfg, t0
  csrw tselect, x0
  li t0, (6 << 60) | (1 << 4) | (1 << 1)   /* mcontrol6, S, store, equal */
  csrw tdata1, t0
  la t0, block
  addi t0, t0, 17
  csrw tdata2, t0
  la a1, block
  addi a1, a1, 3
  li a6, -1
  RUN_IN(1, 0, run_flush)
  CHECK_REG(60, a6, 3)
  li TESTNUM, 61
  bne a7, a1, vorel_fail
  csrw tdata1, x0
CHECK_END

/* ---- the instructions, run in a lower mode (a1: the address) ---- */
run_zero:
  cbo.zero (a1)
  ecall
run_inval:
  cbo.inval (a1)
  ecall
run_flush:
  cbo.flush (a1)
  ecall
run_clean:
  cbo.clean (a1)
  ecall
  .balign 4
m_handler:
  csrr t5, mcause
  li t6, 8
  bltu t5, t6, 1f
  li t6, 12
  bgeu t5, t6, 1f
  csrw mepc, s3
  li t5, 3 << MPP_SHIFT
  csrs mstatus, t5
  li t5, MPV
  csrc mstatus, t5
  mret
1:mv a6, t5
  csrr a7, mtval
  csrr t5, mepc
  addi t5, t5, 4
  csrw mepc, t5
  mret

  .data
  .balign 64
  .dword 0
  .balign 64
block:
  .fill 128, 1, 0
