// Vector fixed point: averaging and saturating add and subtract, fractional
// multiply, scaling shifts and narrowing clips: the eight builds of every row
// of the family.  The element loops live in each body's worker, shared by the
// eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vfixed_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
