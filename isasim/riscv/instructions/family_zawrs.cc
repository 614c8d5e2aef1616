// Wait-on-reservation-set (Zawrs), load-acquire and store-release (Zalasr): the eight builds of
// every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/lb_aq.h"
#include "riscv/instructions/ld_aq.h"
#include "riscv/instructions/lh_aq.h"
#include "riscv/instructions/lw_aq.h"
#include "riscv/instructions/sb_rl.h"
#include "riscv/instructions/sd_rl.h"
#include "riscv/instructions/sh_rl.h"
#include "riscv/instructions/sw_rl.h"
#include "riscv/instructions/wrs_nto.h"
#include "riscv/instructions/wrs_sto.h"

#define ZAWRS_ROWS(X) \
  X(lb_aq) \
  X(ld_aq) \
  X(lh_aq) \
  X(lw_aq) \
  X(sb_rl) \
  X(sd_rl) \
  X(sh_rl) \
  X(sw_rl) \
  X(wrs_nto) \
  X(wrs_sto)

INSN_FAMILY(zawrs, ZAWRS_ROWS)
