// Vector floating-point widening arithmetic: sums, differences, products and
// fused multiply-adds with results at 2*SEW.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vfwadd_vf.h"
#include "riscv/instructions/vfwadd_vv.h"
#include "riscv/instructions/vfwadd_wf.h"
#include "riscv/instructions/vfwadd_wv.h"
#include "riscv/instructions/vfwmacc_vf.h"
#include "riscv/instructions/vfwmacc_vv.h"
#include "riscv/instructions/vfwmsac_vf.h"
#include "riscv/instructions/vfwmsac_vv.h"
#include "riscv/instructions/vfwmul_vf.h"
#include "riscv/instructions/vfwmul_vv.h"
#include "riscv/instructions/vfwnmacc_vf.h"
#include "riscv/instructions/vfwnmacc_vv.h"
#include "riscv/instructions/vfwnmsac_vf.h"
#include "riscv/instructions/vfwnmsac_vv.h"
#include "riscv/instructions/vfwsub_vf.h"
#include "riscv/instructions/vfwsub_vv.h"
#include "riscv/instructions/vfwsub_wf.h"
#include "riscv/instructions/vfwsub_wv.h"

#define VFWIDEN_ROWS(X) \
  X(vfwadd_vf) \
  X(vfwadd_vv) \
  X(vfwadd_wf) \
  X(vfwadd_wv) \
  X(vfwmacc_vf) \
  X(vfwmacc_vv) \
  X(vfwmsac_vf) \
  X(vfwmsac_vv) \
  X(vfwmul_vf) \
  X(vfwmul_vv) \
  X(vfwnmacc_vf) \
  X(vfwnmacc_vv) \
  X(vfwnmsac_vf) \
  X(vfwnmsac_vv) \
  X(vfwsub_vf) \
  X(vfwsub_vv) \
  X(vfwsub_wf) \
  X(vfwsub_wv)

INSN_FAMILY(vfwiden, VFWIDEN_ROWS)
