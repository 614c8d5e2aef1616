// Defines the eight builds of each row of a family and the family's rows.
//
// A family translation unit includes the bodies of its instructions, lists
// its rows as an X-macro and ends with INSN_FAMILY(family, ROWS).  Each
// build `<build>_<name>` calls the body insn_<name> with the build's context.
#pragma once

#include "riscv/instructions/insn_ctx.h"
#include "riscv/instructions/insn_rows.h"

#define INSN_FAMILY_BUILD(build, logged, rve, rv64, name) \
  reg_t build##_##name(processor_t* p, insn_t insn, reg_t pc) { \
    insn_ctx<logged, rve, rv64> c(p, insn, pc); \
    return insn_##name(c); \
  }
#define INSN_FAMILY_HANDLERS(name) INSN_DECLARE_HANDLERS(name) INSN_BUILDS(INSN_FAMILY_BUILD, name)
#define INSN_FAMILY_ROW(name) {INSN_ROW_##name, {INSN_BUILDS(INSN_BUILD_NAME, name)}},

#define INSN_FAMILY(family, ROWS) \
  ROWS(INSN_FAMILY_HANDLERS) \
  std::span<const insn_family_row_t> insn_family_##family() { \
    static const insn_family_row_t rows[] = {ROWS(INSN_FAMILY_ROW)}; \
    return rows; \
  }
