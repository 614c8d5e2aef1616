// Compare-and-swap (Zacas) and byte and halfword atomics (Zabha): the eight builds of every row of
// the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_amo_ext_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
