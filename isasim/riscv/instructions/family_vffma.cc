// Vector floating-point fused multiply-add: the eight builds of every row of the family.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vffma_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
