// Vector floating-point compares into mask registers: the eight builds of every row of the family.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vmfeq_vf.h"
#include "riscv/instructions/vmfeq_vv.h"
#include "riscv/instructions/vmfge_vf.h"
#include "riscv/instructions/vmfgt_vf.h"
#include "riscv/instructions/vmfle_vf.h"
#include "riscv/instructions/vmfle_vv.h"
#include "riscv/instructions/vmflt_vf.h"
#include "riscv/instructions/vmflt_vv.h"
#include "riscv/instructions/vmfne_vf.h"
#include "riscv/instructions/vmfne_vv.h"

#define VFCMP_ROWS(X) \
  X(vmfeq_vf) \
  X(vmfeq_vv) \
  X(vmfge_vf) \
  X(vmfgt_vf) \
  X(vmfle_vf) \
  X(vmfle_vv) \
  X(vmflt_vf) \
  X(vmflt_vv) \
  X(vmfne_vf) \
  X(vmfne_vv)

INSN_FAMILY(vfcmp, VFCMP_ROWS)
