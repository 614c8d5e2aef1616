# Self-checking vector crypto program (VLEN 128), assembled with clang-19
# (binutils lacks these extensions): AES-128 of FIPS-197 C.1 with the round
# keys made by vaeskf1 and the decryption back, GHASH of GCM test case 2,
# and a few bit-manipulation and carry-less results worked by hand, all
# through the real decoder.  Exit code through tohost: 0 when every check
# passed, else the number of the first failing check.
  .section .text.init
  .globl _start
_start:
  li t0, 0x200
  csrs mstatus, t0          # VS Initial
  vsetivli zero, 4, e32, m1, ta, ma

  li a0, 1                  # AES-128 encryption
  la t1, aes_key
  vle32.v v10, (t1)
  la t1, aes_pt
  vle32.v v1, (t1)
  vaesz.vs v1, v10
  vaeskf1.vi v11, v10, 1
  vaesem.vs v1, v11
  vaeskf1.vi v12, v11, 2
  vaesem.vs v1, v12
  vaeskf1.vi v13, v12, 3
  vaesem.vs v1, v13
  vaeskf1.vi v14, v13, 4
  vaesem.vs v1, v14
  vaeskf1.vi v15, v14, 5
  vaesem.vs v1, v15
  vaeskf1.vi v16, v15, 6
  vaesem.vs v1, v16
  vaeskf1.vi v17, v16, 7
  vaesem.vs v1, v17
  vaeskf1.vi v18, v17, 8
  vaesem.vs v1, v18
  vaeskf1.vi v19, v18, 9
  vaesem.vs v1, v19
  vaeskf1.vi v20, v19, 10
  vaesef.vs v1, v20
  la t1, aes_ct
  vle32.v v2, (t1)
  vmsne.vv v0, v1, v2
  vcpop.m t2, v0
  bnez t2, done

  li a0, 2                  # AES-128 decryption, round keys in reverse
  vaesz.vs v1, v20
  vaesdm.vv v1, v19
  vaesdm.vv v1, v18
  vaesdm.vv v1, v17
  vaesdm.vv v1, v16
  vaesdm.vv v1, v15
  vaesdm.vv v1, v14
  vaesdm.vv v1, v13
  vaesdm.vv v1, v12
  vaesdm.vv v1, v11
  vaesdf.vv v1, v10
  la t1, aes_pt
  vle32.v v2, (t1)
  vmsne.vv v0, v1, v2
  vcpop.m t2, v0
  bnez t2, done

  li a0, 3                  # GHASH over C and the length block
  vmv.v.i v3, 0
  la t1, gcm_h
  vle32.v v4, (t1)
  la t1, gcm_c
  vle32.v v5, (t1)
  vghsh.vv v3, v4, v5
  la t1, gcm_len
  vle32.v v5, (t1)
  vghsh.vv v3, v4, v5
  la t1, gcm_ghash
  vle32.v v2, (t1)
  vmsne.vv v0, v3, v2
  vcpop.m t2, v0
  bnez t2, done

  li a0, 4                  # vrev8 at e32
  vsetivli zero, 1, e32, m1, ta, ma
  li t1, 0x11223344
  vmv.s.x v6, t1
  vrev8.v v7, v6
  vmv.x.s t2, v7
  li t3, 0x44332211
  bne t2, t3, done

  li a0, 5                  # vror.vi by 33 at e8 rotates by 1
  vsetivli zero, 1, e8, m1, ta, ma
  li t1, 0x03
  vmv.s.x v6, t1
  vror.vi v7, v6, 33
  vmv.x.s t2, v7
  andi t2, t2, 0xff
  li t3, 0x81
  bne t2, t3, done

  li a0, 6                  # vwsll.vx at e8: 0xff << 12 in 16 bits
  li t1, 0xff
  vmv.s.x v6, t1
  li t1, 12
  vwsll.vx v8, v6, t1
  vsetivli zero, 1, e16, m1, ta, ma
  vmv.x.s t2, v8
  li t3, 0xfffffffffffff000  # vmv.x.s sign-extends 0xf000
  bne t2, t3, done

  li a0, 7                  # vclmulh of all ones by all ones
  vsetivli zero, 1, e64, m1, ta, ma
  li t1, -1
  vmv.s.x v6, t1
  vclmulh.vx v7, v6, t1
  vmv.x.s t2, v7
  li t3, 0x5555555555555555
  bne t2, t3, done

  li a0, 8                  # vstart is 0 after every instruction
  csrr t2, vstart
  bnez t2, done
  li a0, 0

done:
  slli a0, a0, 1
  ori a0, a0, 1
  la t0, tohost
  sw zero, 4(t0)
  sw a0, 0(t0)
1:
  j 1b

  .section .rodata
  .balign 16
aes_key:
  .byte 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f
aes_pt:
  .byte 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff
aes_ct:
  .byte 0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a
gcm_h:
  .byte 0x66, 0xe9, 0x4b, 0xd4, 0xef, 0x8a, 0x2c, 0x3b, 0x88, 0x4c, 0xfa, 0x59, 0xca, 0x34, 0x2b, 0x2e
gcm_c:
  .byte 0x03, 0x88, 0xda, 0xce, 0x60, 0xb6, 0xa3, 0x92, 0xf3, 0x28, 0xc2, 0xb9, 0x71, 0xb2, 0xfe, 0x78
gcm_len:
  .byte 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80
gcm_ghash:
  .byte 0xf3, 0x8c, 0xbb, 0x1a, 0xd6, 0x92, 0x23, 0xdc, 0xc3, 0x45, 0x7a, 0xe5, 0xb6, 0xb0, 0xf8, 0x85

  .section .tohost, "aw", @progbits
  .balign 64
  .globl tohost
tohost:
  .dword 0
  .balign 64
  .globl fromhost
fromhost:
  .dword 0
