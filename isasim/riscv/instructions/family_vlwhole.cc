// Vector whole-register loads and stores: the eight builds of every row of the family.
// The element loops live in one worker per element width, shared by the
// eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vl1re16_v.h"
#include "riscv/instructions/vl1re32_v.h"
#include "riscv/instructions/vl1re64_v.h"
#include "riscv/instructions/vl1re8_v.h"
#include "riscv/instructions/vl2re16_v.h"
#include "riscv/instructions/vl2re32_v.h"
#include "riscv/instructions/vl2re64_v.h"
#include "riscv/instructions/vl2re8_v.h"
#include "riscv/instructions/vl4re16_v.h"
#include "riscv/instructions/vl4re32_v.h"
#include "riscv/instructions/vl4re64_v.h"
#include "riscv/instructions/vl4re8_v.h"
#include "riscv/instructions/vl8re16_v.h"
#include "riscv/instructions/vl8re32_v.h"
#include "riscv/instructions/vl8re64_v.h"
#include "riscv/instructions/vl8re8_v.h"
#include "riscv/instructions/vs1r_v.h"
#include "riscv/instructions/vs2r_v.h"
#include "riscv/instructions/vs4r_v.h"
#include "riscv/instructions/vs8r_v.h"

#define VLWHOLE_ROWS(X) \
  X(vl1re16_v) \
  X(vl1re32_v) \
  X(vl1re64_v) \
  X(vl1re8_v) \
  X(vl2re16_v) \
  X(vl2re32_v) \
  X(vl2re64_v) \
  X(vl2re8_v) \
  X(vl4re16_v) \
  X(vl4re32_v) \
  X(vl4re64_v) \
  X(vl4re8_v) \
  X(vl8re16_v) \
  X(vl8re32_v) \
  X(vl8re64_v) \
  X(vl8re8_v) \
  X(vs1r_v) \
  X(vs2r_v) \
  X(vs4r_v) \
  X(vs8r_v)

INSN_FAMILY(vlwhole, VLWHOLE_ROWS)
