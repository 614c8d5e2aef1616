// Vector carry-less multiply, low and high halves;
// the eight builds of every row of the family.  The element and group
// loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vclmul_vv.h"
#include "riscv/instructions/vclmul_vx.h"
#include "riscv/instructions/vclmulh_vv.h"
#include "riscv/instructions/vclmulh_vx.h"

#define VBC_ROWS(X) \
  X(vclmul_vv) \
  X(vclmul_vx) \
  X(vclmulh_vv) \
  X(vclmulh_vx)

INSN_FAMILY(vbc, VBC_ROWS)
