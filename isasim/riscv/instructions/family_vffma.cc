// Vector floating-point fused multiply-add: the eight builds of every row of the family.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vfmacc_vf.h"
#include "riscv/instructions/vfmacc_vv.h"
#include "riscv/instructions/vfmadd_vf.h"
#include "riscv/instructions/vfmadd_vv.h"
#include "riscv/instructions/vfmsac_vf.h"
#include "riscv/instructions/vfmsac_vv.h"
#include "riscv/instructions/vfmsub_vf.h"
#include "riscv/instructions/vfmsub_vv.h"
#include "riscv/instructions/vfnmacc_vf.h"
#include "riscv/instructions/vfnmacc_vv.h"
#include "riscv/instructions/vfnmadd_vf.h"
#include "riscv/instructions/vfnmadd_vv.h"
#include "riscv/instructions/vfnmsac_vf.h"
#include "riscv/instructions/vfnmsac_vv.h"
#include "riscv/instructions/vfnmsub_vf.h"
#include "riscv/instructions/vfnmsub_vv.h"

#define VFFMA_ROWS(X) \
  X(vfmacc_vf) \
  X(vfmacc_vv) \
  X(vfmadd_vf) \
  X(vfmadd_vv) \
  X(vfmsac_vf) \
  X(vfmsac_vv) \
  X(vfmsub_vf) \
  X(vfmsub_vv) \
  X(vfnmacc_vf) \
  X(vfnmacc_vv) \
  X(vfnmadd_vf) \
  X(vfnmadd_vv) \
  X(vfnmsac_vf) \
  X(vfnmsac_vv) \
  X(vfnmsub_vf) \
  X(vfnmsub_vv)

INSN_FAMILY(vffma, VFFMA_ROWS)
