// Scalar bfloat16 conversions (Zfbfmin): the eight builds of every row of the
// family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/fcvt_bf16_s.h"
#include "riscv/instructions/fcvt_s_bf16.h"

#define BF16_ROWS(X) \
  X(fcvt_bf16_s) \
  X(fcvt_s_bf16)

INSN_FAMILY(bf16, BF16_ROWS)
