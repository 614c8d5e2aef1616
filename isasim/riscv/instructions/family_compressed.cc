// Compressed instructions (Zca, with the Zcf and Zcd register loads and
// stores and the RV32 Zclsd register pairs): the eight builds of every row of
// the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_compressed_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
