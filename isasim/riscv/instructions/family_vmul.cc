// Vector integer multiply, divide, multiply-add and minimum/maximum: the eight builds of every row
// of the family.  The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vmul_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
