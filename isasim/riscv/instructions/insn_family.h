// Defines the eight builds of each row of a family.
//
// A family translation unit includes its generated list of rows
// (family_<family>_rows.h: the bodies and INSN_FAMILY_ROWS, written from the
// instruction table's family column) and expands
// INSN_FAMILY_ROWS(INSN_FAMILY_ROW).  Each build `<build>_<name>` calls the
// body insn_<name> with the build's context, which carries the row's
// extension column for the frames that test it themselves (INSN_LATE).
// The registry binds every row of the table to these builds by name, so a
// row without its body does not link.
#pragma once

#include "riscv/insn_ext.h"
#include "riscv/instructions/insn_ctx.h"

#define INSN_FAMILY_BUILD(build, logged, rve, rv64, name) \
  reg_t build##_##name(processor_t* p, insn_t insn, reg_t pc) { \
    insn_ctx<logged, rve, rv64> c(p, insn, pc, insn_column_##name); \
    return insn_##name(c); \
  }
#define INSN_FAMILY_ROW(name, ext) \
  namespace { \
  constexpr insn_ext_t insn_column_##name = insn_ext_t(ext); \
  } \
  INSN_DECLARE_HANDLERS(name) \
  INSN_BUILDS(INSN_FAMILY_BUILD, name)
