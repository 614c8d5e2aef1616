// Vector integer multiply, divide, multiply-add and minimum/maximum: the eight builds of every row
// of the family.  The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vdiv_vv.h"
#include "riscv/instructions/vdiv_vx.h"
#include "riscv/instructions/vdivu_vv.h"
#include "riscv/instructions/vdivu_vx.h"
#include "riscv/instructions/vmacc_vv.h"
#include "riscv/instructions/vmacc_vx.h"
#include "riscv/instructions/vmadd_vv.h"
#include "riscv/instructions/vmadd_vx.h"
#include "riscv/instructions/vmax_vv.h"
#include "riscv/instructions/vmax_vx.h"
#include "riscv/instructions/vmaxu_vv.h"
#include "riscv/instructions/vmaxu_vx.h"
#include "riscv/instructions/vmin_vv.h"
#include "riscv/instructions/vmin_vx.h"
#include "riscv/instructions/vminu_vv.h"
#include "riscv/instructions/vminu_vx.h"
#include "riscv/instructions/vmul_vv.h"
#include "riscv/instructions/vmul_vx.h"
#include "riscv/instructions/vmulh_vv.h"
#include "riscv/instructions/vmulh_vx.h"
#include "riscv/instructions/vmulhsu_vv.h"
#include "riscv/instructions/vmulhsu_vx.h"
#include "riscv/instructions/vmulhu_vv.h"
#include "riscv/instructions/vmulhu_vx.h"
#include "riscv/instructions/vnmsac_vv.h"
#include "riscv/instructions/vnmsac_vx.h"
#include "riscv/instructions/vnmsub_vv.h"
#include "riscv/instructions/vnmsub_vx.h"
#include "riscv/instructions/vrem_vv.h"
#include "riscv/instructions/vrem_vx.h"
#include "riscv/instructions/vremu_vv.h"
#include "riscv/instructions/vremu_vx.h"

#define VMUL_ROWS(X) \
  X(vdiv_vv) \
  X(vdiv_vx) \
  X(vdivu_vv) \
  X(vdivu_vx) \
  X(vmacc_vv) \
  X(vmacc_vx) \
  X(vmadd_vv) \
  X(vmadd_vx) \
  X(vmax_vv) \
  X(vmax_vx) \
  X(vmaxu_vv) \
  X(vmaxu_vx) \
  X(vmin_vv) \
  X(vmin_vx) \
  X(vminu_vv) \
  X(vminu_vx) \
  X(vmul_vv) \
  X(vmul_vx) \
  X(vmulh_vv) \
  X(vmulh_vx) \
  X(vmulhsu_vv) \
  X(vmulhsu_vx) \
  X(vmulhu_vv) \
  X(vmulhu_vx) \
  X(vnmsac_vv) \
  X(vnmsac_vx) \
  X(vnmsub_vv) \
  X(vnmsub_vx) \
  X(vrem_vv) \
  X(vrem_vx) \
  X(vremu_vv) \
  X(vremu_vx)

INSN_FAMILY(vmul, VMUL_ROWS)
