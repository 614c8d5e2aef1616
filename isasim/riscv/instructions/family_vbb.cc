// Vector basic bit manipulation: and-not, bit and byte reversals, counts,
// rotations and the widening shift left;
// the eight builds of every row of the family.  The element and group
// loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vandn_vv.h"
#include "riscv/instructions/vandn_vx.h"
#include "riscv/instructions/vbrev8_v.h"
#include "riscv/instructions/vbrev_v.h"
#include "riscv/instructions/vclz_v.h"
#include "riscv/instructions/vcpop_v.h"
#include "riscv/instructions/vctz_v.h"
#include "riscv/instructions/vrev8_v.h"
#include "riscv/instructions/vrol_vv.h"
#include "riscv/instructions/vrol_vx.h"
#include "riscv/instructions/vror_vi.h"
#include "riscv/instructions/vror_vv.h"
#include "riscv/instructions/vror_vx.h"
#include "riscv/instructions/vwsll_vi.h"
#include "riscv/instructions/vwsll_vv.h"
#include "riscv/instructions/vwsll_vx.h"

#define VBB_ROWS(X) \
  X(vandn_vv) \
  X(vandn_vx) \
  X(vbrev8_v) \
  X(vbrev_v) \
  X(vclz_v) \
  X(vcpop_v) \
  X(vctz_v) \
  X(vrev8_v) \
  X(vrol_vv) \
  X(vrol_vx) \
  X(vror_vi) \
  X(vror_vv) \
  X(vror_vx) \
  X(vwsll_vi) \
  X(vwsll_vv) \
  X(vwsll_vx)

INSN_FAMILY(vbb, VBB_ROWS)
