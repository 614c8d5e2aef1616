// Compare-and-swap (Zacas) and byte and halfword atomics (Zabha): the eight builds of every row of
// the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/amoadd_b.h"
#include "riscv/instructions/amoadd_h.h"
#include "riscv/instructions/amoand_b.h"
#include "riscv/instructions/amoand_h.h"
#include "riscv/instructions/amocas_b.h"
#include "riscv/instructions/amocas_d.h"
#include "riscv/instructions/amocas_h.h"
#include "riscv/instructions/amocas_q.h"
#include "riscv/instructions/amocas_w.h"
#include "riscv/instructions/amomax_b.h"
#include "riscv/instructions/amomax_h.h"
#include "riscv/instructions/amomaxu_b.h"
#include "riscv/instructions/amomaxu_h.h"
#include "riscv/instructions/amomin_b.h"
#include "riscv/instructions/amomin_h.h"
#include "riscv/instructions/amominu_b.h"
#include "riscv/instructions/amominu_h.h"
#include "riscv/instructions/amoor_b.h"
#include "riscv/instructions/amoor_h.h"
#include "riscv/instructions/amoswap_b.h"
#include "riscv/instructions/amoswap_h.h"
#include "riscv/instructions/amoxor_b.h"
#include "riscv/instructions/amoxor_h.h"

#define AMO_EXT_ROWS(X) \
  X(amoadd_b) \
  X(amoadd_h) \
  X(amoand_b) \
  X(amoand_h) \
  X(amocas_b) \
  X(amocas_d) \
  X(amocas_h) \
  X(amocas_q) \
  X(amocas_w) \
  X(amomax_b) \
  X(amomax_h) \
  X(amomaxu_b) \
  X(amomaxu_h) \
  X(amomin_b) \
  X(amomin_h) \
  X(amominu_b) \
  X(amominu_h) \
  X(amoor_b) \
  X(amoor_h) \
  X(amoswap_b) \
  X(amoswap_h) \
  X(amoxor_b) \
  X(amoxor_h)

INSN_FAMILY(amo_ext, AMO_EXT_ROWS)
