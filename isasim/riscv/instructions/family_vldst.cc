// Vector unit-stride, segment, mask, strided and fault-only-first loads and
// stores: the eight builds of every row of the family.
// The element loops live in one worker per element width, shared by the
// eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vle16_v.h"
#include "riscv/instructions/vle32_v.h"
#include "riscv/instructions/vle64_v.h"
#include "riscv/instructions/vle8_v.h"
#include "riscv/instructions/vle8ff_v.h"
#include "riscv/instructions/vle16ff_v.h"
#include "riscv/instructions/vle32ff_v.h"
#include "riscv/instructions/vle64ff_v.h"
#include "riscv/instructions/vlm_v.h"
#include "riscv/instructions/vlse16_v.h"
#include "riscv/instructions/vlse32_v.h"
#include "riscv/instructions/vlse64_v.h"
#include "riscv/instructions/vlse8_v.h"
#include "riscv/instructions/vse16_v.h"
#include "riscv/instructions/vse32_v.h"
#include "riscv/instructions/vse64_v.h"
#include "riscv/instructions/vse8_v.h"
#include "riscv/instructions/vsm_v.h"
#include "riscv/instructions/vsse16_v.h"
#include "riscv/instructions/vsse32_v.h"
#include "riscv/instructions/vsse64_v.h"
#include "riscv/instructions/vsse8_v.h"

#define VLDST_ROWS(X) \
  X(vle16_v) \
  X(vle32_v) \
  X(vle64_v) \
  X(vle8_v) \
  X(vle8ff_v) \
  X(vle16ff_v) \
  X(vle32ff_v) \
  X(vle64ff_v) \
  X(vlm_v) \
  X(vlse16_v) \
  X(vlse32_v) \
  X(vlse64_v) \
  X(vlse8_v) \
  X(vse16_v) \
  X(vse32_v) \
  X(vse64_v) \
  X(vse8_v) \
  X(vsm_v) \
  X(vsse16_v) \
  X(vsse32_v) \
  X(vsse64_v) \
  X(vsse8_v)

INSN_FAMILY(vldst, VLDST_ROWS)
