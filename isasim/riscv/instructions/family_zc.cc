// Code-size extras (Zcb), push/pop and moves (Zcmp) and the table jump (Zcmt): the eight builds of
// every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/c_lbu.h"
#include "riscv/instructions/c_lh.h"
#include "riscv/instructions/c_lhu.h"
#include "riscv/instructions/c_mul.h"
#include "riscv/instructions/c_not.h"
#include "riscv/instructions/c_sb.h"
#include "riscv/instructions/c_sext_b.h"
#include "riscv/instructions/c_sext_h.h"
#include "riscv/instructions/c_sh.h"
#include "riscv/instructions/c_zext_b.h"
#include "riscv/instructions/c_zext_h.h"
#include "riscv/instructions/c_zext_w.h"
#include "riscv/instructions/cm_jalt.h"
#include "riscv/instructions/cm_mva01s.h"
#include "riscv/instructions/cm_mvsa01.h"
#include "riscv/instructions/cm_pop.h"
#include "riscv/instructions/cm_popret.h"
#include "riscv/instructions/cm_popretz.h"
#include "riscv/instructions/cm_push.h"

#define ZC_ROWS(X) \
  X(c_lbu) \
  X(c_lh) \
  X(c_lhu) \
  X(c_mul) \
  X(c_not) \
  X(c_sb) \
  X(c_sext_b) \
  X(c_sext_h) \
  X(c_sh) \
  X(c_zext_b) \
  X(c_zext_h) \
  X(c_zext_w) \
  X(cm_jalt) \
  X(cm_mva01s) \
  X(cm_mvsa01) \
  X(cm_pop) \
  X(cm_popret) \
  X(cm_popretz) \
  X(cm_push)

INSN_FAMILY(zc, ZC_ROWS)
