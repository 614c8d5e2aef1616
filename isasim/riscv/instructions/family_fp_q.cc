// Quad precision (Q): the eight builds of every row of the
// family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_fp_q_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
