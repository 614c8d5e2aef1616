// Wait-on-reservation-set (Zawrs), load-acquire and store-release (Zalasr): the eight builds of
// every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_zawrs_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
