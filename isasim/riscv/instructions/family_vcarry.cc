// Vector add with carry, subtract with borrow, their carry and borrow outs, and merge: the eight
// builds of every row of the family.  The element loops live in each body's worker, shared by the
// eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vadc_vim.h"
#include "riscv/instructions/vadc_vvm.h"
#include "riscv/instructions/vadc_vxm.h"
#include "riscv/instructions/vmadc_vi.h"
#include "riscv/instructions/vmadc_vim.h"
#include "riscv/instructions/vmadc_vv.h"
#include "riscv/instructions/vmadc_vvm.h"
#include "riscv/instructions/vmadc_vx.h"
#include "riscv/instructions/vmadc_vxm.h"
#include "riscv/instructions/vmerge_vim.h"
#include "riscv/instructions/vmerge_vvm.h"
#include "riscv/instructions/vmerge_vxm.h"
#include "riscv/instructions/vmsbc_vv.h"
#include "riscv/instructions/vmsbc_vvm.h"
#include "riscv/instructions/vmsbc_vx.h"
#include "riscv/instructions/vmsbc_vxm.h"
#include "riscv/instructions/vsbc_vvm.h"
#include "riscv/instructions/vsbc_vxm.h"

#define VCARRY_ROWS(X) \
  X(vadc_vim) \
  X(vadc_vvm) \
  X(vadc_vxm) \
  X(vmadc_vi) \
  X(vmadc_vim) \
  X(vmadc_vv) \
  X(vmadc_vvm) \
  X(vmadc_vx) \
  X(vmadc_vxm) \
  X(vmerge_vim) \
  X(vmerge_vvm) \
  X(vmerge_vxm) \
  X(vmsbc_vv) \
  X(vmsbc_vvm) \
  X(vmsbc_vx) \
  X(vmsbc_vxm) \
  X(vsbc_vvm) \
  X(vsbc_vxm)

INSN_FAMILY(vcarry, VCARRY_ROWS)
