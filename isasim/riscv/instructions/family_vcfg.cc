// Vector configuration (vsetvli, vsetivli, vsetvl): the eight builds of every
// row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vsetivli.h"
#include "riscv/instructions/vsetvl.h"
#include "riscv/instructions/vsetvli.h"

#define VCFG_ROWS(X) \
  X(vsetivli) \
  X(vsetvl) \
  X(vsetvli)

INSN_FAMILY(vcfg, VCFG_ROWS)
