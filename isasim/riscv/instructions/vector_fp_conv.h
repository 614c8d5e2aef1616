// The vector floating-point conversions (single-width, widening,
// narrowing), the widening arithmetic and the bfloat16 forms, on top of the
// vector floating-point frame (vector_fp_frame.h).
//
// The single-width conversions run the frame's own order (vfp_order).  The
// forms with a wide operand run order W instead: the vector-state tests
// and the configuration entry first (so every later failure leaves VS
// Dirty and the marker), then the shape of the wide and narrow groups, then
// the family's gate (the enable of SEW and the permission check, in the
// family's order), optionally the vector-state tests and the entry once
// more, then the rounding-mode test, the elements and vstart := 0.
#pragma once

#include <algorithm>
#include <cstdint>

#include "riscv/instructions/vector_fp_frame.h"
#include "riscv/instructions/vector_int.h"
#include "riscv/instructions/vector_narrow.h"
#include "riscv/instructions/vector_widen.h"

// ---- order W and the wide shapes ----------------------------------------------------
template <class Shape, class Gate, class Elements>
void vfp_order_w(vframe_t& f, bool entry_again, Shape&& shape, Gate&& gate, Elements&& elements) {
  f.prologue(false);
  f.config_entry();
  shape();
  gate();
  if (entry_again) {
    f.prologue(false);
    f.config_entry();
  }
  vfp_frm_check(f);
  elements();
  f.epilogue();
}

// ---- the enables of the conversions with a wide operand --------------------------------
// What admits a widening or narrowing conversion at SEW 8, 16 and 32: a
// vector extension bit, or a letter of the current misa.
enum class vfp_need_t : uint8_t { never, zvfh, zvfhmin, misa_f, misa_d };
struct vfp_needs_t {
  vfp_need_t sew8, sew16, sew32;
};
inline bool vfp_need_met(const vframe_t& f, const vfp_needs_t& t) {
  vfp_need_t n;
  switch (f.vu.vsew) {
    case 8: n = t.sew8; break;
    case 16: n = t.sew16; break;
    case 32: n = t.sew32; break;
    default: return false;
  }
  switch (n) {
    case vfp_need_t::zvfh: return f.p->extension_enabled(EXT_ZVFH);
    case vfp_need_t::zvfhmin: return f.p->extension_enabled(EXT_ZVFHMIN);
    case vfp_need_t::misa_f: return f.p->extension_enabled('F');
    case vfp_need_t::misa_d: return f.p->extension_enabled('D');
    case vfp_need_t::never: break;
  }
  return false;
}

// ---- conversions -------------------------------------------------------------------
// The conversion of one element, by kind.
enum class vcvt_t { f_f, rod_f_f, f_x, f_xu, x_f, xu_f, rtz_x_f, rtz_xu_f };

constexpr bool vcvt_to_int(vcvt_t k) {
  return k == vcvt_t::x_f || k == vcvt_t::xu_f || k == vcvt_t::rtz_x_f || k == vcvt_t::rtz_xu_f;
}
constexpr bool vcvt_signed(vcvt_t k) {
  return k == vcvt_t::f_x || k == vcvt_t::x_f || k == vcvt_t::rtz_x_f;
}
constexpr bool vcvt_rtz(vcvt_t k) { return k == vcvt_t::rtz_x_f || k == vcvt_t::rtz_xu_f; }

// The floating-point format of an element of B bytes.
template <unsigned B>
using vfp_fmt_t =
    std::conditional_t<B == 2, float16_t, std::conditional_t<B == 4, float32_t, float64_t>>;

// Source S bytes, destination D bytes: the pairs the library serves.
template <vcvt_t K, unsigned S, unsigned D>
constexpr bool vcvt_exists() {
  if constexpr (K == vcvt_t::f_f || K == vcvt_t::rod_f_f)
    return (S == 2 && D == 4) || (S == 4 && D == 8) || (S == 4 && D == 2) || (S == 8 && D == 4);
  else if constexpr (vcvt_to_int(K))
    return S >= 2 && (D == S || D == 2 * S || 2 * D == S);
  else
    return D >= 2 && (D == S || D == 2 * S || 2 * D == S);
}

// One element x (raw bits of S bytes) converted to D bytes.  The integer
// results use the mode of the library (the frame's frm) or, rtz forms,
// toward zero, with inexact reported; the integer-to-float and float-to-
// float conversions round by the library's mode.
template <vcvt_t K, unsigned S, unsigned D>
uint64_t vcvt_element(uint64_t x) {
  if constexpr (K == vcvt_t::f_f || K == vcvt_t::rod_f_f) {
    const auto a = fp_from_bits<vfp_fmt_t<S>>(x);
    if constexpr (S == 2) return f16_to_f32(a).v;
    if constexpr (S == 4 && D == 8) return f32_to_f64(a).v;
    if constexpr (S == 4 && D == 2) return f32_to_f16(a).v;
    if constexpr (S == 8) return f64_to_f32(a).v;
  } else if constexpr (vcvt_to_int(K)) {
    const auto a = fp_from_bits<vfp_fmt_t<S>>(x);
    const uint8_t mode = vcvt_rtz(K) ? uint8_t(softfloat_round_minMag) : softfloat_roundingMode;
    if constexpr (vcvt_signed(K)) {
      if constexpr (S == 2 && D == 1) return uint8_t(f16_to_i8(a, mode, true));
      if constexpr (S == 2 && D == 2) return uint16_t(f16_to_i16(a, mode, true));
      if constexpr (S == 2 && D == 4) return uint32_t(f16_to_i32(a, mode, true));
      if constexpr (S == 4 && D == 2) return uint16_t(f32_to_i16(a, mode, true));
      if constexpr (S == 4 && D == 4) return uint32_t(f32_to_i32(a, mode, true));
      if constexpr (S == 4 && D == 8) return uint64_t(f32_to_i64(a, mode, true));
      if constexpr (S == 8 && D == 4) return uint32_t(f64_to_i32(a, mode, true));
      if constexpr (S == 8 && D == 8) return uint64_t(f64_to_i64(a, mode, true));
    } else {
      if constexpr (S == 2 && D == 1) return uint8_t(f16_to_ui8(a, mode, true));
      if constexpr (S == 2 && D == 2) return uint16_t(f16_to_ui16(a, mode, true));
      if constexpr (S == 2 && D == 4) return uint32_t(f16_to_ui32(a, mode, true));
      if constexpr (S == 4 && D == 2) return uint16_t(f32_to_ui16(a, mode, true));
      if constexpr (S == 4 && D == 4) return uint32_t(f32_to_ui32(a, mode, true));
      if constexpr (S == 4 && D == 8) return uint64_t(f32_to_ui64(a, mode, true));
      if constexpr (S == 8 && D == 4) return uint32_t(f64_to_ui32(a, mode, true));
      if constexpr (S == 8 && D == 8) return uint64_t(f64_to_ui64(a, mode, true));
    }
  } else if constexpr (vcvt_signed(K)) {
    // Integer sources narrower than 64 bits go through the 32-bit routines.
    const int64_t v = S == 8   ? int64_t(x)
                      : S == 4 ? int64_t(int32_t(x))
                      : S == 2 ? int64_t(int16_t(x))
                               : int64_t(int8_t(x));
    if constexpr (D == 2) return i32_to_f16(int32_t(v)).v;
    if constexpr (D == 4 && S == 8) return i64_to_f32(v).v;
    if constexpr (D == 4 && S < 8) return i32_to_f32(int32_t(v)).v;
    if constexpr (D == 8 && S == 8) return i64_to_f64(v).v;
    if constexpr (D == 8 && S < 8) return i32_to_f64(int32_t(v)).v;
  } else {
    if constexpr (D == 2) return ui32_to_f16(uint32_t(x)).v;
    if constexpr (D == 4 && S == 8) return ui64_to_f32(x).v;
    if constexpr (D == 4 && S < 8) return ui32_to_f32(uint32_t(x)).v;
    if constexpr (D == 8 && S == 8) return ui64_to_f64(x).v;
    if constexpr (D == 8 && S < 8) return ui32_to_f64(uint32_t(x)).v;
  }
  return 0;
}

// The element loop of a conversion from S-byte to D-byte elements: per
// active element vs2[i] is read, then vd[i] is taken for writing (so a
// destination over its own source converts in place), the round-to-odd
// form stores its mode, the result is stored; flags accrue after it.
template <vcvt_t K, unsigned S, unsigned D>
void vcvt_elements(vframe_t& f) {
  if constexpr (vcvt_exists<K, S, D>()) {
    vfp_loop(f, [&](reg_t i) {
      const uint64_t x = f.vu.elt<vuint_t<S>>(f.vs2, i);
      auto& d = f.vu.elt<vuint_t<D>>(f.vd, i, true);
      if constexpr (K == vcvt_t::rod_f_f) softfloat_roundingMode = softfloat_round_odd;
      d = vuint_t<D>(vcvt_element<K, S, D>(x));
    });
  }
}

// vfcvt.*: SEW to SEW in the frame's order, the same-width shape (no
// overlap rule: every element is read and written at its own index).
template <vcvt_t K>
void vfp_convert(vframe_t& f) {
  vfp_order(
      f, [&] { f.shape_same_width(false); },
      [&] {
        switch (f.vu.vsew) {
          case 16: vcvt_elements<K, 2, 2>(f); break;
          case 32: vcvt_elements<K, 4, 4>(f); break;
          case 64: vcvt_elements<K, 8, 8>(f); break;
        }
      });
}

// vfwcvt.*: SEW to 2 * SEW in order W; the enable of SEW, then the
// permission check.
template <vcvt_t K>
void vfp_wconvert(vframe_t& f, vfp_needs_t needs) {
  vfp_order_w(
      f, false, [&] { shape_widen(f, false, false); },
      [&] {
        f.require(vfp_need_met(f, needs));
        vfp_permission(f);
      },
      [&] {
        switch (f.vu.vsew) {
          case 8: vcvt_elements<K, 1, 2>(f); break;
          case 16: vcvt_elements<K, 2, 4>(f); break;
          case 32: vcvt_elements<K, 4, 8>(f); break;
        }
      });
}

// vfncvt.*: 2 * SEW to SEW in order W with the narrowing shape; the enable
// of SEW, then the permission check.
template <vcvt_t K>
void vfp_nconvert(vframe_t& f, vfp_needs_t needs) {
  vfp_order_w(
      f, false, [&] { shape_narrow(f, false); },
      [&] {
        f.require(vfp_need_met(f, needs));
        vfp_permission(f);
      },
      [&] {
        switch (f.vu.vsew) {
          case 8: vcvt_elements<K, 2, 1>(f); break;
          case 16: vcvt_elements<K, 4, 2>(f); break;
          case 32: vcvt_elements<K, 8, 4>(f); break;
        }
      });
}

// ---- widening arithmetic ---------------------------------------------------------------
// The operand shapes: vs2 narrow (.vv, .vf) or wide (.wv, .wf); the third
// operand vs1[i] (narrow) or the scalar.
enum class vfw_form_t { vv, vf, wv, wf };

constexpr bool vfw_wide_vs2(vfw_form_t k) { return k == vfw_form_t::wv || k == vfw_form_t::wf; }
constexpr bool vfw_has_vs1(vfw_form_t k) { return k == vfw_form_t::vv || k == vfw_form_t::wv; }

// Widening arithmetic in order W: the permission check, then the enable of
// SEW (Zvfh for 16, the vector floating point of 32), then the vector
// state and entry again.  Per active element: vd[i] taken for writing at
// 2 * SEW, a := vs2[i] (widened unless already wide), b := vs1[i] or the
// scalar widened (the scalar read under the NaN-box rule of SEW, each
// time), then vd[i] := op(lib, a, b, old vd[i]) at 2 * SEW.
template <vfw_form_t K, class Op>
void vfp_widening(vframe_t& f, Op op) {
  vfp_order_w(
      f, true, [&] { shape_widen(f, vfw_wide_vs2(K), vfw_has_vs1(K)); },
      [&] {
        vfp_permission(f);
        vfp_require_sew(f);
      },
      [&] {
        auto run = [&](auto tag) {
          using T = decltype(tag);
          using L = vfp_lib<T>;
          using W = typename L::wide;
          vfp_loop(f, [&](reg_t i) {
            W& d = f.vu.elt<W>(f.vd, i, true);
            W a;
            if constexpr (vfw_wide_vs2(K))
              a = f.vu.elt<W>(f.vs2, i);
            else
              a = L::widen(f.vu.elt<T>(f.vs2, i));
            W b;
            if constexpr (vfw_has_vs1(K))
              b = L::widen(f.vu.elt<T>(f.vs1, i));
            else
              b = L::widen(vfp_scalar<T>(f));
            d = op(vfp_lib<W>{}, a, b, d);
          });
        };
        if (f.vu.vsew == 16)
          run(float16_t{});
        else if (f.vu.vsew == 32)
          run(float32_t{});
      });
}

// ---- bfloat16 ----------------------------------------------------------------------------
// vfwcvtbf16.f.f.v and vfncvtbf16.f.f.w: order W with the widening or the
// narrowing shape; SEW 16, Zvfbfmin, the permission check, the vector state
// and entry again.  Per active element the source is read before the
// destination reference (in place with vd = vs2 for the narrowing form).
template <bool WIDEN>
void vfp_bf16_convert(vframe_t& f) {
  vfp_order_w(
      f, true,
      [&] {
        if (WIDEN)
          shape_widen(f, false, false);
        else
          shape_narrow(f, false);
      },
      [&] {
        f.require(f.vu.vsew == 16);
        f.require_column();
        vfp_permission(f);
      },
      [&] {
        vfp_loop(f, [&](reg_t i) {
          if constexpr (WIDEN) {
            const bfloat16_t x{f.vu.elt<uint16_t>(f.vs2, i)};
            f.vu.elt<uint32_t>(f.vd, i, true) = bf16_to_f32(x).v;
          } else {
            const float32_t x = f.vu.elt<float32_t>(f.vs2, i);
            f.vu.elt<uint16_t>(f.vd, i, true) = f32_to_bf16(x).v;
          }
        });
      });
}

// vfwmaccbf16: the checks of vfwmacc up to its permission check, then SEW
// 16 and Zvfbfwma, the vector state and entry again.  Per active element:
// vd[i] for writing, a := vs2[i] and b := vs1[i] or the scalar (NaN-boxed
// at 16 bits; not boxed reads as the bfloat16 canonical NaN), both widened
// to binary32; vd[i] := b * a + vd[i] with one rounding.
template <bool VV>
void vfp_bf16_macc(vframe_t& f) {
  vfp_order_w(
      f, true, [&] { shape_widen(f, false, VV); },
      [&] {
        vfp_permission(f);
        f.require(f.vu.vsew == 16);
        f.require_column();
      },
      [&] {
        vfp_loop(f, [&](reg_t i) {
          float32_t& d = f.vu.elt<float32_t>(f.vd, i, true);
          const float32_t a = bf16_to_f32(bfloat16_t{f.vu.elt<uint16_t>(f.vs2, i)});
          const bfloat16_t bb =
              VV ? bfloat16_t{f.vu.elt<uint16_t>(f.vs1, i)} : fp_unbox<bfloat16_t>(f.s.fpr[f.rs1]);
          d = f32_mulAdd(bf16_to_f32(bb), a, d);
        });
      });
}
