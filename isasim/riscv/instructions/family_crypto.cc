// Scalar cryptography (Zkne, Zknd, Zknh, Zksed, Zksh): the eight builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_crypto_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
