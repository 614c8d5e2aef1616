// Vector moves and one-element slides with a floating-point scalar: the
// eight builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vfmv_f_s.h"
#include "riscv/instructions/vfmv_s_f.h"
#include "riscv/instructions/vfslide1down_vf.h"
#include "riscv/instructions/vfslide1up_vf.h"

#define VFMOVE_ROWS(X) \
  X(vfmv_f_s) \
  X(vfmv_s_f) \
  X(vfslide1down_vf) \
  X(vfslide1up_vf)

INSN_FAMILY(vfmove, VFMOVE_ROWS)
