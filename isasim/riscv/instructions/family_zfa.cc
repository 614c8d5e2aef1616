// Additional floating-point instructions (Zfa) in every precision: the eight builds of every row of
// the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/fcvtmod_w_d.h"
#include "riscv/instructions/fleq_d.h"
#include "riscv/instructions/fleq_h.h"
#include "riscv/instructions/fleq_q.h"
#include "riscv/instructions/fleq_s.h"
#include "riscv/instructions/fli_d.h"
#include "riscv/instructions/fli_h.h"
#include "riscv/instructions/fli_q.h"
#include "riscv/instructions/fli_s.h"
#include "riscv/instructions/fltq_d.h"
#include "riscv/instructions/fltq_h.h"
#include "riscv/instructions/fltq_q.h"
#include "riscv/instructions/fltq_s.h"
#include "riscv/instructions/fmaxm_d.h"
#include "riscv/instructions/fmaxm_h.h"
#include "riscv/instructions/fmaxm_q.h"
#include "riscv/instructions/fmaxm_s.h"
#include "riscv/instructions/fminm_d.h"
#include "riscv/instructions/fminm_h.h"
#include "riscv/instructions/fminm_q.h"
#include "riscv/instructions/fminm_s.h"
#include "riscv/instructions/fmvh_x_d.h"
#include "riscv/instructions/fmvh_x_q.h"
#include "riscv/instructions/fmvp_d_x.h"
#include "riscv/instructions/fmvp_q_x.h"
#include "riscv/instructions/fround_d.h"
#include "riscv/instructions/fround_h.h"
#include "riscv/instructions/fround_q.h"
#include "riscv/instructions/fround_s.h"
#include "riscv/instructions/froundnx_d.h"
#include "riscv/instructions/froundnx_h.h"
#include "riscv/instructions/froundnx_q.h"
#include "riscv/instructions/froundnx_s.h"

#define ZFA_ROWS(X) \
  X(fcvtmod_w_d) \
  X(fleq_d) \
  X(fleq_h) \
  X(fleq_q) \
  X(fleq_s) \
  X(fli_d) \
  X(fli_h) \
  X(fli_q) \
  X(fli_s) \
  X(fltq_d) \
  X(fltq_h) \
  X(fltq_q) \
  X(fltq_s) \
  X(fmaxm_d) \
  X(fmaxm_h) \
  X(fmaxm_q) \
  X(fmaxm_s) \
  X(fminm_d) \
  X(fminm_h) \
  X(fminm_q) \
  X(fminm_s) \
  X(fmvh_x_d) \
  X(fmvh_x_q) \
  X(fmvp_d_x) \
  X(fmvp_q_x) \
  X(fround_d) \
  X(fround_h) \
  X(fround_q) \
  X(fround_s) \
  X(froundnx_d) \
  X(froundnx_h) \
  X(froundnx_q) \
  X(froundnx_s)

INSN_FAMILY(zfa, ZFA_ROWS)
