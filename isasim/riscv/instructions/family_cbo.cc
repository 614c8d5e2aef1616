// Cache-block management (Zicbom) and zero (Zicboz): the eight builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/cbo_clean.h"
#include "riscv/instructions/cbo_flush.h"
#include "riscv/instructions/cbo_inval.h"
#include "riscv/instructions/cbo_zero.h"

#define CBO_ROWS(X) \
  X(cbo_clean) \
  X(cbo_flush) \
  X(cbo_inval) \
  X(cbo_zero)

INSN_FAMILY(cbo, CBO_ROWS)
