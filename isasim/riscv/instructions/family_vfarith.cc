// Vector floating-point two-operand arithmetic: the eight builds of every row of the family.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vfadd_vf.h"
#include "riscv/instructions/vfadd_vv.h"
#include "riscv/instructions/vfdiv_vf.h"
#include "riscv/instructions/vfdiv_vv.h"
#include "riscv/instructions/vfmax_vf.h"
#include "riscv/instructions/vfmax_vv.h"
#include "riscv/instructions/vfmin_vf.h"
#include "riscv/instructions/vfmin_vv.h"
#include "riscv/instructions/vfmul_vf.h"
#include "riscv/instructions/vfmul_vv.h"
#include "riscv/instructions/vfrdiv_vf.h"
#include "riscv/instructions/vfrsub_vf.h"
#include "riscv/instructions/vfsub_vf.h"
#include "riscv/instructions/vfsub_vv.h"

#define VFARITH_ROWS(X) \
  X(vfadd_vf) \
  X(vfadd_vv) \
  X(vfdiv_vf) \
  X(vfdiv_vv) \
  X(vfmax_vf) \
  X(vfmax_vv) \
  X(vfmin_vf) \
  X(vfmin_vv) \
  X(vfmul_vf) \
  X(vfmul_vv) \
  X(vfrdiv_vf) \
  X(vfrsub_vf) \
  X(vfsub_vf) \
  X(vfsub_vv)

INSN_FAMILY(vfarith, VFARITH_ROWS)
