// Cache-block management (Zicbom) and zero (Zicboz): the eight builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_cbo_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
