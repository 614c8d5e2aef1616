// Single precision (F, and Zfinx in the integer registers): the eight builds of every row of the
// family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/fadd_s.h"
#include "riscv/instructions/fclass_s.h"
#include "riscv/instructions/fcvt_l_s.h"
#include "riscv/instructions/fcvt_lu_s.h"
#include "riscv/instructions/fcvt_s_l.h"
#include "riscv/instructions/fcvt_s_lu.h"
#include "riscv/instructions/fcvt_s_w.h"
#include "riscv/instructions/fcvt_s_wu.h"
#include "riscv/instructions/fcvt_w_s.h"
#include "riscv/instructions/fcvt_wu_s.h"
#include "riscv/instructions/fdiv_s.h"
#include "riscv/instructions/feq_s.h"
#include "riscv/instructions/fle_s.h"
#include "riscv/instructions/flt_s.h"
#include "riscv/instructions/flw.h"
#include "riscv/instructions/fmadd_s.h"
#include "riscv/instructions/fmax_s.h"
#include "riscv/instructions/fmin_s.h"
#include "riscv/instructions/fmsub_s.h"
#include "riscv/instructions/fmul_s.h"
#include "riscv/instructions/fmv_w_x.h"
#include "riscv/instructions/fmv_x_w.h"
#include "riscv/instructions/fnmadd_s.h"
#include "riscv/instructions/fnmsub_s.h"
#include "riscv/instructions/fsgnj_s.h"
#include "riscv/instructions/fsgnjn_s.h"
#include "riscv/instructions/fsgnjx_s.h"
#include "riscv/instructions/fsqrt_s.h"
#include "riscv/instructions/fsub_s.h"
#include "riscv/instructions/fsw.h"

// There is one entry per instruction, in the same alphabetical order as the thirty includes above,
// so a missing pairing is easy to spot; the list does nothing until INSN_FAMILY expands it, and
// every line but the last must keep its trailing backslash.
#define FP_S_ROWS(X) \
  X(fadd_s) \
  X(fclass_s) \
  X(fcvt_l_s) \
  X(fcvt_lu_s) \
  X(fcvt_s_l) \
  X(fcvt_s_lu) \
  X(fcvt_s_w) \
  X(fcvt_s_wu) \
  X(fcvt_w_s) \
  X(fcvt_wu_s) \
  X(fdiv_s) \
  X(feq_s) \
  X(fle_s) \
  X(flt_s) \
  X(flw) \
  X(fmadd_s) \
  X(fmax_s) \
  X(fmin_s) \
  X(fmsub_s) \
  X(fmul_s) \
  X(fmv_w_x) \
  X(fmv_x_w) \
  X(fnmadd_s) \
  X(fnmsub_s) \
  X(fsgnj_s) \
  X(fsgnjn_s) \
  X(fsgnjx_s) \
  X(fsqrt_s) \
  X(fsub_s) \
  X(fsw)

// The list macro is passed unexpanded, so INSN_FAMILY supplies the per-row expansion itself; files
// whose rows live in a separate rows header call INSN_FAMILY_ROWS with INSN_FAMILY_ROW instead,
// and a row added here also needs its header included above.
INSN_FAMILY(fp_s, FP_S_ROWS)
