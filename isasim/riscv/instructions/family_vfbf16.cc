// Vector bfloat16: the conversions to and from binary32 and the widening
// multiply-add.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vfbf16_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
