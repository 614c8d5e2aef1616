// Hypervisor virtual-machine loads and stores and the hypervisor fences (H): the eight builds of
// every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/family_hyper_rows.h"

INSN_FAMILY_ROWS(INSN_FAMILY_ROW)
