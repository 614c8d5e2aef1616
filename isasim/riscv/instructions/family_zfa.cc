// Additional floating-point instructions (Zfa) in every precision: the eight builds of every row of
// the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_zfa_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
