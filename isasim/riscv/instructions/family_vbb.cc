// Vector basic bit manipulation: and-not, bit and byte reversals, counts,
// rotations and the widening shift left;
// the eight builds of every row of the family.  The element and group
// loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vbb_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
