// Bit manipulation (Zba, Zbb, Zbc, Zbs, Zbkb, Zbkc, Zbkx) and conditional zero (Zicond): the eight
// builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_bitmanip_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
