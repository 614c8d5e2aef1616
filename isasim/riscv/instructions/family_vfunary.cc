// Vector floating-point sign injection, merge, splat and unary operations: the eight builds of
// every row of the family. The element loops live in each body's worker, shared by the eight
// builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vfunary_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
