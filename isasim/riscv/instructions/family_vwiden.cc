// Vector widening integer arithmetic: add, subtract, multiply and
// multiply-add into 2*SEW-bit elements: the eight builds of every row of the
// family.  The element loops live in each body's worker, shared by the eight
// builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vwiden_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
