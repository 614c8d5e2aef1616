// Hypervisor virtual-machine loads and stores and the hypervisor fences (H): the eight builds of
// every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/hfence_gvma.h"
#include "riscv/instructions/hfence_vvma.h"
#include "riscv/instructions/hlv_b.h"
#include "riscv/instructions/hlv_bu.h"
#include "riscv/instructions/hlv_d.h"
#include "riscv/instructions/hlv_h.h"
#include "riscv/instructions/hlv_hu.h"
#include "riscv/instructions/hlv_w.h"
#include "riscv/instructions/hlv_wu.h"
#include "riscv/instructions/hlvx_hu.h"
#include "riscv/instructions/hlvx_wu.h"
#include "riscv/instructions/hsv_b.h"
#include "riscv/instructions/hsv_d.h"
#include "riscv/instructions/hsv_h.h"
#include "riscv/instructions/hsv_w.h"

#define HYPER_ROWS(X) \
  X(hfence_gvma) \
  X(hfence_vvma) \
  X(hlv_b) \
  X(hlv_bu) \
  X(hlv_d) \
  X(hlv_h) \
  X(hlv_hu) \
  X(hlv_w) \
  X(hlv_wu) \
  X(hlvx_hu) \
  X(hlvx_wu) \
  X(hsv_b) \
  X(hsv_d) \
  X(hsv_h) \
  X(hsv_w)

INSN_FAMILY(hyper, HYPER_ROWS)
