// Vector moves: whole-vector, scalar and whole-register moves and the sign
// extension: the eight builds of every row of the family.  The element loops
// live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vmove_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
