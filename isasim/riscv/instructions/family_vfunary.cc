// Vector floating-point sign injection, merge, splat and unary operations: the eight builds of
// every row of the family. The element loops live in each body's worker, shared by the eight
// builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vfclass_v.h"
#include "riscv/instructions/vfmerge_vfm.h"
#include "riscv/instructions/vfmv_v_f.h"
#include "riscv/instructions/vfrec7_v.h"
#include "riscv/instructions/vfrsqrt7_v.h"
#include "riscv/instructions/vfsgnj_vf.h"
#include "riscv/instructions/vfsgnj_vv.h"
#include "riscv/instructions/vfsgnjn_vf.h"
#include "riscv/instructions/vfsgnjn_vv.h"
#include "riscv/instructions/vfsgnjx_vf.h"
#include "riscv/instructions/vfsgnjx_vv.h"
#include "riscv/instructions/vfsqrt_v.h"

#define VFUNARY_ROWS(X) \
  X(vfclass_v) \
  X(vfmerge_vfm) \
  X(vfmv_v_f) \
  X(vfrec7_v) \
  X(vfrsqrt7_v) \
  X(vfsgnj_vf) \
  X(vfsgnj_vv) \
  X(vfsgnjn_vf) \
  X(vfsgnjn_vv) \
  X(vfsgnjx_vf) \
  X(vfsgnjx_vv) \
  X(vfsqrt_v)

INSN_FAMILY(vfunary, VFUNARY_ROWS)
