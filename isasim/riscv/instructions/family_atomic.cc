// Atomic memory operations and load-reserved/store-conditional (A): the eight builds of every row
// of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/amoadd_d.h"
#include "riscv/instructions/amoadd_w.h"
#include "riscv/instructions/amoand_d.h"
#include "riscv/instructions/amoand_w.h"
#include "riscv/instructions/amomax_d.h"
#include "riscv/instructions/amomax_w.h"
#include "riscv/instructions/amomaxu_d.h"
#include "riscv/instructions/amomaxu_w.h"
#include "riscv/instructions/amomin_d.h"
#include "riscv/instructions/amomin_w.h"
#include "riscv/instructions/amominu_d.h"
#include "riscv/instructions/amominu_w.h"
#include "riscv/instructions/amoor_d.h"
#include "riscv/instructions/amoor_w.h"
#include "riscv/instructions/amoswap_d.h"
#include "riscv/instructions/amoswap_w.h"
#include "riscv/instructions/amoxor_d.h"
#include "riscv/instructions/amoxor_w.h"
#include "riscv/instructions/lr_d.h"
#include "riscv/instructions/lr_w.h"
#include "riscv/instructions/sc_d.h"
#include "riscv/instructions/sc_w.h"

#define ATOMIC_ROWS(X) \
  X(amoadd_d) \
  X(amoadd_w) \
  X(amoand_d) \
  X(amoand_w) \
  X(amomax_d) \
  X(amomaxu_d) \
  X(amomaxu_w) \
  X(amomax_w) \
  X(amomin_d) \
  X(amominu_d) \
  X(amominu_w) \
  X(amomin_w) \
  X(amoor_d) \
  X(amoor_w) \
  X(amoswap_d) \
  X(amoswap_w) \
  X(amoxor_d) \
  X(amoxor_w) \
  X(lr_d) \
  X(lr_w) \
  X(sc_d) \
  X(sc_w)

INSN_FAMILY(atomic, ATOMIC_ROWS)
