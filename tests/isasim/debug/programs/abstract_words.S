# What the debug module must produce, as the assembler encodes it: the debug
# ROM (written with its branch offsets, independent of the module's own
# source) and the abstract-command programs of the test cases, each group
# at its own offset.
        .option norvc
        .text
        .globl _start
_start:
rom:                                    # at window address 0x800
        jal     x0, .+0x0c
        jal     x0, .+0x60
        jal     x0, .+0x38
        fence
        csrw    dscratch0, s0
        csrr    s0, mhartid
        sw      s0, 0x100(x0)
        lbu     s0, 0x400(s0)
        andi    s0, s0, 1
        bnez    s0, .+0x28
        csrr    s0, mhartid
        lbu     s0, 0x400(s0)
        andi    s0, s0, 2
        bnez    s0, .+0x30
        wfi
        jal     x0, .-0x28
        csrr    s0, dscratch0
        sw      x0, 0x10c(x0)
        ebreak
        csrr    s0, mhartid
        sw      s0, 0x104(x0)
        csrr    s0, dscratch0
        fence
        fence.i
        jalr    x0, 0x300(x0)
        csrr    s0, mhartid
        sw      s0, 0x108(x0)
        csrr    s0, dscratch0
        dret

        .org 0x100                      # read x1, 64 bits
        sd      x1, 0x380(x0)
        ebreak

        .org 0x140                      # write s0, 32 bits
        lw      s0, 0x380(x0)
        csrw    dscratch0, s0
        ebreak

        .org 0x180                      # read mstatus, 64 bits
        csrw    dscratch0, s0
        csrr    s0, mstatus
        sd      s0, 0x380(x0)
        csrr    s0, dscratch0
        ebreak

        .org 0x1c0                      # write fcsr, 32 bits
        csrw    dscratch0, s0
        csrr    s0, mstatus
        csrw    dscratch1, s0
        lui     s0, 6
        csrs    mstatus, s0
        lw      s0, 0x380(x0)
        csrw    fcsr, s0
        csrr    s0, dscratch1
        csrw    mstatus, s0
        csrr    s0, dscratch0
        ebreak

        .org 0x200                      # read f3, 64 bits, then the program buffer
        csrw    dscratch0, s0
        csrr    s0, mstatus
        csrw    dscratch1, s0
        lui     s0, 6
        csrs    mstatus, s0
        fsd     f3, 0x380(x0)
        csrr    s0, dscratch1
        csrw    mstatus, s0
        csrr    s0, dscratch0
        jal     x0, .+0x0c              # word 9 (0x36c) to the program buffer (0x378)

        .org 0x240                      # no transfer, postexec
        jal     x0, .+0x30              # 0x348 to 0x378

        .org 0x280                      # write f5, 32 bits
        csrw    dscratch0, s0
        csrr    s0, mstatus
        csrw    dscratch1, s0
        lui     s0, 6
        csrs    mstatus, s0
        flw     f5, 0x380(x0)
        csrr    s0, dscratch1
        csrw    mstatus, s0
        csrr    s0, dscratch0
        ebreak
        .org 0x2c0
