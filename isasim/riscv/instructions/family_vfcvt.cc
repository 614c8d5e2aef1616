// Vector floating-point conversions: single-width, widening and narrowing.
// The element loops live in each body's worker, shared by the eight builds.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/vfcvt_f_x_v.h"
#include "riscv/instructions/vfcvt_f_xu_v.h"
#include "riscv/instructions/vfcvt_rtz_x_f_v.h"
#include "riscv/instructions/vfcvt_rtz_xu_f_v.h"
#include "riscv/instructions/vfcvt_x_f_v.h"
#include "riscv/instructions/vfcvt_xu_f_v.h"
#include "riscv/instructions/vfncvt_f_f_w.h"
#include "riscv/instructions/vfncvt_f_x_w.h"
#include "riscv/instructions/vfncvt_f_xu_w.h"
#include "riscv/instructions/vfncvt_rod_f_f_w.h"
#include "riscv/instructions/vfncvt_rtz_x_f_w.h"
#include "riscv/instructions/vfncvt_rtz_xu_f_w.h"
#include "riscv/instructions/vfncvt_x_f_w.h"
#include "riscv/instructions/vfncvt_xu_f_w.h"
#include "riscv/instructions/vfwcvt_f_f_v.h"
#include "riscv/instructions/vfwcvt_f_x_v.h"
#include "riscv/instructions/vfwcvt_f_xu_v.h"
#include "riscv/instructions/vfwcvt_rtz_x_f_v.h"
#include "riscv/instructions/vfwcvt_rtz_xu_f_v.h"
#include "riscv/instructions/vfwcvt_x_f_v.h"
#include "riscv/instructions/vfwcvt_xu_f_v.h"

#define VFCVT_ROWS(X) \
  X(vfcvt_f_x_v) \
  X(vfcvt_f_xu_v) \
  X(vfcvt_rtz_x_f_v) \
  X(vfcvt_rtz_xu_f_v) \
  X(vfcvt_x_f_v) \
  X(vfcvt_xu_f_v) \
  X(vfncvt_f_f_w) \
  X(vfncvt_f_x_w) \
  X(vfncvt_f_xu_w) \
  X(vfncvt_rod_f_f_w) \
  X(vfncvt_rtz_x_f_w) \
  X(vfncvt_rtz_xu_f_w) \
  X(vfncvt_x_f_w) \
  X(vfncvt_xu_f_w) \
  X(vfwcvt_f_f_v) \
  X(vfwcvt_f_x_v) \
  X(vfwcvt_f_xu_v) \
  X(vfwcvt_rtz_x_f_v) \
  X(vfwcvt_rtz_xu_f_v) \
  X(vfwcvt_x_f_v) \
  X(vfwcvt_xu_f_v)

INSN_FAMILY(vfcvt, VFCVT_ROWS)
