// Vector permutations: slides, one-element slides, register gathers and
// compress: the eight builds of every row of the family.  The loops live in
// each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vcompress_vm.h"
#include "riscv/instructions/vrgather_vi.h"
#include "riscv/instructions/vrgather_vv.h"
#include "riscv/instructions/vrgather_vx.h"
#include "riscv/instructions/vrgatherei16_vv.h"
#include "riscv/instructions/vslide1down_vx.h"
#include "riscv/instructions/vslide1up_vx.h"
#include "riscv/instructions/vslidedown_vi.h"
#include "riscv/instructions/vslidedown_vx.h"
#include "riscv/instructions/vslideup_vi.h"
#include "riscv/instructions/vslideup_vx.h"

#define VPERM_ROWS(X) \
  X(vcompress_vm) \
  X(vrgather_vi) \
  X(vrgather_vv) \
  X(vrgather_vx) \
  X(vrgatherei16_vv) \
  X(vslide1down_vx) \
  X(vslide1up_vx) \
  X(vslidedown_vi) \
  X(vslidedown_vx) \
  X(vslideup_vi) \
  X(vslideup_vx)

INSN_FAMILY(vperm, VPERM_ROWS)
