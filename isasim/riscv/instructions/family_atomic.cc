// Atomic memory operations and load-reserved/store-conditional (A): the eight builds of every row
// of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_atomic_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
