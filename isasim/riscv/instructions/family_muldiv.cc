// Multiplication and division (M, and Zmmul for the multiplications): the eight builds of every row
// of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/div.h"
#include "riscv/instructions/divu.h"
#include "riscv/instructions/divuw.h"
#include "riscv/instructions/divw.h"
#include "riscv/instructions/mul.h"
#include "riscv/instructions/mulh.h"
#include "riscv/instructions/mulhsu.h"
#include "riscv/instructions/mulhu.h"
#include "riscv/instructions/mulw.h"
#include "riscv/instructions/rem.h"
#include "riscv/instructions/remu.h"
#include "riscv/instructions/remuw.h"
#include "riscv/instructions/remw.h"

#define MULDIV_ROWS(X) \
  X(div) \
  X(divu) \
  X(divuw) \
  X(divw) \
  X(mul) \
  X(mulh) \
  X(mulhsu) \
  X(mulhu) \
  X(mulw) \
  X(rem) \
  X(remu) \
  X(remuw) \
  X(remw)

INSN_FAMILY(muldiv, MULDIV_ROWS)
