// Scalar floating-point handlers of F, D, Zfh and Zfa.
//
// Arithmetic lives in the floating-point engine: a handler packs an
// operation code and a width into a command word, passes its operand cells
// through the host call and then boxes (or extends) the raw result for its
// destination.  Sign injection of S and D, the moves and the class
// instructions are done here.
#include "fpu.h"
#include "rtl.h"

/* ---- boxing ------------------------------------------------------------- */

static inline void rtl_fbox(Decode *, rtlreg_t *cell) { *cell |= FBOX_MASK; }
static inline void rtl_hfbox(Decode *, rtlreg_t *cell) { *cell |= HFBOX_MASK; }

// The binary32 value of a cell; a cell that is not NaN-boxed reads as the
// canonical NaN.
static inline uint32_t rtl_funbox(const rtlreg_t *cell) {
  return (*cell & FBOX_MASK) == FBOX_MASK ? (uint32_t)*cell : 0x7FC00000u;
}

// Writes a result of engine width `w` into fpr cell `fdest`, boxed for the
// format, and marks the unit dirty.
static inline void rtl_fsr(rtlreg_t *fdest, const rtlreg_t *src, uint32_t w) {
  rtlreg_t v = *src;
  if (w == FPCALL_W32)
    v |= FBOX_MASK;
  else if (w == FPCALL_W16)
    v |= HFBOX_MASK;
  *fdest = v;
  fp_set_dirty();
}

namespace {

inline void fpcall(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2,
                   uint32_t op, uint32_t w) {
  rtl_hostcall(s, HOSTCALL_FP, dest, src1, src2, FPCALL_CMD(op, w));
}

// Result kinds of the generic handlers.
enum Result {
  kFloat,  // boxed for the result width
  kInt,    // integer register, as returned
  kInt32,  // integer register, the 32-bit result sign-extended
};

// The generic handler: engine call, then the result written for its kind.
// `rw` is the width of a floating-point result (it differs from the command
// width for the conversions between formats).
template <uint32_t op, uint32_t w, Result kind, uint32_t rw, bool unary>
void generic(Decode *s) {
  rtlreg_t r = 0;
  fpcall(s, &r, s->src1.preg, unary ? &rzero : s->src2.preg, op, w);
  switch (kind) {
    case kFloat: rtl_fsr(s->dest.preg, &r, rw); return;
    case kInt: *s->dest.preg = r; break;
    case kInt32: *s->dest.preg = sext32(r); break;
  }
  fp_set_dirty();
}

constexpr uint32_t W16 = FPCALL_W16, W32 = FPCALL_W32, W64 = FPCALL_W64;

// Sign bit of each width.
constexpr word_t sign_of(uint32_t w) {
  return w == W16 ? 0x8000ull : w == W32 ? 0x80000000ull : 0x8000000000000000ull;
}

// Fused multiply-add: rs3 (bits 31..27) is copied into the accumulator,
// negated where the form asks (a sign flip of the raw cell, so a cell that
// is not NaN-boxed stays not boxed), and the engine computes
// src1 * src2 + acc with one rounding.
template <uint32_t w, bool neg_prod, bool neg_acc>
void fused(Decode *s) {
  const uint32_t rs3 = get_instr(s) >> 27;
  rtlreg_t acc = *fpr_cell(rs3);
  if (neg_acc) acc ^= sign_of(w);
  rtlreg_t factor = *s->src1.preg;
  if (neg_prod) factor ^= sign_of(w);
  fpcall(s, &acc, &factor, s->src2.preg, FPCALL_MADD, w);
  rtl_fsr(s->dest.preg, &acc, w);
}

enum Sgnj { kSgnj, kSgnjn, kSgnjx };

template <Sgnj k>
inline word_t inject(word_t a, word_t b, word_t sign) {
  word_t from = k == kSgnj ? b : k == kSgnjn ? ~b : (a ^ b);
  return (a & ~sign) | (from & sign);
}

template <Sgnj k>
void sgnj_s(Decode *s) {
  const word_t a = rtl_funbox(s->src1.preg), b = rtl_funbox(s->src2.preg);
  rtlreg_t r = inject<k>(a, b, 0x80000000ull) & 0xFFFFFFFFull;
  rtl_fbox(s, &r);
  *s->dest.preg = r;
  fp_set_dirty();
}

template <Sgnj k>
void sgnj_d(Decode *s) {
  const word_t a = *s->src1.preg, b = *s->src2.preg;
  *s->dest.preg = inject<k>(a, b, sign_of(W64));
  fp_set_dirty();
}

}  // namespace

/* ---- engine handlers ---------------------------------------------------- */

// (handler, operation, command width, result kind, result width, one operand)
// clang-format off
#define FP_ENGINE_HANDLERS(f)                                            \
  f(fadds, FPCALL_ADD, W32, kFloat, W32, false)                          \
  f(faddd, FPCALL_ADD, W64, kFloat, W64, false)                          \
  f(faddh, FPCALL_ADD, W16, kFloat, W16, false)                          \
  f(fsubs, FPCALL_SUB, W32, kFloat, W32, false)                          \
  f(fsubd, FPCALL_SUB, W64, kFloat, W64, false)                          \
  f(fsubh, FPCALL_SUB, W16, kFloat, W16, false)                          \
  f(fmuls, FPCALL_MUL, W32, kFloat, W32, false)                          \
  f(fmuld, FPCALL_MUL, W64, kFloat, W64, false)                          \
  f(fmulh, FPCALL_MUL, W16, kFloat, W16, false)                          \
  f(fdivs, FPCALL_DIV, W32, kFloat, W32, false)                          \
  f(fdivd, FPCALL_DIV, W64, kFloat, W64, false)                          \
  f(fdivh, FPCALL_DIV, W16, kFloat, W16, false)                          \
  f(fsqrts, FPCALL_SQRT, W32, kFloat, W32, true)                         \
  f(fsqrtd, FPCALL_SQRT, W64, kFloat, W64, true)                         \
  f(fsqrth, FPCALL_SQRT, W16, kFloat, W16, true)                         \
  f(fmins, FPCALL_MIN, W32, kFloat, W32, false)                          \
  f(fmind, FPCALL_MIN, W64, kFloat, W64, false)                          \
  f(fminh, FPCALL_MIN, W16, kFloat, W16, false)                          \
  f(fmaxs, FPCALL_MAX, W32, kFloat, W32, false)                          \
  f(fmaxd, FPCALL_MAX, W64, kFloat, W64, false)                          \
  f(fmaxh, FPCALL_MAX, W16, kFloat, W16, false)                          \
  f(fles, FPCALL_LE, W32, kInt, W32, false)                              \
  f(fled, FPCALL_LE, W64, kInt, W64, false)                              \
  f(fleh, FPCALL_LE, W16, kInt, W16, false)                              \
  f(flts, FPCALL_LT, W32, kInt, W32, false)                              \
  f(fltd, FPCALL_LT, W64, kInt, W64, false)                              \
  f(flth, FPCALL_LT, W16, kInt, W16, false)                              \
  f(feqs, FPCALL_EQ, W32, kInt, W32, false)                              \
  f(feqd, FPCALL_EQ, W64, kInt, W64, false)                              \
  f(feqh, FPCALL_EQ, W16, kInt, W16, false)                              \
  f(fcvt_s_w, FPCALL_I32ToF, W32, kFloat, W32, true)                     \
  f(fcvt_s_wu, FPCALL_U32ToF, W32, kFloat, W32, true)                    \
  f(fcvt_s_l, FPCALL_I64ToF, W32, kFloat, W32, true)                     \
  f(fcvt_s_lu, FPCALL_U64ToF, W32, kFloat, W32, true)                    \
  f(fcvt_d_w, FPCALL_I32ToF, W64, kFloat, W64, true)                     \
  f(fcvt_d_wu, FPCALL_U32ToF, W64, kFloat, W64, true)                    \
  f(fcvt_d_l, FPCALL_I64ToF, W64, kFloat, W64, true)                     \
  f(fcvt_d_lu, FPCALL_U64ToF, W64, kFloat, W64, true)                    \
  f(fcvt_h_w, FPCALL_I32ToF, W16, kFloat, W16, true)                     \
  f(fcvt_h_wu, FPCALL_U32ToF, W16, kFloat, W16, true)                    \
  f(fcvt_h_l, FPCALL_I64ToF, W16, kFloat, W16, true)                     \
  f(fcvt_h_lu, FPCALL_U64ToF, W16, kFloat, W16, true)                    \
  f(fcvt_w_s, FPCALL_FToI32, W32, kInt32, W32, true)                     \
  f(fcvt_wu_s, FPCALL_FToU32, W32, kInt32, W32, true)                    \
  f(fcvt_w_d, FPCALL_FToI32, W64, kInt32, W64, true)                     \
  f(fcvt_wu_d, FPCALL_FToU32, W64, kInt32, W64, true)                    \
  f(fcvt_w_h, FPCALL_FToI32, W16, kInt32, W16, true)                     \
  f(fcvt_wu_h, FPCALL_FToU32, W16, kInt32, W16, true)                    \
  f(fcvt_l_s, FPCALL_FToI64, W32, kInt, W32, true)                       \
  f(fcvt_lu_s, FPCALL_FToU64, W32, kInt, W32, true)                      \
  f(fcvt_l_d, FPCALL_FToI64, W64, kInt, W64, true)                       \
  f(fcvt_lu_d, FPCALL_FToU64, W64, kInt, W64, true)                      \
  f(fcvt_l_h, FPCALL_FToI64, W16, kInt, W16, true)                       \
  f(fcvt_lu_h, FPCALL_FToU64, W16, kInt, W16, true)                      \
  f(fcvt_d_s, FPCALL_F32ToF64, W64, kFloat, W64, true)                   \
  f(fcvt_s_d, FPCALL_F64ToF32, W64, kFloat, W32, true)                   \
  f(fcvt_s_h, FPCALL_F16ToF32, W16, kFloat, W32, true)                   \
  f(fcvt_h_s, FPCALL_F32ToF16, W32, kFloat, W16, true)                   \
  f(fcvt_d_h, FPCALL_F16ToF64, W16, kFloat, W64, true)                   \
  f(fcvt_h_d, FPCALL_F64ToF16, W64, kFloat, W16, true)                   \
  f(fsgnjh, FPCALL_SGNJ, W16, kFloat, W16, false)                        \
  f(fsgnjnh, FPCALL_SGNJN, W16, kFloat, W16, false)                      \
  f(fsgnjxh, FPCALL_SGNJX, W16, kFloat, W16, false)                      \
  f(fminm_s, FPCALL_MINM, W32, kFloat, W32, false)                       \
  f(fminm_d, FPCALL_MINM, W64, kFloat, W64, false)                       \
  f(fminm_h, FPCALL_MINM, W16, kFloat, W16, false)                       \
  f(fmaxm_s, FPCALL_MAXM, W32, kFloat, W32, false)                       \
  f(fmaxm_d, FPCALL_MAXM, W64, kFloat, W64, false)                       \
  f(fmaxm_h, FPCALL_MAXM, W16, kFloat, W16, false)                       \
  f(fround_s, FPCALL_FROUND, W32, kFloat, W32, true)                     \
  f(fround_d, FPCALL_FROUND, W64, kFloat, W64, true)                     \
  f(fround_h, FPCALL_FROUND, W16, kFloat, W16, true)                     \
  f(froundnx_s, FPCALL_FROUNDNX, W32, kFloat, W32, true)                 \
  f(froundnx_d, FPCALL_FROUNDNX, W64, kFloat, W64, true)                 \
  f(froundnx_h, FPCALL_FROUNDNX, W16, kFloat, W16, true)                 \
  f(fcvtmod_w_d, FPCALL_FCVTMOD, W64, kInt32, W64, true)                 \
  f(fleq_s, FPCALL_FLEQ, W32, kInt, W32, false)                          \
  f(fleq_d, FPCALL_FLEQ, W64, kInt, W64, false)                          \
  f(fleq_h, FPCALL_FLEQ, W16, kInt, W16, false)                          \
  f(fltq_s, FPCALL_FLTQ, W32, kInt, W32, false)                          \
  f(fltq_d, FPCALL_FLTQ, W64, kInt, W64, false)                          \
  f(fltq_h, FPCALL_FLTQ, W16, kInt, W16, false)
// clang-format on

#define DEF_ENGINE_HANDLER(name, op, w, kind, rw, unary) \
  void exec_##name(Decode *s) { generic<op, w, kind, rw, unary>(s); }
FP_ENGINE_HANDLERS(DEF_ENGINE_HANDLER)
#undef DEF_ENGINE_HANDLER

/* ---- fused multiply-add ------------------------------------------------- */

#define DEF_FUSED(sfx, w) \
  void exec_fmadd##sfx(Decode *s) { fused<w, false, false>(s); } \
  void exec_fmsub##sfx(Decode *s) { fused<w, false, true>(s); } \
  void exec_fnmsub##sfx(Decode *s) { fused<w, true, false>(s); } \
  void exec_fnmadd##sfx(Decode *s) { fused<w, true, true>(s); }
// clang-format off
DEF_FUSED(s, W32)
DEF_FUSED(d, W64)
DEF_FUSED(h, W16)
// clang-format on
#undef DEF_FUSED

/* ---- load immediate (Zfa) ----------------------------------------------- */

// The engine reads the constant index from the instruction's rs1 field.
#define DEF_FLI(name, w) \
  void exec_##name(Decode *s) { \
    const rtlreg_t index = (get_instr(s) >> 15) & 31; \
    rtlreg_t r = 0; \
    fpcall(s, &r, &index, &rzero, FPCALL_FLI, w); \
    rtl_fsr(s->dest.preg, &r, w); \
  }
// clang-format off
DEF_FLI(fli_s, W32)
DEF_FLI(fli_d, W64)
DEF_FLI(fli_h, W16)
// clang-format on
#undef DEF_FLI

/* ---- sign injection of S and D ------------------------------------------ */

void exec_fsgnjs(Decode *s) { sgnj_s<kSgnj>(s); }
void exec_fsgnjns(Decode *s) { sgnj_s<kSgnjn>(s); }
void exec_fsgnjxs(Decode *s) { sgnj_s<kSgnjx>(s); }
void exec_fsgnjd(Decode *s) { sgnj_d<kSgnj>(s); }
void exec_fsgnjnd(Decode *s) { sgnj_d<kSgnjn>(s); }
void exec_fsgnjxd(Decode *s) { sgnj_d<kSgnjx>(s); }

/* ---- moves and classification ------------------------------------------- */

// To an integer register: the raw low bits, sign-extended; no box check and
// no dirty marking.
void exec_fmv_x_w(Decode *s) { *s->dest.preg = sext32(*s->src1.preg); }
void exec_fmv_x_d(Decode *s) { *s->dest.preg = *s->src1.preg; }
void exec_fmv_x_h(Decode *s) { *s->dest.preg = (word_t)(sword_t)(int16_t)(uint16_t)*s->src1.preg; }

void exec_fmv_w_x(Decode *s) {
  *s->dest.preg = *s->src1.preg | FBOX_MASK;
  fp_set_dirty();
}
void exec_fmv_d_x(Decode *s) {
  *s->dest.preg = *s->src1.preg;
  fp_set_dirty();
}
void exec_fmv_h_x(Decode *s) {
  *s->dest.preg = *s->src1.preg | HFBOX_MASK;
  fp_set_dirty();
}

void exec_fclasss(Decode *s) { rtl_fclass(s, s->dest.preg, s->src1.preg, W32); }
void exec_fclassd(Decode *s) { rtl_fclass(s, s->dest.preg, s->src1.preg, W64); }
void exec_fclassh(Decode *s) { rtl_fclass(s, s->dest.preg, s->src1.preg, W16); }
