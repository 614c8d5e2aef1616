// Vector floating-point conversions: single-width, widening and narrowing.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vfcvt_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
