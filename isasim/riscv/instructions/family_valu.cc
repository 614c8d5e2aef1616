// Vector single-width integer add, subtract, logic, shifts and zero extension: the eight builds of
// every row of the family.  The element loops live in each body's worker, shared by the eight
// builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vadd_vi.h"
#include "riscv/instructions/vadd_vv.h"
#include "riscv/instructions/vadd_vx.h"
#include "riscv/instructions/vand_vi.h"
#include "riscv/instructions/vand_vv.h"
#include "riscv/instructions/vand_vx.h"
#include "riscv/instructions/vor_vi.h"
#include "riscv/instructions/vor_vv.h"
#include "riscv/instructions/vor_vx.h"
#include "riscv/instructions/vrsub_vi.h"
#include "riscv/instructions/vrsub_vx.h"
#include "riscv/instructions/vsll_vi.h"
#include "riscv/instructions/vsll_vv.h"
#include "riscv/instructions/vsll_vx.h"
#include "riscv/instructions/vsra_vi.h"
#include "riscv/instructions/vsra_vv.h"
#include "riscv/instructions/vsra_vx.h"
#include "riscv/instructions/vsrl_vi.h"
#include "riscv/instructions/vsrl_vv.h"
#include "riscv/instructions/vsrl_vx.h"
#include "riscv/instructions/vsub_vv.h"
#include "riscv/instructions/vsub_vx.h"
#include "riscv/instructions/vxor_vi.h"
#include "riscv/instructions/vxor_vv.h"
#include "riscv/instructions/vxor_vx.h"
#include "riscv/instructions/vzext_vf2.h"
#include "riscv/instructions/vzext_vf4.h"
#include "riscv/instructions/vzext_vf8.h"

// The twenty-eight entries follow include order, and the operand forms differ by operation: vrsub
// lists only vx and vi, vsub only vv and vx, and vzext takes its vf2, vf4 and vf8 factors as
// separate rows, so each form must be listed by hand.
#define VALU_ROWS(X) \
  X(vadd_vi) \
  X(vadd_vv) \
  X(vadd_vx) \
  X(vand_vi) \
  X(vand_vv) \
  X(vand_vx) \
  X(vor_vi) \
  X(vor_vv) \
  X(vor_vx) \
  X(vrsub_vi) \
  X(vrsub_vx) \
  X(vsll_vi) \
  X(vsll_vv) \
  X(vsll_vx) \
  X(vsra_vi) \
  X(vsra_vv) \
  X(vsra_vx) \
  X(vsrl_vi) \
  X(vsrl_vv) \
  X(vsrl_vx) \
  X(vsub_vv) \
  X(vsub_vx) \
  X(vxor_vi) \
  X(vxor_vv) \
  X(vxor_vx) \
  X(vzext_vf2) \
  X(vzext_vf4) \
  X(vzext_vf8)

// This expands the rows above under the family name valu; each file passes its own name here, as
// fp_s, vcfg, vcmp and vfarith do, and an instruction whose row is removed gets no builds from
// this file even though its header stays included.
INSN_FAMILY(valu, VALU_ROWS)
