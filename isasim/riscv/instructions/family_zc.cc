// Code-size extras (Zcb), push/pop and moves (Zcmp) and the table jump (Zcmt): the eight builds of
// every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_zc_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
