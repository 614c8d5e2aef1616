// Test stand-ins for the instruction handlers: every build of every row of
// the instruction table, generated from the table, raising illegal
// instruction.  Test binaries link these in place of the real handlers.
#include "riscv/decode.h"
#include "riscv/trap.h"

#define STUB_BUILD(build, logged, rve, rv64, name)                       \
  reg_t build##_##name(processor_t*, insn_t insn, reg_t) {               \
    throw trap_illegal_instruction(false, insn.bits() & 0xffffffff);     \
  }
#define DEFINE_INSN(name, match, mask, ext, form) INSN_BUILDS(STUB_BUILD, name)
#include "riscv/insn_list.h"
#undef DEFINE_INSN
#undef STUB_BUILD
