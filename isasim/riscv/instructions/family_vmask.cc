// Vector mask-register instructions: mask logic, population count and
// find-first, the prefix masks, iota and the element index: the eight builds
// of every row of the family.  The loops live in each body's worker.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vcpop_m.h"
#include "riscv/instructions/vfirst_m.h"
#include "riscv/instructions/vid_v.h"
#include "riscv/instructions/viota_m.h"
#include "riscv/instructions/vmand_mm.h"
#include "riscv/instructions/vmandn_mm.h"
#include "riscv/instructions/vmnand_mm.h"
#include "riscv/instructions/vmnor_mm.h"
#include "riscv/instructions/vmor_mm.h"
#include "riscv/instructions/vmorn_mm.h"
#include "riscv/instructions/vmsbf_m.h"
#include "riscv/instructions/vmsif_m.h"
#include "riscv/instructions/vmsof_m.h"
#include "riscv/instructions/vmxnor_mm.h"
#include "riscv/instructions/vmxor_mm.h"

#define VMASK_ROWS(X) \
  X(vcpop_m) \
  X(vfirst_m) \
  X(vid_v) \
  X(viota_m) \
  X(vmand_mm) \
  X(vmandn_mm) \
  X(vmnand_mm) \
  X(vmnor_mm) \
  X(vmor_mm) \
  X(vmorn_mm) \
  X(vmsbf_m) \
  X(vmsif_m) \
  X(vmsof_m) \
  X(vmxnor_mm) \
  X(vmxor_mm)

INSN_FAMILY(vmask, VMASK_ROWS)
