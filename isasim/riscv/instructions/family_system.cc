// CSR access, environment calls and breakpoints, trap returns, wfi and the
// address-translation fences: the eight builds of every row of
// the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_system_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
