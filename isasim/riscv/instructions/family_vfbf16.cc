// Vector bfloat16: the conversions to and from binary32 and the widening
// multiply-add.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vfncvtbf16_f_f_w.h"
#include "riscv/instructions/vfwcvtbf16_f_f_v.h"
#include "riscv/instructions/vfwmaccbf16_vf.h"
#include "riscv/instructions/vfwmaccbf16_vv.h"

#define VFBF16_ROWS(X) \
  X(vfncvtbf16_f_f_w) \
  X(vfwcvtbf16_f_f_v) \
  X(vfwmaccbf16_vf) \
  X(vfwmaccbf16_vv)

INSN_FAMILY(vfbf16, VFBF16_ROWS)
