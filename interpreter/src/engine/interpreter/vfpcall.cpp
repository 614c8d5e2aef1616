// The vector floating-point element engine: one operation on one element,
// on raw element values (no NaN boxing), rounding with frm, widening narrow
// operands itself for the widening instructions.
#include "fp_formats.h"
#include "cpu/cpu.h"
#include "isa/riscv64/instr/decode.h"

namespace {

// The odd-rounding narrowing conversions store this straight into softfloat_roundingMode.
// rtl_vfpcall reloads frm at the start of every call, so the mode never carries into the next
// element.
constexpr uint8_t kRoundOdd = 6;  // the interpreter variant's round-to-odd

// 7-bit reciprocal estimate with the class dispatch around the core.
template <class F>
uint64_t rec7(uint64_t a) {
  // Special classes are answered without the core routine. Negative infinity gives -0 and positive
  // infinity gives +0. Either zero gives the infinity of the same sign with divide-by-zero. A NaN
  // gives the fli(31) value, and only a signalling NaN raises invalid. For binary32, -0 gives
  // 0x80000000 | 0x7F800000 = 0xFF800000.
  const uint64_t cls = F::classify(F::make(a));
  const uint64_t sign = a & F::kSign;
  const uint64_t inf = ((1ULL << F::kExp) - 1) << F::kFrac;
  const uint64_t dnan = F::raw(F::fli(31));
  switch (cls) {
    case softfloat_class_negInf: return F::kSign;
    case softfloat_class_posInf: return 0;
    case softfloat_class_negZero:
    case softfloat_class_posZero: softfloat_raiseFlags(softfloat_flag_infinite); return sign | inf;
    case softfloat_class_sigNaN: softfloat_raiseFlags(softfloat_flag_invalid); return dnan;
    case softfloat_class_quietNaN: return dnan;
  }
  // Only normal and subnormal inputs get here. sub tells recip7 that the input is subnormal, and
  // recip7 also gets the current rounding mode and the format widths.
  const bool sub = cls == softfloat_class_negSubnormal || cls == softfloat_class_posSubnormal;
  bool overflowed = false;
  uint64_t r = recip7(a, F::kExp, F::kFrac, softfloat_roundingMode, sub, &overflowed);
  // recip7 sets overflowed when the estimate could not be represented; the engine then raises both
  // overflow and inexact for it.
  if (overflowed) softfloat_raiseFlags(softfloat_flag_overflow | softfloat_flag_inexact);
  return r;
}

// 7-bit reciprocal square root estimate with the class dispatch.
template <class F>
uint64_t rsqrt7(uint64_t a) {
  // Every negative nonzero value and every signalling NaN is invalid. -0 gives -inf and +0 gives
  // +inf, both with divide-by-zero, and +inf gives +0. Only positive normal and subnormal inputs
  // reach rsqrte7, which is given no rounding mode.
  const uint64_t cls = F::classify(F::make(a));
  const uint64_t inf = ((1ULL << F::kExp) - 1) << F::kFrac;
  const uint64_t dnan = F::raw(F::fli(31));
  switch (cls) {
    case softfloat_class_negInf:
    case softfloat_class_negNormal:
    case softfloat_class_negSubnormal:
    case softfloat_class_sigNaN: softfloat_raiseFlags(softfloat_flag_invalid); return dnan;
    case softfloat_class_quietNaN: return dnan;
    case softfloat_class_negZero:
      softfloat_raiseFlags(softfloat_flag_infinite);
      return F::kSign | inf;
    case softfloat_class_posZero: softfloat_raiseFlags(softfloat_flag_infinite); return inf;
    case softfloat_class_posInf: return 0;
  }
  return rsqrte7(a, F::kExp, F::kFrac, cls == softfloat_class_posSubnormal);
}

// Width-generic part: every code whose effect is the same routine at each
// width. a, b, d are the raw operands of format F; src1 is the raw cell for
// integer sources. Returns false when the code is not one of them.
template <class F>
bool vector_op(uint32_t op, uint64_t &res, uint64_t a_raw, uint64_t b_raw, uint64_t d_raw) {
  using T = typename F::T;
  // d is the old destination element, and all three operands are formed even for the unary codes.
  const T a = F::make(a_raw), b = F::make(b_raw), d = F::make(d_raw);
  // The magnitude mask keeps every bit but the sign; for binary16 it is 0x7FFF.
  const uint64_t mag = F::kSign - 1;
  switch (op) {
    case FPCALL_ADD: res = F::raw(F::add(a, b)); return true;
    case FPCALL_SUB: res = F::raw(F::sub(a, b)); return true;
    case FPCALL_MUL: res = F::raw(F::mul(a, b)); return true;
    case FPCALL_DIV: res = F::raw(F::div(a, b)); return true;
    case FPCALL_SQRT: res = F::raw(F::sqrt(a)); return true;
    case FPCALL_RSQRT7: res = rsqrt7<F>(a_raw); return true;
    case FPCALL_REC7: res = rec7<F>(a_raw); return true;
    case FPCALL_CLASS: res = F::classify(a); return true;
    // The ADD family multiplies the destination by a and adds b, d*a + b. The ACC family
    // multiplies a by b and adds d, a*b + d. Each negated form flips its operands with fneg and
    // still rounds once; NMACC, for example, computes (-b)*a + (-d).
    case FPCALL_MADD: res = F::raw(F::mulAdd(d, a, b)); return true;
    case FPCALL_NMADD: res = F::raw(F::mulAdd(fneg<F>(d), a, fneg<F>(b))); return true;
    case FPCALL_MSUB: res = F::raw(F::mulAdd(d, a, fneg<F>(b))); return true;
    case FPCALL_NMSUB: res = F::raw(F::mulAdd(fneg<F>(d), a, b)); return true;
    case FPCALL_MACC: res = F::raw(F::mulAdd(a, b, d)); return true;
    case FPCALL_NMACC: res = F::raw(F::mulAdd(fneg<F>(b), a, fneg<F>(d))); return true;
    case FPCALL_MSAC: res = F::raw(F::mulAdd(a, b, fneg<F>(d))); return true;
    case FPCALL_NMSAC: res = F::raw(F::mulAdd(fneg<F>(a), b, d)); return true;
    case FPCALL_MAX: res = F::raw(F::max(a, b)); return true;
    case FPCALL_MIN: res = F::raw(F::min(a, b)); return true;
    case FPCALL_LE: res = F::le(a, b); return true;
    case FPCALL_EQ: res = F::eq(a, b); return true;
    case FPCALL_LT: res = F::lt(a, b); return true;
    // GE and GT swap the operands of le and lt instead of negating them, so a NaN operand still
    // gives 0. NE negates eq, so a NaN operand gives 1.
    case FPCALL_GE: res = F::le(b, a); return true;
    case FPCALL_NE: res = !F::eq(a, b); return true;
    case FPCALL_GT: res = F::lt(b, a); return true;
    // Sign injection is pure bit arithmetic on the raw elements: it does no unboxing and raises no
    // flag.
    case FPCALL_SGNJ: res = (a_raw & mag) | (b_raw & F::kSign); return true;
    case FPCALL_SGNJN: res = (a_raw & mag) | (~b_raw & F::kSign); return true;
    case FPCALL_SGNJX: res = (a_raw & mag) | ((a_raw ^ b_raw) & F::kSign); return true;
    // GenNegZero returns the format's -0 and reads no operand.
    case FPCALL_GenNegZero: res = F::kSign; return true;
    default: return false;
  }
}

// Codes whose routine depends on the group.
bool vector_w16(uint32_t op, uint64_t &res, uint64_t a, uint64_t src1) {
  // Conversions whose routine depends on the binary16 source group. x is the float element, and
  // the integer sources come from the unmasked src1 cell.
  const float16_t x{(uint16_t)a};
  const uint8_t rm = softfloat_roundingMode;
  // The truncating codes round toward zero with minMag; every other code uses frm.
  const bool t = op == FPCALL_FToUT || op == FPCALL_FToST || op == FPCALL_FToDUT ||
                 op == FPCALL_FToDST || op == FPCALL_DFToUT || op == FPCALL_DFToST;
  const uint8_t crm = t ? (uint8_t)softfloat_round_minMag : rm;
  switch (op) {
    case FPCALL_FToU:
    // Each narrow result is cast to its target width: unsigned results are zero-extended, and
    // signed results are sign-extended to 64 bits, so an i16 result of -1 becomes all ones.
    case FPCALL_FToUT: res = (uint16_t)f16_to_ui16(x, crm, true); return true;
    case FPCALL_FToS:
    case FPCALL_FToST: res = (uint64_t)(int64_t)f16_to_i16(x, crm, true); return true;
    case FPCALL_UToF: res = ui32_to_f16((uint32_t)src1).v; return true;
    case FPCALL_SToF: res = i32_to_f16((int32_t)src1).v; return true;
    case FPCALL_FToDU:
    case FPCALL_FToDUT: res = (uint32_t)f16_to_ui32(x, crm, true); return true;
    case FPCALL_FToDS:
    case FPCALL_FToDST: res = (uint64_t)(int64_t)(int32_t)f16_to_i32(x, crm, true); return true;
    case FPCALL_UToDF: res = ui32_to_f32((uint32_t)src1).v; return true;
    // Only the low 16 bits of src1 are used, sign-extended; for example, 0xFFFF converts to -1.0f.
    case FPCALL_SToDF: res = i32_to_f32((int16_t)src1).v; return true;
    // Widening to binary32 is exact, but a signalling NaN input still raises invalid.
    case FPCALL_FToDF: res = f16_to_f32(x).v; return true;
    case FPCALL_DFToU:
    // The DFTo codes narrow to 8-bit integers; the result is zero-extended for unsigned and
    // sign-extended for signed.
    case FPCALL_DFToUT: res = (uint8_t)f16_to_ui8(x, crm, true); return true;
    case FPCALL_DFToS:
    case FPCALL_DFToST: res = (uint64_t)(int64_t)f16_to_i8(x, crm, true); return true;
  }
  return false;
}

// The binary32 group adds narrowing to binary16: DUToF, DSToF, DFToF and the odd-rounding
// DFToF_ODD.
bool vector_w32(uint32_t op, uint64_t &res, uint64_t a, uint64_t src1) {
  const float32_t x{(uint32_t)a};
  const bool t = op == FPCALL_FToUT || op == FPCALL_FToST || op == FPCALL_FToDUT ||
                 op == FPCALL_FToDST || op == FPCALL_DFToUT || op == FPCALL_DFToST;
  const uint8_t crm = t ? (uint8_t)softfloat_round_minMag : softfloat_roundingMode;
  switch (op) {
    case FPCALL_FToU:
    case FPCALL_FToUT: res = (uint32_t)f32_to_ui32(x, crm, true); return true;
    case FPCALL_FToS:
    case FPCALL_FToST: res = (uint64_t)(int64_t)(int32_t)f32_to_i32(x, crm, true); return true;
    case FPCALL_UToF: res = ui32_to_f32((uint32_t)src1).v; return true;
    case FPCALL_SToF: res = i32_to_f32((int32_t)src1).v; return true;
    case FPCALL_FToDU:
    case FPCALL_FToDUT: res = (uint64_t)f32_to_ui64(x, crm, true); return true;
    case FPCALL_FToDS:
    case FPCALL_FToDST: res = (uint64_t)(int64_t)f32_to_i64(x, crm, true); return true;
    case FPCALL_UToDF: res = ui32_to_f64((uint32_t)src1).v; return true;
    case FPCALL_SToDF: res = i32_to_f64((int32_t)src1).v; return true;
    case FPCALL_FToDF: res = f32_to_f64(x).v; return true;
    case FPCALL_DFToU:
    case FPCALL_DFToUT: res = (uint16_t)f32_to_ui16(x, crm, true); return true;
    case FPCALL_DFToS:
    case FPCALL_DFToST: res = (uint64_t)(int64_t)f32_to_i16(x, crm, true); return true;
    case FPCALL_DUToF: res = ui32_to_f16((uint32_t)src1).v; return true;
    case FPCALL_DSToF: res = i32_to_f16((int32_t)src1).v; return true;
    case FPCALL_DFToF: res = f32_to_f16(x).v; return true;
    case FPCALL_DFToF_ODD:
      // The mode is changed for this one conversion only; the next call's frm load overwrites it.
      softfloat_roundingMode = kRoundOdd;
      res = f32_to_f16(x).v;
      return true;
  }
  return false;
}

// The binary64 group has no wider format, so it has no FToD codes, and its truncating list leaves
// out FToDUT and FToDST. Such a code returns false and ends in fp_unsupported.
bool vector_w64(uint32_t op, uint64_t &res, uint64_t a, uint64_t src1) {
  const float64_t x{a};
  const bool t =
      op == FPCALL_FToUT || op == FPCALL_FToST || op == FPCALL_DFToUT || op == FPCALL_DFToST;
  const uint8_t crm = t ? (uint8_t)softfloat_round_minMag : softfloat_roundingMode;
  switch (op) {
    case FPCALL_FToU:
    case FPCALL_FToUT: res = (uint64_t)f64_to_ui64(x, crm, true); return true;
    case FPCALL_FToS:
    case FPCALL_FToST: res = (uint64_t)(int64_t)f64_to_i64(x, crm, true); return true;
    case FPCALL_UToF: res = ui64_to_f64(src1).v; return true;
    case FPCALL_SToF: res = i64_to_f64((int64_t)src1).v; return true;
    case FPCALL_DFToU:
    case FPCALL_DFToUT: res = (uint32_t)f64_to_ui32(x, crm, true); return true;
    case FPCALL_DFToS:
    case FPCALL_DFToST: res = (uint64_t)(int64_t)(int32_t)f64_to_i32(x, crm, true); return true;
    case FPCALL_DUToF: res = ui64_to_f32(src1).v; return true;
    case FPCALL_DSToF: res = i64_to_f32((int64_t)src1).v; return true;
    case FPCALL_DFToF: res = f64_to_f32(x).v; return true;
    case FPCALL_DFToF_ODD:
      softfloat_roundingMode = kRoundOdd;
      res = f64_to_f32(x).v;
      return true;
  }
  return false;
}

// Group selects which format adapter handles the element; None means the width names no operation.
enum class Group { None, Int8, F16, F32, F64 };

// Operands holds the group and its three operands, already masked or widened for that group.
struct Operands {
  Group group = Group::None;
  uint64_t a = 0, b = 0, d = 0;
};

// The source width selects the group and how each operand is formed; the
// widening conversions are exact but turn a signalling NaN into the default
// NaN with invalid.
Operands operands_of(uint32_t w, uint64_t s1, uint64_t s2, uint64_t dv) {
  // Widening goes through the library. Flags are cleared before operands_of runs, so invalid
  // raised here by a signalling NaN reaches fflags in this call.
  auto wide32 = [](uint64_t v) -> uint64_t { return f16_to_f32(float16_t{(uint16_t)v}).v; };
  auto wide64 = [](uint64_t v) -> uint64_t { return f32_to_f64(float32_t{(uint32_t)v}).v; };
  const uint64_t l16 = 0xFFFF, l32 = 0xFFFFFFFF;
  switch (w) {
    // rtl_vfpcall returns for W8 before it forms operands, so Int8 never reaches its group switch.
    case FPCALL_W8: return {Group::Int8, s1, s2, dv};
    case FPCALL_W16: return {Group::F16, s1 & l16, s2 & l16, dv & l16};
    case FPCALL_W32: return {Group::F32, s1 & l32, s2 & l32, dv & l32};
    // The widening forms convert the named sources and only mask the destination, which is already
    // wide. For example, a binary16 1.0 (0x3C00) becomes 0x3F800000.
    case FPCALL_W16_to_32: return {Group::F32, wide32(s1), wide32(s2), dv & l32};
    case FPCALL_SRC1_W16_to_32: return {Group::F32, wide32(s1), s2 & l32, dv & l32};
    case FPCALL_SRC2_W16_to_32: return {Group::F32, s1 & l32, wide32(s2), dv & l32};
    case FPCALL_W64: return {Group::F64, s1, s2, dv};
    case FPCALL_W32_to_64: return {Group::F64, wide64(s1), wide64(s2), dv};
    case FPCALL_SRC1_W32_to_64: return {Group::F64, wide64(s1), s2, dv};
    case FPCALL_SRC2_W32_to_64: return {Group::F64, s1, wide64(s2), dv};
  }
  // An unknown width yields the default Group::None.
  return {};
}

}  // namespace

void rtl_vfpcall(Decode *, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2, word_t cmd) {
  isa_fp_csr_check();
  // The vector engine always rounds with frm; there is no per-instruction rounding mode here.
  softfloat_roundingMode = (uint8_t)isa_fp_get_frm();
  fp_clear_exception();
  const uint32_t op = FPCALL_OP(cmd), w = FPCALL_W(cmd);

  // At W8 only the two conversions of 8-bit integers to binary16 act, and SToDF sign-extends the
  // low 8 bits. Any other code leaves dest unchanged.
  if (w == FPCALL_W8) {
    if (op == FPCALL_UToDF)
      *dest = ui32_to_f16((uint32_t)*src1).v;
    else if (op == FPCALL_SToDF)
      *dest = i32_to_f16((int8_t)*src1).v;
    fp_transfer_exception();
    return;
  }
  // This probe with zero operands tests the width only; an unknown width returns with no write and
  // no flag.
  if (operands_of(w, 0, 0, 0).group == Group::None) return;  // no operation
  // Any code numbered above FPCALL_GenNegZero is fatal before any operand is read.
  if (op > FPCALL_GenNegZero) fp_unsupported(op);

  // -0 reads no operand.
  Operands o =
      op == FPCALL_GenNegZero ? operands_of(w, 0, 0, 0) : operands_of(w, *src1, *src2, *dest);
  uint64_t res = 0;
  bool done = false;
  switch (o.group) {
    case Group::F16:
      // The generic routine runs first, and || stops at the first that accepts, so only one
      // routine writes res. The group routine gets the formed operand a for float sources and the
      // raw src1 for integer sources.
      done = vector_op<FmtF16>(op, res, o.a, o.b, o.d) || vector_w16(op, res, o.a, *src1);
      break;
    case Group::F32:
      done = vector_op<FmtF32>(op, res, o.a, o.b, o.d) || vector_w32(op, res, o.a, *src1);
      break;
    case Group::F64:
      done = vector_op<FmtF64>(op, res, o.a, o.b, o.d) || vector_w64(op, res, o.a, *src1);
      break;
    // Int8 and None end here and leave dest unchanged.
    default: return;
  }
  // An unknown code stops here, before dest is written.
  if (!done) fp_unsupported(op);
  *dest = res;
  fp_transfer_exception();
}
