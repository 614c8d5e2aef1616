// The debug ROM at DEBUG_ROM_ENTRY.  A hart entering debug mode starts at
// the first word; an ebreak in debug mode comes back there and any other
// exception in debug mode lands on the third word.  s0 is kept in
// dscratch0 while the ROM runs.
#include "riscv/debug_rom_defines.h"

        .option norvc
        .option norelax
        .text
        .globl _entry
_entry_jump:
        jal     zero, _entry
_resume_jump:
        jal     zero, _resume
        .org    DEBUG_ROM_EXCEPTION_ENTRY - DEBUG_ROM_ENTRY
_exception_jump:
        jal     zero, _exception

_entry:
        fence
        csrw    dscratch0, s0
entry_loop:
        csrr    s0, mhartid
        sw      s0, DEBUG_ROM_HALTED(zero)
        lbu     s0, DEBUG_ROM_FLAGS(s0)
        andi    s0, s0, (1 << DEBUG_ROM_FLAG_GO)
        bnez    s0, going
        csrr    s0, mhartid
        lbu     s0, DEBUG_ROM_FLAGS(s0)
        andi    s0, s0, (1 << DEBUG_ROM_FLAG_RESUME)
        bnez    s0, _resume
        wfi
        jal     zero, entry_loop

_exception:
        csrr    s0, dscratch0
        sw      zero, DEBUG_ROM_EXCEPTION(zero)
        ebreak

going:
        csrr    s0, mhartid
        sw      s0, DEBUG_ROM_GOING(zero)
        csrr    s0, dscratch0
        fence
        fence.i
        jalr    zero, DEBUG_ROM_WHERETO(zero)

_resume:
        csrr    s0, mhartid
        sw      s0, DEBUG_ROM_RESUMING(zero)
        csrr    s0, dscratch0
        dret
