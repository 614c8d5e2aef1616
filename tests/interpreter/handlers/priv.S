/* Privilege switches, trap entry and return with delegation, and the
   privilege checks of the CSR, wait, fence and hypervisor instructions.

   The machine-mode handler records every trap: mcause in s11, mtval in s10,
   mepc in s9, mstatus in s8.  An ecall returns to machine mode at the
   continuation in s3; any other exception also goes to a6 (cause) and a7
   (trap value) and resumes after the trapping instruction in the mode that
   trapped.  The S/VS handler records scause in s7, sepc in s6 and sstatus
   in s4 and then makes an ecall. */
#include "../riscv/check.h"

#define MPP_SHIFT 11
#define MPV (1 << 39)
#define FIELD(r, shift, bits) srli t4, r, shift; andi t4, t4, (1 << (bits)) - 1

/* Runs `label` in mode mpp with virtualisation mpv; it must end with an
   ecall, which comes back here in machine mode. */
#define RUN_IN(mpp, mpv, label)                       \
  la s3, 9f;                                          \
  li t0, 3 << MPP_SHIFT; csrc mstatus, t0;            \
  li t0, (mpp) << MPP_SHIFT; csrs mstatus, t0;        \
  li t0, MPV; csrc mstatus, t0;                       \
  .if mpv; csrs mstatus, t0; .endif;                  \
  la t0, label; csrw mepc, t0;                        \
  mret;                                               \
9:

#define CLEAR_EXC li a6, -1; li a7, -1
#define CHECK_ADDR(n, r, sym) li TESTNUM, n; la t4, sym; bne r, t4, vorel_fail
#define CHECK_FIELD(n, r, shift, bits, v) FIELD(r, shift, bits); CHECK_REG(n, t4, v)

CHECK_BEGIN
  la t0, m_handler
  csrw mtvec, t0
  la t0, s_handler
  csrw stvec, t0
  csrw vstvec, t0
  csrw medeleg, x0
  csrw hedeleg, x0
  csrw satp, x0
  csrw vsatp, x0
  csrw hgatp, x0
  /* open all memory to S and U: one NAPOT entry, RWX */
  li t0, -1
  csrw pmpaddr0, t0
  li t0, 0x1f
  csrw pmpcfg0, t0

  /* ---- ecall cause in each mode ---- */
  RUN_IN(0, 0, u_ecall)
  CHECK_REG(1, s11, 8)
  CHECK_ADDR(2, s9, u_ecall)
  CHECK_FIELD(3, s8, MPP_SHIFT, 2, 0)
  RUN_IN(1, 0, u_ecall)
  CHECK_REG(4, s11, 9)
  CHECK_FIELD(5, s8, MPP_SHIFT, 2, 1)
  CHECK_FIELD(6, s8, 39, 1, 0)
  RUN_IN(1, 1, u_ecall)                 /* VS */
  CHECK_REG(7, s11, 10)
  CHECK_FIELD(8, s8, MPP_SHIFT, 2, 1)
  CHECK_FIELD(9, s8, 39, 1, 1)
  RUN_IN(0, 1, u_ecall)                 /* VU */
  CHECK_REG(10, s11, 8)
  CHECK_FIELD(11, s8, 39, 1, 1)
  la s3, 1f
m_ecall:
  ecall
1:CHECK_REG(12, s11, 11)
  CHECK_ADDR(13, s9, m_ecall)
  CHECK_FIELD(14, s8, MPP_SHIFT, 2, 3)

  /* ---- delegation to HS: medeleg[8] ---- */
  li t0, 1 << 8
  csrw medeleg, t0
  csrw scause, x0
  li s7, -1
  RUN_IN(0, 0, u_ecall)
  CHECK_REG(20, s7, 8)                  /* taken in S */
  CHECK_ADDR(21, s6, u_ecall)
  CHECK_FIELD(22, s4, 8, 1, 0)          /* SPP = U */
  CHECK_REG(23, s11, 9)                 /* then the handler's own ecall */
  CHECK_ADDR(24, s9, s_handler_ecall)

  /* ---- delegation on to VS: medeleg[8] and hedeleg[8] ---- */
  csrw hedeleg, t0
  csrw scause, x0
  csrw vscause, x0
  li s7, -1
  RUN_IN(0, 1, u_ecall)                 /* VU ecall goes to VS */
  CHECK_REG(30, s7, 8)
  CHECK_ADDR(31, s6, u_ecall)
  CHECK_REG(32, s11, 10)                /* VS handler's ecall: not delegated */
  CHECK_FIELD(33, s8, 39, 1, 1)
  csrr t1, vscause
  CHECK_REG(34, t1, 8)
  csrr t1, scause                       /* HS state untouched */
  CHECK_REG(35, t1, 0)
  csrw medeleg, x0
  csrw hedeleg, x0

  /* ---- sret: S to U with SIE := SPIE, SPIE := 1, SPP := U ---- */
  RUN_IN(1, 0, s_sret)
  CHECK_REG(40, s11, 8)                 /* the ecall came from U */
  CHECK_ADDR(41, s9, u_ecall)
  CHECK_FIELD(42, s8, 1, 1, 1)          /* SIE */
  CHECK_FIELD(43, s8, 5, 1, 1)          /* SPIE */
  CHECK_FIELD(44, s8, 8, 1, 0)          /* SPP */

  /* ---- mret: MIE := MPIE, MPIE := 1, MPP := U ---- */
  li t0, 1 << 7                         /* MPIE = 1, MIE = 0 */
  csrs mstatus, t0
  li t0, 1 << 3
  csrc mstatus, t0
  RUN_IN(1, 0, s_read_status)
  CHECK_FIELD(50, s4, 1, 1, 1)          /* SIE from the sret above, kept by mret */
  CHECK_FIELD(51, s8, 7, 1, 1)          /* trap: MPIE := MIE (1 after mret) */

  /* ---- CSR access rules ---- */
  CLEAR_EXC
  RUN_IN(1, 0, s_csr_m)                 /* csrr mstatus in S */
  CHECK_REG(60, a6, 2)
  CHECK_REG(61, a7, 0x300022f3)         /* the instruction word */
  CLEAR_EXC
  csrrs t1, mvendorid, x0               /* read-only CSR, no write */
  csrrsi t1, mvendorid, 0
  csrrc t1, mvendorid, x0
  CHECK_REG(62, a6, -1)
  li t2, 0
  csrrs t1, mvendorid, t2               /* rs1 != x0: a write, even of 0 */
  CHECK_REG(63, a6, 2)
  CLEAR_EXC
  csrrw x0, mvendorid, t2
  CHECK_REG(64, a6, 2)
  CLEAR_EXC
  li t2, 0x55
  csrw mscratch, t2
  li t2, 0x0f
  csrrc t1, mscratch, t2
  CHECK_REG(65, t1, 0x55)
  csrrsi t1, mscratch, 0x2
  CHECK_REG(66, t1, 0x50)
  csrrwi t1, mscratch, 0x1f
  CHECK_REG(67, t1, 0x52)
  csrr t1, mscratch
  CHECK_REG(68, t1, 0x1f)
  CHECK_REG(69, a6, -1)

  /* ---- wait instructions ---- */
  CLEAR_EXC
  RUN_IN(0, 0, u_wfi)
  CHECK_REG(70, a6, 2)
  li t0, 1 << 21                        /* TW */
  csrs mstatus, t0
  CLEAR_EXC
  RUN_IN(0, 0, u_wrs_sto)
  CHECK_REG(71, a6, -1)                 /* wrs.sto never traps */
  RUN_IN(0, 0, u_wrs_nto)
  CHECK_REG(72, a6, 2)
  li t0, 1 << 21
  csrc mstatus, t0

  /* ---- fences ---- */
  CLEAR_EXC
  fence
  fence.i
  .word 0x0100000f                      /* pause */
  sfence.vma
  CHECK_REG(80, a6, -1)
  RUN_IN(0, 0, u_sfence)
  CHECK_REG(81, a6, 2)
  li t0, 1 << 20                        /* TVM */
  csrs mstatus, t0
  CLEAR_EXC
  RUN_IN(1, 0, u_sfence)
  CHECK_REG(82, a6, 2)
  li t0, 1 << 20
  csrc mstatus, t0
  li t0, 1 << 20                        /* hstatus.VTVM */
  csrs hstatus, t0
  CLEAR_EXC
  RUN_IN(1, 1, u_sfence)
  CHECK_REG(83, a6, 22)
  li t0, 1 << 20
  csrc hstatus, t0
  CLEAR_EXC
  RUN_IN(1, 1, u_hfence)
  CHECK_REG(84, a6, 22)
  CLEAR_EXC
  RUN_IN(0, 0, u_hfence)
  CHECK_REG(85, a6, 2)

  /* ---- hypervisor loads and stores (no translation) ---- */
  CLEAR_EXC
  la a1, hdata
  li a2, 0x8877665544332211
  hsv.d a2, (a1)
  hlv.d a3, (a1)
  CHECK_REG(90, a3, 0x8877665544332211)
  li a2, 0xf0
  hsv.b a2, (a1)
  hlv.b a3, (a1)
  CHECK_REG(91, a3, 0xfffffffffffffff0)
  hlv.bu a3, (a1)
  CHECK_REG(92, a3, 0xf0)
  hlvx.hu a3, (a1)
  CHECK_REG(93, a3, 0x22f0)
  hlv.w a3, (a1)
  CHECK_REG(94, a3, 0x443322f0)
  hlv.wu a1, (a1)                       /* rd = rs1 */
  CHECK_REG(95, a1, 0x443322f0)
  CHECK_REG(96, a6, -1)
  RUN_IN(0, 0, u_hlv)                   /* U with hstatus.HU = 0 */
  CHECK_REG(97, a6, 2)
  CLEAR_EXC
  RUN_IN(1, 1, u_hlv)                   /* VS */
  CHECK_REG(98, a6, 22)

  /* ---- breakpoints ---- */
  CLEAR_EXC
  .option push; .option norvc
m_ebreak:
  ebreak
  .option pop
  CHECK_REG(100, a6, 3)
  CHECK_ADDR(101, s9, m_ebreak)
  CLEAR_EXC
m_cebreak:
  c.ebreak
  CHECK_REG(102, a6, 3)
  CHECK_ADDR(103, s9, m_cebreak)

  /* ---- the trap instruction's services ---- */
  li t0, (1 << 7) | (1 << 5)            /* MTIE, STIE */
  csrs mie, t0
  li a0, 0x100
  VOREL_TRAP                            /* continues */
  csrr t1, mie
  andi t1, t1, 0xe0
  CHECK_REG(110, t1, 0)
  li a0, 0x101
  VOREL_TRAP
  VOREL_TRAP                            /* a second start does nothing */
  li TESTNUM, 111
CHECK_END

/* ---- code run in the lower modes ---- */
  .balign 4
u_ecall:
  ecall
s_sret:
  la t0, u_ecall
  csrw sepc, t0
  li t0, 1 << 8
  csrc sstatus, t0
  li t0, 1 << 5
  csrs sstatus, t0
  li t0, 1 << 1
  csrc sstatus, t0
  sret
s_read_status:
  csrr s4, sstatus
  ecall
s_csr_m:
  .option push; .option norvc
  csrr t0, mstatus
  .option pop
  ecall
u_wfi:
  wfi
  ecall
u_wrs_sto:
  .word 0x01d00073
  ecall
u_wrs_nto:
  .word 0x00d00073
  ecall
u_sfence:
  sfence.vma
  ecall
u_hfence:
  hfence.gvma
  ecall
u_hlv:
  la a1, hdata
  hlv.d a3, (a1)
  ecall

/* ---- trap handlers ---- */
  .balign 4
m_handler:
  csrr s11, mcause
  csrr s10, mtval
  csrr s9, mepc
  csrr s8, mstatus
  li t5, 8
  bltu s11, t5, 1f
  li t5, 12
  bgeu s11, t5, 1f
  csrw mepc, s3                         /* ecall: back to machine mode */
  li t5, 3 << MPP_SHIFT
  csrs mstatus, t5
  li t5, MPV
  csrc mstatus, t5
  mret
1:mv a6, s11
  mv a7, s10
  lhu t5, 0(s9)
  andi t5, t5, 3
  li t6, 3
  addi s9, s9, 2
  bne t5, t6, 2f
  addi s9, s9, 2
2:csrw mepc, s9
  csrr s9, mepc
  addi s9, s9, -2
  bne t5, t6, 3f
  addi s9, s9, -2
3:mret

  .balign 4
s_handler:
  csrr s7, scause
  csrr s6, sepc
  csrr s4, sstatus
s_handler_ecall:
  ecall

  .data
  .balign 8
hdata:
  .dword 0
