// Vector mask-register instructions: mask logic, population count and
// find-first, the prefix masks, iota and the element index: the eight builds
// of every row of the family.  The loops live in each body's worker.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vmask_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
