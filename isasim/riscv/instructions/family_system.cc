// CSR access, environment calls and breakpoints, trap returns, wfi and the
// address-translation fences: the eight builds of every row of
// the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/csrrc.h"
#include "riscv/instructions/csrrci.h"
#include "riscv/instructions/csrrs.h"
#include "riscv/instructions/csrrsi.h"
#include "riscv/instructions/csrrw.h"
#include "riscv/instructions/csrrwi.h"
#include "riscv/instructions/dret.h"
#include "riscv/instructions/ebreak.h"
#include "riscv/instructions/ecall.h"
#include "riscv/instructions/hinval_gvma.h"
#include "riscv/instructions/hinval_vvma.h"
#include "riscv/instructions/mnret.h"
#include "riscv/instructions/mret.h"
#include "riscv/instructions/sfence_inval_ir.h"
#include "riscv/instructions/sfence_vma.h"
#include "riscv/instructions/sfence_w_inval.h"
#include "riscv/instructions/sinval_vma.h"
#include "riscv/instructions/sret.h"
#include "riscv/instructions/wfi.h"

#define SYSTEM_ROWS(X) \
  X(csrrc) \
  X(csrrci) \
  X(csrrs) \
  X(csrrsi) \
  X(csrrw) \
  X(csrrwi) \
  X(dret) \
  X(ebreak) \
  X(ecall) \
  X(mret) \
  X(sfence_vma) \
  X(sret) \
  X(wfi) \
  X(mnret) \
  X(sfence_w_inval) \
  X(sfence_inval_ir) \
  X(sinval_vma) \
  X(hinval_vvma) \
  X(hinval_gvma)

INSN_FAMILY(system, SYSTEM_ROWS)
