// A hart with the floating-point unit on, the floating-point instruction
// encodings worked from the ISA's encoding tables, and the three places a
// value can live: an f register (NaN-boxed), one x register (Zfinx), or an
// RV32 even/odd register pair (Zdinx).
#pragma once

#include <cfenv>
#include <cmath>
#include <cstring>

#include "intcore_fixture.h"

constexpr reg_t ALL = ~reg_t(0);
constexpr uint32_t OP_FP = 0x53;
constexpr uint32_t FLAG_NX = 1, FLAG_UF = 2, FLAG_OF = 4, FLAG_DZ = 8, FLAG_NV = 16;
enum fmt_t : unsigned { S = 0, D = 1, H = 2, Q = 3 };

// OP-FP: funct5, fmt, rs2, rs1, rm, rd.
inline uint32_t fop(uint32_t f5, unsigned fmt, unsigned rs2, unsigned rs1, unsigned rm, unsigned rd) {
  return enc_r((f5 << 2) | fmt, rs2, rs1, rm, rd, OP_FP);
}
// The fused multiply-adds: opcode 0x43 fmadd, 0x47 fmsub, 0x4b fnmsub, 0x4f fnmadd.
inline uint32_t fop4(uint32_t opcode, unsigned fmt, unsigned rs3, unsigned rs2, unsigned rs1, unsigned rm,
                     unsigned rd) {
  return (rs3 << 27) | (fmt << 25) | (rs2 << 20) | (rs1 << 15) | (rm << 12) | (rd << 7) | opcode;
}
constexpr uint32_t F_ADD = 0, F_SUB = 1, F_MUL = 2, F_DIV = 3, F_SGNJ = 4, F_MINMAX = 5, F_CVT_FF = 8,
                   F_SQRT = 11, F_CMP = 0x14, F_CVT_TO_INT = 0x18, F_CVT_FROM_INT = 0x1a, F_MV_X = 0x1c,
                   F_MV_F = 0x1e;
constexpr uint32_t OP_FMADD = 0x43, OP_FMSUB = 0x47, OP_FNMSUB = 0x4b, OP_FNMADD = 0x4f;
constexpr unsigned RNE = 0, RTZ = 1, RDN = 2, RUP = 3, RMM = 4, DYN = 7;

inline reg_t sext(uint64_t v, unsigned w) { return w == 64 ? v : reg_t(int64_t(v << (64 - w)) >> (64 - w)); }

// Where the floating-point operands of a test live.
enum form_t { IN_F, IN_X };

struct fp_fixture_t : intcore_fixture_t {
  explicit fp_fixture_t(const char* isa, bool logged = false, const char* priv = "MSU")
      : intcore_fixture_t(isa, priv) {
    fs(1);  // Initial
    if (logged) hart->enable_log_commits();
  }
  void fs(unsigned v) { st().mstatus->write((st().mstatus->read() & ~MSTATUS_FS) | (reg_t(v) << 13)); }
  unsigned fs() { return unsigned((st().mstatus->read() & MSTATUS_FS) >> 13); }
  reg_t fflags() { return st().fflags->read(); }
  bool xlen32() { return hart->get_xlen() == 32; }
  bool zfinx() { return hart->extension_enabled(EXT_ZFINX); }

  // Puts a w-bit value into register r of its form: boxed in an f register,
  // the low bits of an x register, or an RV32 pair for 64 bits.
  void put(unsigned r, uint64_t v, unsigned w) {
    if (!zfinx()) {
      st().fpr[r] = float128_t{{w == 64 ? v : (v | (ALL << w)), ALL}};
    } else if (w == 64 && xlen32()) {
      if (r) x(r) = sext(v & 0xffffffff, 32), x(r + 1) = sext(v >> 32, 32);
    } else {
      x(r) = xlen32() ? sext(v, 32) : v;
    }
  }
  // The w-bit result in register r of its form, checking how it is held:
  // boxed in an f register, sign-extended in x registers.
  uint64_t get(unsigned r, unsigned w) {
    const uint64_t mask = w == 64 ? ALL : (uint64_t(1) << w) - 1;
    if (!zfinx()) {
      const float128_t img = st().fpr[r];
      EXPECT_EQ(img.v[1], ALL) << "boxed: high word";
      if (w < 64) {
        EXPECT_EQ(img.v[0] | mask, ALL) << "boxed: low word";
      }
      return img.v[0] & mask;
    }
    if (w == 64 && xlen32()) {
      EXPECT_EQ(x(r), sext(x(r) & 0xffffffff, 32));
      EXPECT_EQ(x(r + 1), sext(x(r + 1) & 0xffffffff, 32));
      return (x(r) & 0xffffffff) | (x(r + 1) << 32);
    }
    EXPECT_EQ(x(r), sext(x(r) & mask, w)) << "sign-extended from bit " << w - 1;
    return x(r) & mask;
  }
};

// Host floating point: flags in the RISC-V bit positions.
inline uint32_t host_flags() {
  const int e = std::fetestexcept(FE_ALL_EXCEPT);
  return ((e & FE_INEXACT) ? FLAG_NX : 0) | ((e & FE_UNDERFLOW) ? FLAG_UF : 0) |
         ((e & FE_OVERFLOW) ? FLAG_OF : 0) | ((e & FE_DIVBYZERO) ? FLAG_DZ : 0) |
         ((e & FE_INVALID) ? FLAG_NV : 0);
}
inline int host_mode(unsigned rm) {
  switch (rm) {
    case RNE:
      return FE_TONEAREST;
    case RTZ:
      return FE_TOWARDZERO;
    case RDN:
      return FE_DOWNWARD;
    default:
      return FE_UPWARD;
  }
}
// Runs f under rounding mode rm with clear flags; restores the default mode.
template <class F>
auto under(unsigned rm, F f) {
  std::fesetround(host_mode(rm));
  std::feclearexcept(FE_ALL_EXCEPT);
  auto r = f();
  const uint32_t fl = host_flags();
  std::fesetround(FE_TONEAREST);
  return std::make_pair(r, fl);
}

template <typename To, typename From>
To bits_as(From v) {
  static_assert(sizeof(To) == sizeof(From));
  To t;
  memcpy(&t, &v, sizeof t);
  return t;
}

// Conversion to an n-bit integer by the ISA rules: rounded by rm, NaN and
// positive overflow give the maximum, negative overflow the minimum, both
// invalid without inexact; otherwise inexact when the value changed.
template <typename HT>
inline std::pair<uint64_t, uint32_t> to_int_model(HT a, unsigned rm, unsigned n, bool is_signed) {
  const long double hi = is_signed ? std::ldexp(1.0L, n - 1) : std::ldexp(1.0L, n);
  const long double lo = is_signed ? -hi : 0;
  const uint64_t max = is_signed ? (uint64_t(1) << (n - 1)) - 1 : (n == 64 ? ALL : (uint64_t(1) << n) - 1);
  const uint64_t min = is_signed ? uint64_t(1) << (n - 1) : 0;
  if (std::isnan(a)) return {max, FLAG_NV};
  long double r;
  if (rm == RMM)
    r = std::round((long double)a);
  else
    r = under(rm, [&] { return std::nearbyint((long double)a); }).first;
  if (r >= hi) return {max, FLAG_NV};
  if (r < lo) return {min, FLAG_NV};
  const uint64_t v = is_signed ? uint64_t(int64_t(r)) : uint64_t(r);
  return {v, r != (long double)a ? FLAG_NX : 0};
}
