// Vector whole-register loads and stores: the eight builds of every row of the family.
// The element loops live in one worker per element width, shared by the
// eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vlwhole_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
