// Scalar bfloat16 conversions (Zfbfmin): the eight builds of every row of the
// family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_bf16_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
