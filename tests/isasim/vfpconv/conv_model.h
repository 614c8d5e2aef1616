// Test support of the vector floating-point conversion and widening tests:
// the encodings of the conversion and widening rows, an exact model of
// IEEE 754 rounding (every RISC-V mode, round-to-odd included) written from
// the standard's rules, the ISA's integer-conversion results, and the host
// floating point under fenv rounding modes with its flags in RISC-V order.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vector_fixture.h"

namespace vfc {

// ---- encodings ------------------------------------------------------------------
constexpr uint32_t OPFVV = 1, OPFVF = 5;
constexpr uint32_t VFUNARY0 = 0x12;

// The vs1 field of the VFUNARY0 conversions.
enum cvt_t : unsigned {
  CVT_XU_F = 0x00, CVT_X_F = 0x01, CVT_F_XU = 0x02, CVT_F_X = 0x03, CVT_RTZ_XU_F = 0x06, CVT_RTZ_X_F = 0x07,
  WCVT_XU_F = 0x08, WCVT_X_F = 0x09, WCVT_F_XU = 0x0a, WCVT_F_X = 0x0b, WCVT_F_F = 0x0c, WCVTBF16 = 0x0d,
  WCVT_RTZ_XU_F = 0x0e, WCVT_RTZ_X_F = 0x0f,
  NCVT_XU_F = 0x10, NCVT_X_F = 0x11, NCVT_F_XU = 0x12, NCVT_F_X = 0x13, NCVT_F_F = 0x14, NCVT_ROD_F_F = 0x15,
  NCVT_RTZ_XU_F = 0x16, NCVT_RTZ_X_F = 0x17, NCVTBF16 = 0x1d,
};
inline uint32_t enc_cvt(unsigned code, bool vm, unsigned vd, unsigned vs2) {
  return enc_v(VFUNARY0, vm, vs2, code, OPFVV, vd);
}

// funct6 of the widening arithmetic (OPFVV .vv/.wv, OPFVF .vf/.wf).
enum wop_t : uint32_t {
  W_ADD = 0x30, W_SUB = 0x32, W_ADD_W = 0x34, W_SUB_W = 0x36, W_MUL = 0x38, W_MACCBF16 = 0x3b,
  W_MACC = 0x3c, W_NMACC = 0x3d, W_MSAC = 0x3e, W_NMSAC = 0x3f,
};

// ---- formats ----------------------------------------------------------------------
struct fmt_t {
  int ebits, mbits;
  int width() const { return 1 + ebits + mbits; }
  int bias() const { return (1 << (ebits - 1)) - 1; }
  uint64_t inf() const { return uint64_t((1 << ebits) - 1) << mbits; }
  uint64_t sign_bit() const { return uint64_t(1) << (ebits + mbits); }
  uint64_t max_finite() const { return inf() - 1; }
  uint64_t canonical_nan() const { return inf() | (uint64_t(1) << (mbits - 1)); }
};
constexpr fmt_t F16{5, 10}, BF16{8, 7}, F32{8, 23}, F64{11, 52};
inline fmt_t fmt_of_sew(unsigned sew) { return sew == 16 ? F16 : sew == 32 ? F32 : F64; }

constexpr uint32_t NX = 0x01, UF = 0x02, OF = 0x04, DZ = 0x08, NV = 0x10;

struct res_t {
  uint64_t bits;
  uint32_t flags;
  bool operator==(const res_t&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const res_t& r) {
  return o << std::hex << "{0x" << r.bits << ", flags 0x" << r.flags << "}" << std::dec;
}

// A decoded value: NaN (signalling or quiet), infinity, or
// (-1)^neg * mant * 2^exp exactly (mant 0 for a zero).
struct val_t {
  bool nan = false, snan = false, inf = false, neg = false;
  unsigned __int128 mant = 0;
  int exp = 0;
};
inline val_t decode(fmt_t f, uint64_t bits) {
  val_t v;
  v.neg = (bits >> (f.ebits + f.mbits)) & 1;
  const uint64_t e = (bits >> f.mbits) & ((1u << f.ebits) - 1);
  const uint64_t m = bits & ((uint64_t(1) << f.mbits) - 1);
  if (e == uint64_t((1 << f.ebits) - 1)) {
    if (m) {
      v.nan = true;
      v.snan = !((m >> (f.mbits - 1)) & 1);
    } else {
      v.inf = true;
    }
    return v;
  }
  v.mant = e ? (m | (uint64_t(1) << f.mbits)) : m;
  v.exp = (e ? int(e) : 1) - f.bias() - f.mbits;
  return v;
}
inline val_t of_int(__int128 x) {
  val_t v;
  v.neg = x < 0;
  v.mant = v.neg ? (unsigned __int128)(-x) : (unsigned __int128)x;
  return v;
}

inline int bit_length(unsigned __int128 x) {
  int n = 0;
  while (x) {
    x >>= 1;
    n++;
  }
  return n;
}

// mant * 2^-sh rounded to an integer under mode for the given sign (5 is
// round-to-odd: truncate, then set the low bit when anything was lost).
inline unsigned __int128 shift_round(unsigned __int128 mant, int sh, bool neg, unsigned mode, bool& inexact) {
  if (sh <= 0) {
    inexact = false;
    return mant << -sh;
  }
  const unsigned __int128 q = sh >= 128 ? 0 : mant >> sh;
  const unsigned __int128 rem = sh >= 128 ? mant : mant - (q << sh);
  inexact = rem != 0;
  if (!inexact) return q;
  // rem against half a unit: -1 below, 0 equal, 1 above (mant < 2^128, so
  // for sh > 128 the remainder is below half).
  int cmp = -1;
  if (sh <= 128) {
    const unsigned __int128 half = (unsigned __int128)1 << (sh - 1);
    cmp = rem < half ? -1 : rem == half ? 0 : 1;
  }
  switch (mode) {
    case 0: return (cmp > 0 || (cmp == 0 && (q & 1))) ? q + 1 : q;
    case 1: return q;
    case 2: return neg ? q + 1 : q;
    case 3: return neg ? q : q + 1;
    case 4: return cmp >= 0 ? q + 1 : q;
    default: return q | 1;
  }
}

// The exact value v rounded to format f under mode (0..4, 5 round-to-odd),
// with the IEEE flags; tininess is detected after rounding.  A zero value
// gives a zero of v's sign.
inline res_t round_to(fmt_t f, const val_t& v, unsigned mode) {
  const uint64_t sign = v.neg ? f.sign_bit() : 0;
  if (v.nan) return {f.canonical_nan(), uint32_t(v.snan ? NV : 0)};
  if (v.inf) return {sign | f.inf(), 0};
  if (v.mant == 0) return {sign, 0};
  const int p = f.mbits + 1;
  const int emin = 1 - f.bias(), emax = f.bias();
  const int e = bit_length(v.mant) - 1 + v.exp;  // unbiased exponent of the exact value
  // Tininess after rounding: round at the full precision, unbounded range.
  bool nx_unbounded;
  unsigned __int128 n1 = shift_round(v.mant, (e - f.mbits) - v.exp, v.neg, mode, nx_unbounded);
  const int e1 = n1 >> p ? e + 1 : e;
  const bool tiny = e1 < emin;
  // The actual rounding, at the quantum of the destination range.
  const int q = std::max(e, emin) - f.mbits;
  bool nx;
  unsigned __int128 n = shift_round(v.mant, q - v.exp, v.neg, mode, nx);
  int qe = q;
  if (n >> p) {
    n >>= 1;
    qe++;
  }
  uint32_t flags = nx ? NX : 0;
  if (nx && tiny) flags |= UF;
  if (n == 0) return {sign, flags};
  const int biased = (n >> f.mbits) ? qe + f.mbits + f.bias() : 0;
  if (biased > emax + f.bias()) {
    const bool to_max = mode == 1 || mode == 5 || (mode == 2 && !v.neg) || (mode == 3 && v.neg);
    return {sign | (to_max ? f.max_finite() : f.inf()), NX | OF};
  }
  const uint64_t frac = uint64_t(n) & ((uint64_t(1) << f.mbits) - 1);
  return {sign | (uint64_t(biased) << f.mbits) | frac, flags};
}

// The ISA's floating-point to integer conversion into n bits (signed or
// unsigned) under mode: saturated results with invalid alone for NaN,
// infinities and values out of range; inexact for a lost fraction.
inline res_t to_int(const val_t& v, unsigned n, bool is_signed, unsigned mode) {
  const __int128 hi = is_signed ? ((__int128)1 << (n - 1)) - 1 : ((__int128)1 << n) - 1;
  const __int128 lo = is_signed ? -((__int128)1 << (n - 1)) : 0;
  const uint64_t mask = n == 64 ? ~0ull : (1ull << n) - 1;
  if (v.nan) return {uint64_t(hi) & mask, NV};
  if (v.inf) return {uint64_t(v.neg ? lo : hi) & mask, NV};
  if (bit_length(v.mant) + v.exp > int(n) + 2) return {uint64_t(v.neg ? lo : hi) & mask, NV};
  bool nx;
  const unsigned __int128 m = shift_round(v.mant, -v.exp, v.neg, mode == 5 ? 1 : mode, nx);
  if (bit_length(m) > int(n) + 1) return {uint64_t(v.neg ? lo : hi) & mask, NV};
  const __int128 r = v.neg ? -(__int128)m : (__int128)m;
  if (r > hi || r < lo) return {uint64_t(r > hi ? hi : lo) & mask, NV};
  return {uint64_t(r) & mask, uint32_t(nx ? NX : 0)};
}

// ---- the host's floating point ------------------------------------------------------
inline int host_mode(unsigned rm) {
  const int m[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD};
  return m[rm];
}
inline uint32_t host_flags() {
  const int e = std::fetestexcept(FE_ALL_EXCEPT);
  return ((e & FE_INEXACT) ? NX : 0) | ((e & FE_UNDERFLOW) ? UF : 0) | ((e & FE_OVERFLOW) ? OF : 0) |
         ((e & FE_DIVBYZERO) ? DZ : 0) | ((e & FE_INVALID) ? NV : 0);
}
// fn() under IEEE mode rm (0..3) with clear flags; answers its value and the
// flags, and restores round-to-nearest.
// The result passes through a volatile so that the operation happens
// between the mode switch and the flag read.
template <class F>
auto host(unsigned rm, uint32_t& flags, F fn) {
  std::fesetround(host_mode(rm));
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile auto r = fn();
  flags = host_flags();
  std::fesetround(FE_TONEAREST);
  return decltype(fn())(r);
}

template <class T>
uint64_t bits_of(T v) {
  uint64_t b = 0;
  memcpy(&b, &v, sizeof v);
  return b;
}
template <class T>
T from_bits(uint64_t b) {
  T v;
  memcpy(&v, &b, sizeof v);
  return v;
}
// A host result with its NaN made canonical (the ISA never propagates payloads).
template <class T>
uint64_t canon(T v) {
  if (v != v) return sizeof(T) == 2 ? 0x7e00 : sizeof(T) == 4 ? 0x7fc00000 : 0x7ff8000000000000;
  return bits_of(v);
}

// ---- a hart with the floating-point state at hand -------------------------------------
struct fp_hart_t : vector_fixture_t {
  explicit fp_hart_t(const char* isa) : vector_fixture_t(isa) { fs(1); }
  // mstatus.FS: 0 Off, 1 Initial, 2 Clean, 3 Dirty.
  void fs(unsigned v) { st().mstatus->write((st().mstatus->read() & ~MSTATUS_FS) | (reg_t(v) << 13)); }
  unsigned fs() { return unsigned((st().mstatus->read() & MSTATUS_FS) >> 13); }
  void frm(unsigned m) { st().frm->write(m); }
  uint32_t fflags() { return uint32_t(st().fflags->read()); }
  void clear_fflags() { st().fflags->write(0); }
  // f[r] as a raw 128-bit image.
  void fimg(unsigned r, uint64_t lo, uint64_t hi) { st().fpr[r] = float128_t{{lo, hi}}; }
  // Every byte of the register file random.
  template <class G>
  void scramble(G& g) {
    for (auto p = vreg(0); p != vreg(0) + 32 * vu().vlenb; ++p) *p = uint8_t(g());
  }
  bool mask_bit(reg_t i) { return (vreg(0)[i / 8] >> (i % 8)) & 1; }
};

}  // namespace vfc

namespace vfc {

// ---- running a conversion over many values ------------------------------------------
// One conversion row at one SEW: source elements of S bytes in vs2, results
// of D bytes in vd, and the expected result of a source value under a mode.
struct conv_case_t {
  const char* name;
  unsigned code;      // vs1 field of VFUNARY0
  unsigned sew_field;  // vsew field of the instruction's SEW
  unsigned s, d;       // source and destination element bytes
  res_t (*expect)(uint64_t x, unsigned mode);
};

// Runs c over every value of xs under each mode in modes.  The values go in
// chunks through the group v8 (LMUL 2 for the wider side) with vl a random
// length up to the chunk, masked or not, the rest of the register file
// random: active elements must hold their expected results, inactive and
// tail elements and every other register must keep their bytes, and fflags
// must be the OR of the active elements' flags.  chunk 1 pins each value's
// own flags.
template <class G>
void run_conversion(fp_hart_t& h, const conv_case_t& c, const std::vector<uint64_t>& xs, std::initializer_list<unsigned> modes,
                    unsigned chunk, G& g) {
  const unsigned vd = 16, vs2 = 8;
  // LMUL 1 at the narrower width: the wider group is v8..v9 or v16..v17.
  const unsigned lmul_field = 0;
  const unsigned vl_max = unsigned(h.vu().vlenb) / std::min(c.s, c.d);
  h.config(vtype_of(c.sew_field, lmul_field), vl_max);
  const reg_t vlmax = h.vu().vl->read();
  chunk = std::min<unsigned>(chunk, unsigned(vlmax));
  const uint32_t bits_vm = enc_cvt(c.code, true, vd, vs2), bits_m = enc_cvt(c.code, false, vd, vs2);
  const insn_func_t fn_vm = build_of(vrow_of(bits_vm)->desc, LOGGED_RV64I);
  const insn_func_t fn_m = build_of(vrow_of(bits_m)->desc, LOGGED_RV64I);
  const uint64_t dmask = c.d == 8 ? ~0ull : (1ull << (8 * c.d)) - 1;
  for (unsigned mode : modes) {
    h.frm(mode);
    for (size_t at = 0; at < xs.size(); at += chunk) {
      const size_t n = std::min<size_t>(chunk, xs.size() - at);
      const bool masked = chunk > 1 && (g() & 1);
      if ((at / chunk) % 64 == 0) h.scramble(g);
      // The tail and mask policy bits change nothing: inactive and tail
      // elements keep their bytes either way.
      h.config(vtype_of(c.sew_field, lmul_field, g() & 1, g() & 1), n);
      for (size_t i = 0; i < n; ++i) h.put(vs2, i, 8 * c.s, xs[at + i]);
      const auto before = h.regfile();
      h.clear_fflags();
      try {
        (masked ? fn_m : fn_vm)(h.hart.get(), insn_t(masked ? bits_m : bits_vm), VRAM);
      } catch (insn_trap_t& t) {
        ADD_FAILURE() << c.name << ": trap " << t.cause;
        return;
      }
      uint32_t flags = 0;
      auto model = before;
      const unsigned vlenb = unsigned(h.vu().vlenb);
      for (size_t i = 0; i < n; ++i) {
        if (masked && !((before[i / 8] >> (i % 8)) & 1)) continue;
        const res_t e = c.expect(xs[at + i], mode);
        flags |= e.flags;
        const uint64_t v = e.bits & dmask;
        memcpy(model.data() + vd * vlenb + i * c.d, &v, c.d);
        if (!masked && chunk == 1) {
          const uint64_t got = h.get(vd, i, 8 * c.d);
          if (got != v || h.fflags() != e.flags) {
            ADD_FAILURE() << c.name << " mode " << mode << std::hex << " x 0x" << xs[at + i] << ": got 0x" << got
                          << " flags 0x" << h.fflags() << ", expected " << e;
            return;
          }
        }
      }
      if (h.regfile() != model || h.fflags() != flags) {
        ADD_FAILURE() << c.name << " mode " << mode << std::hex << " chunk from x 0x" << xs[at] << " masked " << masked
                      << ": fflags 0x" << h.fflags() << " expected 0x" << flags;
        return;
      }
    }
  }
}

// Random and special values of a float format (by width in bytes).
inline std::vector<uint64_t> float_values(unsigned bytes, std::mt19937_64& g, size_t n) {
  std::vector<uint64_t> v;
  const fmt_t f = bytes == 2 ? F16 : bytes == 4 ? F32 : F64;
  const uint64_t s = f.sign_bit();
  for (uint64_t b : {uint64_t(0), f.inf(), f.max_finite(), uint64_t(1), f.canonical_nan(), f.inf() | 1,
                     f.inf() | (uint64_t(1) << (f.mbits - 2)), uint64_t(1) << f.mbits, (uint64_t(1) << f.mbits) - 1})
    v.push_back(b), v.push_back(b | s);
  // Integers and half-integers around the integer ranges the conversions meet.
  for (int e : {7, 8, 15, 16, 31, 32, 52, 53, 63, 64}) {
    for (double d : {std::ldexp(1.0, e), std::ldexp(1.0, e) - 1, std::ldexp(1.0, e) - 0.5, std::ldexp(1.0, e) + 1,
                     std::ldexp(1.0, e) + 0.5}) {
      for (double sd : {d, -d}) {
        if (bytes == 8) v.push_back(bits_of(sd));
        if (bytes == 4) v.push_back(bits_of(float(sd)));
      }
    }
  }
  for (double d : {0.5, 1.5, 2.5, -0.3, -0.5, -1.0, -1.5, 0.49999997, 2.7, -2.7, 3.9})
    v.push_back(bytes == 8 ? bits_of(d) : bits_of(float(d)));
  while (v.size() < n) {
    uint64_t b = g();
    if (bytes < 8) b &= (1ull << (8 * bytes)) - 1;
    if (g() % 2) {  // a value of moderate exponent, likely in an integer range
      const unsigned span = g() % 80;
      const uint64_t e = uint64_t(f.bias() - 4 + span) & ((1u << f.ebits) - 1);
      b = (b & ~(f.inf())) | (e << f.mbits);
    }
    v.push_back(b);
  }
  return v;
}

// The source value of a float format as its decoded exact value.
inline res_t expect_round(fmt_t src, fmt_t dst, uint64_t x, unsigned mode) { return round_to(dst, decode(src, x), mode); }
inline res_t expect_int(fmt_t src, uint64_t x, unsigned n, bool sgn, unsigned mode) {
  return to_int(decode(src, x), n, sgn, mode);
}
inline int64_t sext(uint64_t v, unsigned bytes) {
  return bytes == 8 ? int64_t(v) : int64_t(v << (64 - 8 * bytes)) >> (64 - 8 * bytes);
}

}  // namespace vfc
