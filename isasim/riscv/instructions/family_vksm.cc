// Vector SM4 key schedule and rounds, SM3 message expansion and compression;
// the eight builds of every row of the family.  The element and group
// loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vsm3c_vi.h"
#include "riscv/instructions/vsm3me_vv.h"
#include "riscv/instructions/vsm4k_vi.h"
#include "riscv/instructions/vsm4r_vs.h"
#include "riscv/instructions/vsm4r_vv.h"

#define VKSM_ROWS(X) \
  X(vsm3c_vi) \
  X(vsm3me_vv) \
  X(vsm4k_vi) \
  X(vsm4r_vs) \
  X(vsm4r_vv)

INSN_FAMILY(vksm, VKSM_ROWS)
