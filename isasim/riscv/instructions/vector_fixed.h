// Vector fixed point: the rounding mode from vxrm, the rounded right shift
// of an exact intermediate, clamping to the element range with the sticky
// vxsat flag, and the element loops of the same-width and narrowing forms.
//
// Intermediates are exact 128-bit signed values: the SEW + 1-bit sums and
// differences, the 2*SEW-bit products of vsmul and the rounding sums of
// 64-bit sources all fit, so no carry is ever lost.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "riscv/instructions/vector_narrow.h"

// The fixed-point rounding modes, by their vxrm encodings.
enum class vxrm_t { rnu = 0, rne = 1, rdn = 2, rod = 3 };

// The current rounding mode: vxrm is read through its CSR object (its value
// is always 0..3; anything else would round down).
inline vxrm_t vxrm_mode(const vframe_t& f) {
  switch (f.vu.vxrm->read()) {
    case 3: return vxrm_t::rod;
    case 1: return vxrm_t::rne;
    case 0: return vxrm_t::rnu;
    default: return vxrm_t::rdn;
  }
}

// The exact value of an element, sign- or zero-extended by its type.
template <class T>
__int128 vfix_wide(T v) {
  return __int128(v);
}

// v shifted right by d bits (floor division by 2^d), plus the increment of
// the rounding mode, formed exactly.
inline __int128 vfix_roundoff(__int128 v, unsigned d, vxrm_t m) {
  if (d == 0) return v;
  const unsigned __int128 u = (unsigned __int128)v;
  const unsigned __int128 one = 1;
  const bool half = (u >> (d - 1)) & 1;                           // bit d - 1
  const bool below_half = d > 1 && (u & ((one << (d - 1)) - 1));  // bits d - 2 .. 0
  const bool lsb = (u >> d) & 1;                                  // bit d
  bool r = false;
  switch (m) {
    case vxrm_t::rnu: r = half; break;
    case vxrm_t::rne: r = half && (below_half || lsb); break;
    case vxrm_t::rdn: r = false; break;
    case vxrm_t::rod: r = !lsb && (half || below_half); break;
  }
  return (v >> d) + r;
}

// The value stored for an exact result r in an element of type T: r itself
// when T holds it, else the nearest bound of T, with vxsat set.
template <class T>
T vfix_clamp(const vframe_t& f, __int128 r) {
  constexpr __int128 lo = std::numeric_limits<T>::min();
  constexpr __int128 hi = std::numeric_limits<T>::max();
  if (r < lo || r > hi) {
    f.vu.vxsat->write(1);
    return r < lo ? T(lo) : T(hi);
  }
  return T(r);
}

// What a fixed-point element operation does beside its arithmetic: read
// vxrm (rounding forms) and clamp to the element range (saturating forms;
// the others keep the low SEW bits).
struct vfix_kind_t {
  bool rounds;
  bool saturates;
};
inline constexpr vfix_kind_t vfix_round{true, false};
inline constexpr vfix_kind_t vfix_saturate{false, true};
inline constexpr vfix_kind_t vfix_round_saturate{true, true};

// Same-width fixed point, the single-width arithmetic of order A with vxrm
// read after vs2[i]: vd[i] := fn(vs2[i], operand, mode), an exact value,
// stored as its low SEW bits or clamped.  T is signed or unsigned as the
// form reads its elements.
template <bool SIGNED, vop_t OP, vfix_kind_t K, class Fn>
void fixed_same_width(vframe_t& f, Fn fn) {
  single_width<SIGNED, OP>(f, [&](auto a, auto o, auto) {
    using T = decltype(a);
    const vxrm_t m = K.rounds ? vxrm_mode(f) : vxrm_t::rdn;
    const __int128 r = fn(a, o, m);
    if constexpr (K.saturates)
      return vfix_clamp<T>(f, r);
    else
      return T(r);
  });
}

// vnclip / vnclipu in order B with the narrowing shapes: for every active
// element, the destination reference (SEW), vs2[i] (2*SEW), the shift
// operand (masked to 2*SEW - 1), then vxrm; vd[i] := the rounded shift
// clamped to the SEW-bit range.
template <bool SIGNED, vop_t OP>
void fixed_clip(vframe_t& f) {
  wide_elements<SIGNED>(
      f, [&] { shape_narrow(f, OP == vop_t::vv); },
      [&](auto t, auto uw, reg_t i) {
        using T = decltype(t);
        using W = std::conditional_t<SIGNED, std::make_signed_t<decltype(uw)>, decltype(uw)>;
        T& d = f.vu.elt<T>(f.vd, i, true);
        const W a = f.vu.elt<W>(f.vs2, i);
        const unsigned sh = unsigned(operand<T, OP>(f, i)) & (16 * sizeof(T) - 1);
        const vxrm_t m = vxrm_mode(f);
        d = vfix_clamp<T>(f, vfix_roundoff(vfix_wide(a), sh, m));
      });
}
