// A model of the vector fixed-point operations worked from their
// definitions as exact rationals: a result is the exact quotient v / 2^d
// rounded to an integer by the vxrm rule, then kept to its low SEW bits or
// clamped to the element range.  Integers are exact 128-bit values; the
// quotient is formed by division and remainder, not by shifts.
#pragma once

#include <cstdint>

#include "vector_fixture.h"

namespace fxmodel {

using i128 = __int128;

// The vxrm encodings.
enum mode_t : unsigned { RNU = 0, RNE = 1, RDN = 2, ROD = 3 };

// v / 2^d rounded to an integer by mode m.
inline i128 round_quotient(i128 v, unsigned d, unsigned m) {
  const i128 den = i128(1) << d;
  i128 q = v / den;  // truncating
  i128 r = v % den;
  if (r < 0) {  // floor: the remainder in [0, den)
    q -= 1;
    r += den;
  }
  const bool odd = q % 2 != 0;
  switch (m) {
    case RNU: return 2 * r >= den && r != 0 ? q + 1 : q;                // ties up
    case RNE: return 2 * r > den || (2 * r == den && odd) ? q + 1 : q;  // ties to even
    case RDN: return q;
    default: return r != 0 && !odd ? q + 1 : q;  // inexact: the odd neighbour
  }
}

// The value of the low `bits` bits of raw, signed or unsigned.
inline i128 value_of(uint64_t raw, unsigned bits, bool is_signed) {
  const uint64_t low = bits == 64 ? raw : raw & ((uint64_t(1) << bits) - 1);
  if (!is_signed || bits == 64) return is_signed ? i128(int64_t(low)) : i128(low);
  const uint64_t sign = uint64_t(1) << (bits - 1);
  return i128(int64_t((low ^ sign) - sign));
}

struct result_t {
  uint64_t bits;  // the low SEW bits stored
  bool sat;       // the result was clamped
};

inline uint64_t low_bits(i128 v, unsigned sew) {
  const uint64_t u = uint64_t((unsigned __int128)v);
  return sew == 64 ? u : u & ((uint64_t(1) << sew) - 1);
}
inline result_t clamp(i128 v, unsigned sew, bool is_signed) {
  const i128 lo = is_signed ? -(i128(1) << (sew - 1)) : 0;
  const i128 hi = is_signed ? (i128(1) << (sew - 1)) - 1 : (i128(1) << sew) - 1;
  if (v < lo) return {low_bits(lo, sew), true};
  if (v > hi) return {low_bits(hi, sew), true};
  return {low_bits(v, sew), false};
}

// The operations, by name.
enum op_t {
  VAADD,
  VAADDU,
  VASUB,
  VASUBU,
  VSADD,
  VSADDU,
  VSSUB,
  VSSUBU,
  VSMUL,
  VSSRL,
  VSSRA,
  VNCLIP,
  VNCLIPU,
};

struct op_info_t {
  const char* name;
  uint32_t funct6;
  bool opm;          // the OPMVV / OPMVX encodings (averaging forms)
  bool has_vi;       // a .vi / .wi form
  bool vi_unsigned;  // its immediate is the five bits unsigned
  bool narrow;       // vs2 at 2*SEW
};

inline const op_info_t& info(op_t op) {
  static const op_info_t t[] = {
      {"vaadd", 0x09, true, false, false, false},  {"vaaddu", 0x08, true, false, false, false},
      {"vasub", 0x0b, true, false, false, false},  {"vasubu", 0x0a, true, false, false, false},
      {"vsadd", 0x21, false, true, false, false},  {"vsaddu", 0x20, false, true, false, false},
      {"vssub", 0x23, false, false, false, false}, {"vssubu", 0x22, false, false, false, false},
      {"vsmul", 0x27, false, false, false, false}, {"vssrl", 0x2a, false, true, true, false},
      {"vssra", 0x2b, false, true, true, false},   {"vnclip", 0x2f, false, true, true, true},
      {"vnclipu", 0x2e, false, true, true, true},
  };
  return t[op];
}

// Element result of op at SEW for the raw source a (SEW bits, or 2*SEW for
// the clips) and the raw second operand b (its low SEW bits count; for the
// immediate forms the immediate as the instruction reads it, cut to SEW).
inline result_t eval(op_t op, unsigned sew, uint64_t a, uint64_t b, unsigned m) {
  const i128 sa = value_of(a, sew, true), ua = value_of(a, sew, false);
  const i128 sb = value_of(b, sew, true), ub = value_of(b, sew, false);
  switch (op) {
    case VAADD: return {low_bits(round_quotient(sa + sb, 1, m), sew), false};
    case VAADDU: return {low_bits(round_quotient(ua + ub, 1, m), sew), false};
    case VASUB: return {low_bits(round_quotient(sa - sb, 1, m), sew), false};
    case VASUBU: return {low_bits(round_quotient(ua - ub, 1, m), sew), false};
    case VSADD: return clamp(sa + sb, sew, true);
    case VSADDU: return clamp(ua + ub, sew, false);
    case VSSUB: return clamp(sa - sb, sew, true);
    case VSSUBU: return clamp(ua - ub, sew, false);
    case VSMUL: return clamp(round_quotient(sa * sb, sew - 1, m), sew, true);
    case VSSRL: return {low_bits(round_quotient(ua, unsigned(b % sew), m), sew), false};
    case VSSRA: return {low_bits(round_quotient(sa, unsigned(b % sew), m), sew), false};
    case VNCLIP:
      return clamp(round_quotient(value_of(a, 2 * sew, true), unsigned(b % (2 * sew)), m), sew,
                   true);
    case VNCLIPU:
      return clamp(round_quotient(value_of(a, 2 * sew, false), unsigned(b % (2 * sew)), m), sew,
                   false);
  }
  return {0, false};
}

// Encodings of the three forms.
inline uint32_t enc_vv(op_t op, bool vm, unsigned vd, unsigned vs2, unsigned vs1) {
  return enc_v(info(op).funct6, vm, vs2, vs1, info(op).opm ? OPMVV : OPIVV, vd);
}
inline uint32_t enc_vx(op_t op, bool vm, unsigned vd, unsigned vs2, unsigned rs1) {
  return enc_v(info(op).funct6, vm, vs2, rs1, info(op).opm ? OPMVX : OPIVX, vd);
}
inline uint32_t enc_vi(op_t op, bool vm, unsigned vd, unsigned vs2, unsigned imm5) {
  return enc_v(info(op).funct6, vm, vs2, imm5 & 31, OPIVI, vd);
}

}  // namespace fxmodel
