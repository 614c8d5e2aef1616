// Double precision (D, and Zdinx in the integer registers or RV32 register pairs): the eight builds
// of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_fp_d_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
