// Vector floating-point widening arithmetic: sums, differences, products and
// fused multiply-adds with results at 2*SEW.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vfwiden_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
