// Vector fixed point: averaging and saturating add and subtract, fractional
// multiply, scaling shifts and narrowing clips: the eight builds of every row
// of the family.  The element loops live in each body's worker, shared by the
// eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vaadd_vv.h"
#include "riscv/instructions/vaadd_vx.h"
#include "riscv/instructions/vaaddu_vv.h"
#include "riscv/instructions/vaaddu_vx.h"
#include "riscv/instructions/vasub_vv.h"
#include "riscv/instructions/vasub_vx.h"
#include "riscv/instructions/vasubu_vv.h"
#include "riscv/instructions/vasubu_vx.h"
#include "riscv/instructions/vnclip_wi.h"
#include "riscv/instructions/vnclip_wv.h"
#include "riscv/instructions/vnclip_wx.h"
#include "riscv/instructions/vnclipu_wi.h"
#include "riscv/instructions/vnclipu_wv.h"
#include "riscv/instructions/vnclipu_wx.h"
#include "riscv/instructions/vsadd_vi.h"
#include "riscv/instructions/vsadd_vv.h"
#include "riscv/instructions/vsadd_vx.h"
#include "riscv/instructions/vsaddu_vi.h"
#include "riscv/instructions/vsaddu_vv.h"
#include "riscv/instructions/vsaddu_vx.h"
#include "riscv/instructions/vsmul_vv.h"
#include "riscv/instructions/vsmul_vx.h"
#include "riscv/instructions/vssra_vi.h"
#include "riscv/instructions/vssra_vv.h"
#include "riscv/instructions/vssra_vx.h"
#include "riscv/instructions/vssrl_vi.h"
#include "riscv/instructions/vssrl_vv.h"
#include "riscv/instructions/vssrl_vx.h"
#include "riscv/instructions/vssub_vv.h"
#include "riscv/instructions/vssub_vx.h"
#include "riscv/instructions/vssubu_vv.h"
#include "riscv/instructions/vssubu_vx.h"

#define VFIXED_ROWS(X) \
  X(vaadd_vv) \
  X(vaadd_vx) \
  X(vaaddu_vv) \
  X(vaaddu_vx) \
  X(vasub_vv) \
  X(vasub_vx) \
  X(vasubu_vv) \
  X(vasubu_vx) \
  X(vnclip_wi) \
  X(vnclip_wv) \
  X(vnclip_wx) \
  X(vnclipu_wi) \
  X(vnclipu_wv) \
  X(vnclipu_wx) \
  X(vsadd_vi) \
  X(vsadd_vv) \
  X(vsadd_vx) \
  X(vsaddu_vi) \
  X(vsaddu_vv) \
  X(vsaddu_vx) \
  X(vsmul_vv) \
  X(vsmul_vx) \
  X(vssra_vi) \
  X(vssra_vv) \
  X(vssra_vx) \
  X(vssrl_vi) \
  X(vssrl_vv) \
  X(vssrl_vx) \
  X(vssub_vv) \
  X(vssub_vx) \
  X(vssubu_vv) \
  X(vssubu_vx)

INSN_FAMILY(vfixed, VFIXED_ROWS)
