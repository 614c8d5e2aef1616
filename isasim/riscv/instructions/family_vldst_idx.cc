// Vector indexed (segment) loads and stores, ordered and unordered: the
// eight builds of every row of the family.  The element loops live in one
// worker per index width, shared by the eight builds and by the ordered and
// unordered forms.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vloxei16_v.h"
#include "riscv/instructions/vloxei32_v.h"
#include "riscv/instructions/vloxei64_v.h"
#include "riscv/instructions/vloxei8_v.h"
#include "riscv/instructions/vluxei16_v.h"
#include "riscv/instructions/vluxei32_v.h"
#include "riscv/instructions/vluxei64_v.h"
#include "riscv/instructions/vluxei8_v.h"
#include "riscv/instructions/vsoxei16_v.h"
#include "riscv/instructions/vsoxei32_v.h"
#include "riscv/instructions/vsoxei64_v.h"
#include "riscv/instructions/vsoxei8_v.h"
#include "riscv/instructions/vsuxei16_v.h"
#include "riscv/instructions/vsuxei32_v.h"
#include "riscv/instructions/vsuxei64_v.h"
#include "riscv/instructions/vsuxei8_v.h"

#define VLDST_IDX_ROWS(X) \
  X(vloxei16_v) \
  X(vloxei32_v) \
  X(vloxei64_v) \
  X(vloxei8_v) \
  X(vluxei16_v) \
  X(vluxei32_v) \
  X(vluxei64_v) \
  X(vluxei8_v) \
  X(vsoxei16_v) \
  X(vsoxei32_v) \
  X(vsoxei64_v) \
  X(vsoxei8_v) \
  X(vsuxei16_v) \
  X(vsuxei32_v) \
  X(vsuxei64_v) \
  X(vsuxei8_v)

INSN_FAMILY(vldst_idx, VLDST_IDX_ROWS)
