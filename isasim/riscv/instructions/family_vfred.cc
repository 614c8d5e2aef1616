// Vector floating-point reductions: the eight builds of every row of the family.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vfredmax_vs.h"
#include "riscv/instructions/vfredmin_vs.h"
#include "riscv/instructions/vfredosum_vs.h"
#include "riscv/instructions/vfredusum_vs.h"
#include "riscv/instructions/vfwredosum_vs.h"
#include "riscv/instructions/vfwredusum_vs.h"

#define VFRED_ROWS(X) \
  X(vfredmax_vs) \
  X(vfredmin_vs) \
  X(vfredosum_vs) \
  X(vfredusum_vs) \
  X(vfwredosum_vs) \
  X(vfwredusum_vs)

INSN_FAMILY(vfred, VFRED_ROWS)
