// Vector indexed (segment) loads and stores, ordered and unordered: the
// eight builds of every row of the family.  The element loops live in one
// worker per index width, shared by the eight builds and by the ordered and
// unordered forms.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vldst_idx_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
