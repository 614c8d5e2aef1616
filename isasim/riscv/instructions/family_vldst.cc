// Vector unit-stride, segment, mask, strided and fault-only-first loads and
// stores: the eight builds of every row of the family.
// The element loops live in one worker per element width, shared by the
// eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vldst_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
