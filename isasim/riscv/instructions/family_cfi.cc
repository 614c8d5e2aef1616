// Control-flow integrity (Zicfilp, Zicfiss) and may-be-operations (Zimop, Zcmop): the eight builds
// of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_cfi_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
