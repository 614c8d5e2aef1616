// Vector SHA-2 message schedule and compression rounds;
// the eight builds of every row of the family.  The element and group
// loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vsha2ch_vv.h"
#include "riscv/instructions/vsha2cl_vv.h"
#include "riscv/instructions/vsha2ms_vv.h"

#define VKSHA_ROWS(X) \
  X(vsha2ch_vv) \
  X(vsha2cl_vv) \
  X(vsha2ms_vv)

INSN_FAMILY(vksha, VKSHA_ROWS)
