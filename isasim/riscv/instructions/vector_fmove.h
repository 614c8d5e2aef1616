// The vector moves and one-element slides with a floating-point scalar:
// vfmv.f.s, vfmv.s.f, vfslide1up.vf and vfslide1down.vf.  They add the
// floating-point checks of the scalar handlers (FS on, the element width's
// extension, a valid frm) to the vector frame; the scalar goes in and out of
// the f registers by the NaN-boxing rule of the scalar frame (the ISA-string
// rules admit no vector floating point together with Zfinx, so the scalar
// is never an x register).
#pragma once

#include <cstdint>

#include "riscv/instructions/vector_fp_frame.h"

// The element width's extension for the scalar moves: Zvfh for 16 bits, F
// for 32 and D for 64 (the letters as misa has them now).
inline void vfp_move_sew(const vframe_t& f) {
  switch (f.vu.vsew) {
    case 16: f.require(f.p->extension_enabled(EXT_ZVFH)); break;
    case 32: f.require(f.p->extension_enabled('F')); break;
    case 64: f.require(f.p->extension_enabled('D')); break;
    default: f.illegal();
  }
}

// vfmv.f.s up to the register write: the prologue without the SEW test, the
// configuration entry, the permission, width and frm checks; answers
// element 0 of vs2 NaN-boxed into a 128-bit image (vl and vstart play no part).
[[gnu::noinline]] inline float128_t vfmove_f_s_image(vframe_t& f) {
  f.prologue(false);
  f.config_entry();
  vfp_permission(f);
  vfp_move_sew(f);
  vfp_frm_check(f);
  switch (f.vu.vsew) {
    case 16: return fp_box(f.vu.elt<float16_t>(f.vs2, 0));
    case 32: return fp_box(f.vu.elt<float32_t>(f.vs2, 0));
    default: return fp_box(f.vu.elt<float64_t>(f.vs2, 0));
  }
}

// vfmv.s.f: the same checks; element 0 of vd := the unboxed scalar when
// vl > 0 and vstart < vl; FS untouched; then the epilogue.
[[gnu::noinline]] inline void vfmove_s_f(vframe_t& f) {
  f.prologue(false);
  f.config_entry();
  vfp_permission(f);
  vfp_move_sew(f);
  vfp_frm_check(f);
  const reg_t vl = f.vu.vl->read();
  if (vl > 0 && f.vu.vstart->read() < vl) {
    by_fsew(f.vu.vsew, [&](auto tag) {
      using F = decltype(tag);
      f.vu.elt<F>(f.vd, 0, true) = vfp_scalar<F>(f);
    });
  }
  f.epilogue();
}

// vfslide1up.vf / vfslide1down.vf: vd and vs2 aligned to LMUL, a masked
// form not writing v0, (up) vd != vs2; the permission and width checks; the
// prologue without the SEW test and the configuration entry; frm valid
// (VS already Dirty), the library's rounding mode set to it; then the
// one-element slide with the scalar at element 0 (up) or vl - 1 (down),
// written through the float element of its width.
template <bool UP>
void vfslide1(vframe_t& f) {
  const reg_t n = f.lmul_int();
  f.require(vframe_t::aligned(f.vs2, n) && vframe_t::aligned(f.vd, n));
  f.require(f.vm || f.vd != 0);
  if (UP) f.require(f.vd != f.vs2);
  vfp_permission(f);
  vfp_require_sew(f);
  f.prologue(false);
  f.config_entry();
  vfp_frm_check(f);
  const reg_t vl = f.vu.vl->read();
  softfloat_roundingMode = uint8_t(vfp_frm(f));
  auto run = [&](auto tag, auto ftag) {
    using T = decltype(tag);
    using F = decltype(ftag);
    f.loop([&](reg_t i) {
      const bool scalar = UP ? i == 0 : i + 1 == vl;
      if (scalar) {
        f.vu.elt<F>(f.vd, i, true) = vfp_scalar<F>(f);
      } else {
        const T v = f.vu.elt<T>(f.vs2, UP ? i - 1 : i + 1);
        f.vu.elt<T>(f.vd, i, true) = v;
      }
    });
  };
  switch (f.vu.vsew) {
    case 16: run(uint16_t{}, float16_t{}); break;
    case 32: run(uint32_t{}, float32_t{}); break;
    case 64: run(uint64_t{}, float64_t{}); break;
  }
  f.epilogue();
}
