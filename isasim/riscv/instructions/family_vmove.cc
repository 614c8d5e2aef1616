// Vector moves: whole-vector, scalar and whole-register moves and the sign
// extension: the eight builds of every row of the family.  The element loops
// live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vmv1r_v.h"
#include "riscv/instructions/vmv2r_v.h"
#include "riscv/instructions/vmv4r_v.h"
#include "riscv/instructions/vmv8r_v.h"
#include "riscv/instructions/vmv_s_x.h"
#include "riscv/instructions/vmv_v_i.h"
#include "riscv/instructions/vmv_v_v.h"
#include "riscv/instructions/vmv_v_x.h"
#include "riscv/instructions/vmv_x_s.h"
#include "riscv/instructions/vsext_vf2.h"
#include "riscv/instructions/vsext_vf4.h"
#include "riscv/instructions/vsext_vf8.h"

#define VMOVE_ROWS(X) \
  X(vmv1r_v) \
  X(vmv2r_v) \
  X(vmv4r_v) \
  X(vmv8r_v) \
  X(vmv_s_x) \
  X(vmv_v_i) \
  X(vmv_v_v) \
  X(vmv_v_x) \
  X(vmv_x_s) \
  X(vsext_vf2) \
  X(vsext_vf4) \
  X(vsext_vf8)

INSN_FAMILY(vmove, VMOVE_ROWS)
