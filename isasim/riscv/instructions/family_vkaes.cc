// Vector AES rounds and key expansion, and the GCM multiplications;
// the eight builds of every row of the family.  The element and group
// loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vaesdf_vs.h"
#include "riscv/instructions/vaesdf_vv.h"
#include "riscv/instructions/vaesdm_vs.h"
#include "riscv/instructions/vaesdm_vv.h"
#include "riscv/instructions/vaesef_vs.h"
#include "riscv/instructions/vaesef_vv.h"
#include "riscv/instructions/vaesem_vs.h"
#include "riscv/instructions/vaesem_vv.h"
#include "riscv/instructions/vaeskf1_vi.h"
#include "riscv/instructions/vaeskf2_vi.h"
#include "riscv/instructions/vaesz_vs.h"
#include "riscv/instructions/vghsh_vv.h"
#include "riscv/instructions/vgmul_vv.h"

#define VKAES_ROWS(X) \
  X(vaesdf_vs) \
  X(vaesdf_vv) \
  X(vaesdm_vs) \
  X(vaesdm_vv) \
  X(vaesef_vs) \
  X(vaesef_vv) \
  X(vaesem_vs) \
  X(vaesem_vv) \
  X(vaeskf1_vi) \
  X(vaeskf2_vi) \
  X(vaesz_vs) \
  X(vghsh_vv) \
  X(vgmul_vv)

INSN_FAMILY(vkaes, VKAES_ROWS)
