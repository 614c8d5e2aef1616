/* Exceptions of the handlers, one case per entry point.  The driver starts
   at case_<name>, runs until the trap handler entry and checks mcause,
   mtval, mepc (the faulting instruction, label <name>_at) and that memory
   and the destination register kept their values. */
  .section .text.init, "ax"
  .globl _start
_start:
  j trap_entry

  .balign 4
  .globl trap_entry
trap_entry:
  j trap_entry

/* misaligned AMO: store/AMO address misaligned, nothing written */
case_misaligned:
  la a0, cell
  addi a0, a0, 4
  li a1, -1
  li a3, 0x55
misaligned_at:
  amoswap.d a3, a1, (a0)

/* misaligned lr.w: load address misaligned */
case_lr_misaligned:
  la a0, cell
  addi a0, a0, 2
lr_misaligned_at:
  lr.w a3, (a0)

/* AMO outside RAM: store/AMO access fault with the virtual address */
case_amo_device:
  li a0, 0x1000
  li a3, 0x55
amo_device_at:
  amoadd.w a3, a1, (a0)

/* lr.d outside RAM: load access fault */
case_lr_device:
  li a0, 0x2000
lr_device_at:
  lr.d a3, (a0)

/* amocas.q with an odd rd: illegal instruction before anything else */
case_cas_odd_rd:
  li a0, 0x1001             /* not even aligned: the pair check comes first */
cas_odd_rd_at:
  .word 0x28c540af          /* amocas.q x1, a2, (a0) */

case_cas_odd_rs2:
  la a0, cell
cas_odd_rs2_at:
  .word 0x28d5462f          /* amocas.q a2, a3, (a0) */

/* aes64ks1i with a round number above 10 */
case_ks1i_rnum:
  li a0, 0x55
ks1i_rnum_at:
  .word 0x31b59513          /* aes64ks1i a0, a1, 11 */

/* a load that faults leaves rd alone */
case_load_fault:
  li a0, 0x3000
  li a3, 0x55
load_fault_at:
  ld a3, 8(a0)

  .data
  .balign 16
  .globl cell
cell:
  .dword 0x1122334455667788, 0x99aabbccddeeff00
