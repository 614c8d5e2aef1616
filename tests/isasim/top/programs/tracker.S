# Program of the tracker tests, loaded at 0x80000000 as a raw image.  Each
# entry point sits at a fixed offset (.org), takes the registers it names and
# ends in a spin at its own "done" offset (entry + 0x40).
  .section .text.init
  .globl _start
_start:
# sweep: one doubleword store in every 4 KiB page of [a0, a1)
sweep:
  li t0, 4096
1:
  sd zero, 0(a0)
  add a0, a0, t0
  bltu a0, a1, 1b
  j 2f
  .org 0x40
2:
  j 2b

# patch: stores the word a3 at a1, then runs it
  .org 0x100
patch:
  sw a3, 0(a1)
  jr a1
  .org 0x140
3:
  j 3b

# patch_fenced: stores the word a3 at a1, fence.i, then runs it
  .org 0x200
patch_fenced:
  sw a3, 0(a1)
  fence.i
  jr a1
  .org 0x240
4:
  j 4b

# slot: the 4-byte instruction the patches replace (li a0, 1), then a jump to the
# spin of the entry that ran it (a2)
  .org 0x300
slot:
  .option push
  .option norvc
  li a0, 1
  jr a2
  .option pop
