// Vector SM4 key schedule and rounds, SM3 message expansion and compression;
// the eight builds of every row of the family.  The element and group
// loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_vksm_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
