// Vector widening integer arithmetic: add, subtract, multiply and
// multiply-add into 2*SEW-bit elements: the eight builds of every row of the
// family.  The element loops live in each body's worker, shared by the eight
// builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vwadd_vv.h"
#include "riscv/instructions/vwadd_vx.h"
#include "riscv/instructions/vwadd_wv.h"
#include "riscv/instructions/vwadd_wx.h"
#include "riscv/instructions/vwaddu_vv.h"
#include "riscv/instructions/vwaddu_vx.h"
#include "riscv/instructions/vwaddu_wv.h"
#include "riscv/instructions/vwaddu_wx.h"
#include "riscv/instructions/vwmacc_vv.h"
#include "riscv/instructions/vwmacc_vx.h"
#include "riscv/instructions/vwmaccsu_vv.h"
#include "riscv/instructions/vwmaccsu_vx.h"
#include "riscv/instructions/vwmaccu_vv.h"
#include "riscv/instructions/vwmaccu_vx.h"
#include "riscv/instructions/vwmaccus_vx.h"
#include "riscv/instructions/vwmul_vv.h"
#include "riscv/instructions/vwmul_vx.h"
#include "riscv/instructions/vwmulsu_vv.h"
#include "riscv/instructions/vwmulsu_vx.h"
#include "riscv/instructions/vwmulu_vv.h"
#include "riscv/instructions/vwmulu_vx.h"
#include "riscv/instructions/vwsub_vv.h"
#include "riscv/instructions/vwsub_vx.h"
#include "riscv/instructions/vwsub_wv.h"
#include "riscv/instructions/vwsub_wx.h"
#include "riscv/instructions/vwsubu_vv.h"
#include "riscv/instructions/vwsubu_vx.h"
#include "riscv/instructions/vwsubu_wv.h"
#include "riscv/instructions/vwsubu_wx.h"

#define VWIDEN_ROWS(X) \
  X(vwadd_vv) \
  X(vwadd_vx) \
  X(vwadd_wv) \
  X(vwadd_wx) \
  X(vwaddu_vv) \
  X(vwaddu_vx) \
  X(vwaddu_wv) \
  X(vwaddu_wx) \
  X(vwmacc_vv) \
  X(vwmacc_vx) \
  X(vwmaccsu_vv) \
  X(vwmaccsu_vx) \
  X(vwmaccu_vv) \
  X(vwmaccu_vx) \
  X(vwmaccus_vx) \
  X(vwmul_vv) \
  X(vwmul_vx) \
  X(vwmulsu_vv) \
  X(vwmulsu_vx) \
  X(vwmulu_vv) \
  X(vwmulu_vx) \
  X(vwsub_vv) \
  X(vwsub_vx) \
  X(vwsub_wv) \
  X(vwsub_wx) \
  X(vwsubu_vv) \
  X(vwsubu_vx) \
  X(vwsubu_wv) \
  X(vwsubu_wx)

INSN_FAMILY(vwiden, VWIDEN_ROWS)
