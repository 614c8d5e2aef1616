// A hart with the vector unit and the floating-point state on, the vector
// floating-point encodings worked from the ISA's encoding tables, and the
// host's floating point as the reference: binary32/64 under the four IEEE
// rounding modes through fenv, binary16 through the compiler's _Float16.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstring>
#include <utility>

#include "vector_fixture.h"

constexpr reg_t ALL = ~reg_t(0);
constexpr uint32_t FLAG_NX = 1, FLAG_UF = 2, FLAG_OF = 4, FLAG_DZ = 8, FLAG_NV = 16;
constexpr unsigned RNE = 0, RTZ = 1, RDN = 2, RUP = 3, RMM = 4;

// funct3 of the floating-point OP-V forms.
constexpr uint32_t OPFVV = 1, OPFVF = 5;

// vtype field of SEW 16, 32, 64.
inline unsigned sew_field(unsigned sew) { return sew == 16 ? 1 : sew == 32 ? 2 : sew == 64 ? 3 : 0; }

// The canonical NaN and the sign bit of a width.
inline uint64_t canon_nan(unsigned sew) {
  return sew == 16 ? 0x7e00 : sew == 32 ? 0x7fc00000 : 0x7ff8000000000000;
}
inline uint64_t sign_bit(unsigned sew) { return uint64_t(1) << (sew - 1); }
inline uint64_t width_mask(unsigned sew) { return sew == 64 ? ALL : (uint64_t(1) << sew) - 1; }

struct vfp_fixture_t : vector_fixture_t {
  explicit vfp_fixture_t(const char* isa, bool logged = false) : vector_fixture_t(isa) {
    fs(1);  // Initial
    if (logged) hart->enable_log_commits();
  }
  // mstatus.FS: 0 Off, 1 Initial, 2 Clean, 3 Dirty.
  void fs(unsigned v) { st().mstatus->write((st().mstatus->read() & ~MSTATUS_FS) | (reg_t(v) << 13)); }
  unsigned fs() { return unsigned((st().mstatus->read() & MSTATUS_FS) >> 13); }
  reg_t fflags() { return st().fflags->read(); }
  void fflags(reg_t v) { st().fflags->write(v); }
  void frm(reg_t v) { st().frm->write(v); }
  // f[r] holding a w-bit value NaN-boxed.
  void setf(unsigned r, uint64_t v, unsigned w) {
    st().fpr[r] = float128_t{{w == 64 ? v : (v | (ALL << w)), ALL}};
  }
  // Sets SEW (16, 32, 64), the LMUL field and vl = min(avl, VLMAX).
  void vconfig(unsigned sew, unsigned lmul_field, reg_t avl, bool vta = false, bool vma = false) {
    config(vtype_of(sew_field(sew), lmul_field, vta, vma), avl);
  }
  void mask_bit(reg_t i, bool v) {
    uint8_t& b = vreg(0)[i / 8];
    b = uint8_t((b & ~(1u << (i % 8))) | (unsigned(v) << (i % 8)));
  }
  bool bit(unsigned r, reg_t i) { return (vreg(r)[i / 8] >> (i % 8)) & 1; }
};

// ---- host reference ----------------------------------------------------------------
inline uint32_t host_flags() {
  const int e = std::fetestexcept(FE_ALL_EXCEPT);
  return ((e & FE_INEXACT) ? FLAG_NX : 0) | ((e & FE_UNDERFLOW) ? FLAG_UF : 0) |
         ((e & FE_OVERFLOW) ? FLAG_OF : 0) | ((e & FE_DIVBYZERO) ? FLAG_DZ : 0) |
         ((e & FE_INVALID) ? FLAG_NV : 0);
}
inline int host_mode(unsigned rm) {
  switch (rm) {
    case RNE: return FE_TONEAREST;
    case RTZ: return FE_TOWARDZERO;
    case RDN: return FE_DOWNWARD;
    default: return FE_UPWARD;
  }
}
// Runs f under rounding mode rm with clear flags; answers its value and the
// flags raised; restores the default mode.
template <class F>
auto under(unsigned rm, F f) {
  std::fesetround(host_mode(rm));
  std::feclearexcept(FE_ALL_EXCEPT);
  auto r = f();
  const uint32_t fl = host_flags();
  std::fesetround(FE_TONEAREST);
  return std::make_pair(r, fl);
}

template <class H>
H host_of(uint64_t bits) {
  H h;
  memcpy(&h, &bits, sizeof h);
  return h;
}
template <class H>
uint64_t bits_of(H h) {
  uint64_t b = 0;
  memcpy(&b, &h, sizeof h);
  return b;
}
// f(H{}) with the host type of a width.
template <class F>
auto by_host(unsigned sew, F&& f) {
  if (sew == 16) return f(_Float16{});
  if (sew == 32) return f(float{});
  return f(double{});
}

// A NaN of width sew; quiet or signalling.
inline bool is_nan(uint64_t v, unsigned sew) {
  const unsigned m = sew == 16 ? 10 : sew == 32 ? 23 : 52;
  const uint64_t e = (width_mask(sew) >> 1) >> m;
  return ((v >> m) & e) == e && (v & ((uint64_t(1) << m) - 1)) != 0;
}
inline bool is_snan(uint64_t v, unsigned sew) {
  const unsigned m = sew == 16 ? 10 : sew == 32 ? 23 : 52;
  return is_nan(v, sew) && !((v >> (m - 1)) & 1);
}
