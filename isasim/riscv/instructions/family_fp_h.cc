// Half precision (Zfh, Zfhmin, Zhinx, Zhinxmin) with the half-precision loads, stores and moves:
// the eight builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_fp_h_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
