# A program the two models run differently by configuration: the interpreter
# performs a misaligned load, the simulator traps on it. The lockstep run
# must stop at that load with both values and the history.
  .section .text.init, "ax"
  .globl _start
_start:
  li t0, 1 << 42          # mstatus.MDT: no trap taken yet
  csrc mstatus, t0
  csrsi 0x744, 8          # mnstatus.NMIE: traps may be taken
  la t0, handler
  csrw mtvec, t0
  la a0, lockstep_data
  li a1, 0x1122334455667788
  sd a1, 0(a0)
  sd a1, 8(a0)
  .globl misaligned_load
misaligned_load:
  ld a2, 3(a0)
  .globl pass
pass:
  j pass
  .balign 4
handler:
  j handler

  .data
  .balign 64
  .globl lockstep_data
lockstep_data:
  .zero 64
