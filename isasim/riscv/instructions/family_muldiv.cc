// Multiplication and division (M, and Zmmul for the multiplications): the eight builds of every row
// of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_muldiv_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
