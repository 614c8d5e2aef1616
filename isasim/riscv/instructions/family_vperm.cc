// Vector permutations: slides, one-element slides, register gathers and
// compress: the eight builds of every row of the family.  The loops live in
// each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vperm_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
