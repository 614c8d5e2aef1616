// Control-flow integrity (Zicfilp, Zicfiss) and may-be-operations (Zimop, Zcmop): the eight builds
// of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/c_mop_N.h"
#include "riscv/instructions/c_sspopchk_x5.h"
#include "riscv/instructions/c_sspush_x1.h"
#include "riscv/instructions/lpad.h"
#include "riscv/instructions/mop_r_N.h"
#include "riscv/instructions/mop_rr_N.h"
#include "riscv/instructions/ssamoswap_d.h"
#include "riscv/instructions/ssamoswap_w.h"
#include "riscv/instructions/sspopchk_x1.h"
#include "riscv/instructions/sspopchk_x5.h"
#include "riscv/instructions/sspush_x1.h"
#include "riscv/instructions/sspush_x5.h"
#include "riscv/instructions/ssrdp.h"

#define CFI_ROWS(X) \
  X(c_mop_N) \
  X(c_sspopchk_x5) \
  X(c_sspush_x1) \
  X(lpad) \
  X(mop_r_N) \
  X(mop_rr_N) \
  X(ssamoswap_d) \
  X(ssamoswap_w) \
  X(sspopchk_x1) \
  X(sspopchk_x5) \
  X(sspush_x1) \
  X(sspush_x5) \
  X(ssrdp)

INSN_FAMILY(cfi, CFI_ROWS)
