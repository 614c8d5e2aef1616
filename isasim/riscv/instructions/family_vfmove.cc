// Vector moves and one-element slides with a floating-point scalar: the
// eight builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vfmove_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
