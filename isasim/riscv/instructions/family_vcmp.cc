// Vector integer compares into mask registers: the eight builds of every row of the family.  The
// element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vmseq_vi.h"
#include "riscv/instructions/vmseq_vv.h"
#include "riscv/instructions/vmseq_vx.h"
#include "riscv/instructions/vmsgt_vi.h"
#include "riscv/instructions/vmsgt_vx.h"
#include "riscv/instructions/vmsgtu_vi.h"
#include "riscv/instructions/vmsgtu_vx.h"
#include "riscv/instructions/vmsle_vi.h"
#include "riscv/instructions/vmsle_vv.h"
#include "riscv/instructions/vmsle_vx.h"
#include "riscv/instructions/vmsleu_vi.h"
#include "riscv/instructions/vmsleu_vv.h"
#include "riscv/instructions/vmsleu_vx.h"
#include "riscv/instructions/vmslt_vv.h"
#include "riscv/instructions/vmslt_vx.h"
#include "riscv/instructions/vmsltu_vv.h"
#include "riscv/instructions/vmsltu_vx.h"
#include "riscv/instructions/vmsne_vi.h"
#include "riscv/instructions/vmsne_vv.h"
#include "riscv/instructions/vmsne_vx.h"

#define VCMP_ROWS(X) \
  X(vmseq_vi) \
  X(vmseq_vv) \
  X(vmseq_vx) \
  X(vmsgt_vi) \
  X(vmsgt_vx) \
  X(vmsgtu_vi) \
  X(vmsgtu_vx) \
  X(vmsle_vi) \
  X(vmsle_vv) \
  X(vmsle_vx) \
  X(vmsleu_vi) \
  X(vmsleu_vv) \
  X(vmsleu_vx) \
  X(vmslt_vv) \
  X(vmslt_vx) \
  X(vmsltu_vv) \
  X(vmsltu_vx) \
  X(vmsne_vi) \
  X(vmsne_vv) \
  X(vmsne_vx)

INSN_FAMILY(vcmp, VCMP_ROWS)
