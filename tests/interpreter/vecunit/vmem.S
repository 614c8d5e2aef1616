/* Vector loads and stores: segment and strided layouts, mask loads, indexed
   offsets, vstart resume, whole-register moves, and faults in the middle of
   an access.  Guest RAM ends at RAM_END (the driver's --ramsize), so an
   access that runs past it takes an access fault.  The driver points mtvec
   at the program's own trap handler, which records mcause, mtval and vstart in s9, s10 and s11, clears
   vstart and skips the faulting instruction. */
#include "../riscv/check.h"

#define RAM_END 0x80400000

/* Fails check n unless the doubleword at dst+off holds v. */
#define CHECK_DST(n, off, v)  \
  la t0, dst; ld t1, off(t0); CHECK_REG(n, t1, v)

/* Zeroes dst and v8..v15. */
#define CLEAR                                   \
  la t0, dst; sd x0, 0(t0); sd x0, 8(t0); sd x0, 16(t0); sd x0, 24(t0); \
  la t0, zeros; vl8re8.v v8, (t0)

CHECK_BEGIN
  li s9, 0

  /* Segment load: three fields of 16-bit elements, two elements each. */
  CLEAR
  vsetivli zero, 2, e16, m1, tu, mu
  la a0, src
  vlseg3e16.v v4, (a0)
  la a1, dst
  vse16.v v4, (a1)
  CHECK_DST(1, 0, 0x07060100)
  addi a1, a1, 8
  vse16.v v5, (a1)
  CHECK_DST(2, 8, 0x09080302)
  addi a1, a1, 8
  vse16.v v6, (a1)
  CHECK_DST(3, 16, 0x0b0a0504)

  /* Segment store: the inverse interleaving of the same layout. */
  CLEAR
  la a1, dst
  vsseg3e16.v v4, (a1)
  CHECK_DST(4, 0, 0x0706050403020100)
  CHECK_DST(5, 8, 0x0b0a0908)

  /* Stride 0 reads one address for every element; a negative stride walks
     down. */
  CLEAR
  vsetivli zero, 2, e64, m1, tu, mu
  addi a0, a0, 8
  vlse64.v v8, (a0), x0
  vse64.v v8, (a1)
  CHECK_DST(6, 0, 0x0f0e0d0c0b0a0908)
  CHECK_DST(7, 8, 0x0f0e0d0c0b0a0908)
  li t2, -8
  vlse64.v v8, (a0), t2
  vse64.v v8, (a1)
  CHECK_DST(8, 8, 0x0706050403020100)

  /* Mask load with vl = 9: two bytes loaded, bytes 2..15 all ones. */
  CLEAR
  li t0, 9
  vsetvli zero, t0, e8, m1, tu, mu
  la a0, src
  vlm.v v8, (a0)
  vsetivli zero, 16, e8, m1, tu, mu
  vse8.v v8, (a1)
  CHECK_DST(9, 0, 0xffffffffffff0100)
  CHECK_DST(10, 8, 0xffffffffffffffff)

  /* Indexed load: the 8-bit index 0xff is an offset of +255. */
  CLEAR
  vsetivli zero, 1, e8, m1, tu, mu
  la t0, index_ff
  vle8.v v2, (t0)
  vsetivli zero, 1, e32, m1, tu, mu
  vluxei8.v v8, (a0), v2
  vse32.v v8, (a1)
  CHECK_DST(11, 0, 0x020100ff)

  /* Indexed store: 16-bit offsets 6, 0, 2, 4 scatter the elements. */
  CLEAR
  vsetivli zero, 4, e16, m1, tu, mu
  la t0, offsets
  vle16.v v2, (t0)
  vle16.v v8, (a0)
  vsuxei16.v v8, (a1), v2
  CHECK_DST(12, 0, 0x0100070605040302)

  /* vstart = 5 with vl = 10: elements 0..4 keep their values. */
  CLEAR
  vsetivli zero, 10, e8, m1, tu, mu
  li t0, 5
  csrw vstart, t0
  vle8.v v8, (a0)
  csrr t1, vstart
  CHECK_REG(13, t1, 0)
  vse8.v v8, (a1)
  CHECK_DST(14, 0, 0x0706050000000000)
  CHECK_DST(15, 8, 0x0908)

  /* vl = 0: nothing is read, even from an address that would fault. */
  vsetivli zero, 0, e32, m1, tu, mu
  li a2, RAM_END
  vle32.v v8, (a2)
  CHECK_REG(16, s9, 0)

  /* Whole-register load ignores vl; whole-register store moves 16 bytes. */
  CLEAR
  vsetivli zero, 1, e32, m1, tu, mu
  vl1re32.v v9, (a0)
  vs1r.v v9, (a1)
  CHECK_DST(17, 8, 0x0f0e0d0c0b0a0908)

  /* A fault on element 2 of a unit-stride load: vstart = 2, elements 0
     and 1 written, 2 and 3 untouched. */
  CLEAR
  li a2, RAM_END - 8
  li t0, 0x1111111122222222
  sd t0, 0(a2)
  vsetivli zero, 4, e32, m1, tu, mu
  vle32.v v8, (a2)
  CHECK_REG(18, s9, 5)
  CHECK_REG(19, s11, 2)
  CHECK_REG(20, s10, RAM_END)
  vse32.v v8, (a1)
  CHECK_DST(21, 0, 0x1111111122222222)
  CHECK_DST(22, 8, 0)

  /* Executed again from vstart = 2 with a readable base, it completes the
     remaining elements only. */
  li t0, 2
  csrw vstart, t0
  vle32.v v8, (a0)
  vse32.v v8, (a1)
  CHECK_DST(23, 0, 0x1111111122222222)
  CHECK_DST(24, 8, 0x0f0e0d0c0b0a0908)

  /* Fault-only-first past element 0: vl shortens to 2, no trap, mtval
     keeps its value, elements from 2 on untouched. */
  CLEAR
  li s9, 0
  li t0, 0x1234
  csrw mtval, t0
  vsetivli zero, 4, e32, m1, tu, mu
  vle32ff.v v8, (a2)
  CHECK_REG(25, s9, 0)
  csrr t1, vl
  CHECK_REG(26, t1, 2)
  csrr t1, mtval
  CHECK_REG(27, t1, 0x1234)
  vsetivli zero, 4, e32, m1, tu, mu
  vse32.v v8, (a1)
  CHECK_DST(28, 0, 0x1111111122222222)
  CHECK_DST(29, 8, 0)

  /* Fault-only-first on element 0 traps and keeps vl. */
  li a3, RAM_END
  vle32ff.v v8, (a3)
  CHECK_REG(30, s9, 5)
  csrr t1, vl
  CHECK_REG(31, t1, 4)

  /* A store fault on element 4: bytes 0..3 stored, vstart = 4. */
  li s9, 0
  li a3, RAM_END - 4
  sw x0, 0(a3)
  vsetivli zero, 8, e8, m1, tu, mu
  vle8.v v8, (a0)
  vse8.v v8, (a3)
  CHECK_REG(32, s9, 7)
  CHECK_REG(33, s11, 4)
  lwu t1, 0(a3)
  CHECK_REG(34, t1, 0x03020100)

  /* vs2r.v v3 (register number not a multiple of 2) is illegal. */
  li s9, 0
  .word 0x228501a7
  CHECK_REG(35, s9, 2)

  CHECK_END

  .balign 4
  .globl handler
handler:
  csrr s9, mcause
  csrr s10, mtval
  csrr s11, vstart
  csrw vstart, x0
  csrr t6, mepc
  addi t6, t6, 4
  csrw mepc, t6
  mret

  .data
  .balign 16
src:
  .set i, 0
  .rept 272
  .byte i & 0xff
  .set i, i + 1
  .endr
  .balign 16
index_ff:
  .byte 0xff
  .balign 16
offsets:
  .half 6, 0, 2, 4
  .balign 16
zeros:
  .space 128
dst:
  .space 32
