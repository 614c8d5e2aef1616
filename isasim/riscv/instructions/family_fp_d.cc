// Double precision (D, and Zdinx in the integer registers or RV32 register pairs): the eight builds
// of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/fadd_d.h"
#include "riscv/instructions/fclass_d.h"
#include "riscv/instructions/fcvt_d_l.h"
#include "riscv/instructions/fcvt_d_lu.h"
#include "riscv/instructions/fcvt_d_s.h"
#include "riscv/instructions/fcvt_d_w.h"
#include "riscv/instructions/fcvt_d_wu.h"
#include "riscv/instructions/fcvt_l_d.h"
#include "riscv/instructions/fcvt_lu_d.h"
#include "riscv/instructions/fcvt_s_d.h"
#include "riscv/instructions/fcvt_w_d.h"
#include "riscv/instructions/fcvt_wu_d.h"
#include "riscv/instructions/fdiv_d.h"
#include "riscv/instructions/feq_d.h"
#include "riscv/instructions/fld.h"
#include "riscv/instructions/fle_d.h"
#include "riscv/instructions/flt_d.h"
#include "riscv/instructions/fmadd_d.h"
#include "riscv/instructions/fmax_d.h"
#include "riscv/instructions/fmin_d.h"
#include "riscv/instructions/fmsub_d.h"
#include "riscv/instructions/fmul_d.h"
#include "riscv/instructions/fmv_d_x.h"
#include "riscv/instructions/fmv_x_d.h"
#include "riscv/instructions/fnmadd_d.h"
#include "riscv/instructions/fnmsub_d.h"
#include "riscv/instructions/fsd.h"
#include "riscv/instructions/fsgnj_d.h"
#include "riscv/instructions/fsgnjn_d.h"
#include "riscv/instructions/fsgnjx_d.h"
#include "riscv/instructions/fsqrt_d.h"
#include "riscv/instructions/fsub_d.h"

#define FP_D_ROWS(X) \
  X(fadd_d) \
  X(fclass_d) \
  X(fcvt_d_l) \
  X(fcvt_d_lu) \
  X(fcvt_d_s) \
  X(fcvt_d_w) \
  X(fcvt_d_wu) \
  X(fcvt_l_d) \
  X(fcvt_lu_d) \
  X(fcvt_s_d) \
  X(fcvt_w_d) \
  X(fcvt_wu_d) \
  X(fdiv_d) \
  X(feq_d) \
  X(fld) \
  X(fle_d) \
  X(flt_d) \
  X(fmadd_d) \
  X(fmax_d) \
  X(fmin_d) \
  X(fmsub_d) \
  X(fmul_d) \
  X(fmv_d_x) \
  X(fmv_x_d) \
  X(fnmadd_d) \
  X(fnmsub_d) \
  X(fsd) \
  X(fsgnj_d) \
  X(fsgnjn_d) \
  X(fsgnjx_d) \
  X(fsqrt_d) \
  X(fsub_d)

INSN_FAMILY(fp_d, FP_D_ROWS)
