// Vector narrowing right shifts: the eight builds of every row of the family.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vnsra_wi.h"
#include "riscv/instructions/vnsra_wv.h"
#include "riscv/instructions/vnsra_wx.h"
#include "riscv/instructions/vnsrl_wi.h"
#include "riscv/instructions/vnsrl_wv.h"
#include "riscv/instructions/vnsrl_wx.h"

#define VNARROW_ROWS(X) \
  X(vnsra_wi) \
  X(vnsra_wv) \
  X(vnsra_wx) \
  X(vnsrl_wi) \
  X(vnsrl_wv) \
  X(vnsrl_wx)

INSN_FAMILY(vnarrow, VNARROW_ROWS)
