// Vector integer reductions, single-width and widening: the eight builds of
// every row of the family.  The element loops live in each body's worker,
// shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vredand_vs.h"
#include "riscv/instructions/vredmax_vs.h"
#include "riscv/instructions/vredmaxu_vs.h"
#include "riscv/instructions/vredmin_vs.h"
#include "riscv/instructions/vredminu_vs.h"
#include "riscv/instructions/vredor_vs.h"
#include "riscv/instructions/vredsum_vs.h"
#include "riscv/instructions/vredxor_vs.h"
#include "riscv/instructions/vwredsum_vs.h"
#include "riscv/instructions/vwredsumu_vs.h"

#define VRED_ROWS(X) \
  X(vredand_vs) \
  X(vredmax_vs) \
  X(vredmaxu_vs) \
  X(vredmin_vs) \
  X(vredminu_vs) \
  X(vredor_vs) \
  X(vredsum_vs) \
  X(vredxor_vs) \
  X(vwredsum_vs) \
  X(vwredsumu_vs)

INSN_FAMILY(vred, VRED_ROWS)
