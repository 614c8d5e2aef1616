// Base integer instructions (RV32I/RV64I, with the RV32 register-pair ld and sd) and the fences:
// the eight builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_base_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
