// The frame every vector floating-point handler runs in, on top of the
// vector frame (vector_frame.h):
//   1. the family's shape checks (for the same-width forms: a masked form
//      may not write v0, register groups aligned);
//   2. the floating-point permission check on fflags (FS on, or Zfinx;
//      state enables);
//   3. the floating-point enable of SEW in place of the integer SEW test:
//      16 needs Zvfh, 32 and 64 the vector FP of that width; nothing else;
//   4. the rest of the common prologue (VLEN, VS, vill, vstart) and the
//      configuration entry;
//   5. the rounding-mode test: frm 5, 6 or 7 is illegal (after the entry);
//   6. the element loop: vl read, frm handed to the library once, vstart
//      read; per active element the destination reference, the sources,
//      the library call, the store, then the flag accrual (library flags
//      ORed into fflags through its CSR write, library flags cleared);
//   7. vstart := 0.
// The reductions meet the same steps in their own order (vfp_reduction).
//
// Scalar operands come from the f registers under the NaN-box rule of
// their format (fp_frame.h): a register not properly boxed reads as the
// canonical NaN.  The routines of a format are reached through
// vfp_lib<T>, so a body names an operation once for the three widths.
#pragma once

#include <cstdint>

#include "riscv/instructions/fp_frame.h"
#include "riscv/instructions/vector_frame.h"
#include "riscv/instructions/vector_reduce.h"
#include "softfloat.h"
#include "softfloat_riscv.h"

// ---- the library routines of each element format -------------------------------
#define VFP_ROUTINES(X) \
  X(add) \
  X(sub) \
  X(mul) \
  X(div) \
  X(min) \
  X(max) \
  X(mulAdd) \
  X(sqrt) \
  X(recip7) \
  X(rsqrte7) \
  X(classify) \
  X(eq) \
  X(lt) \
  X(le)

template <class T>
struct vfp_lib;

#define VFP_BIND_F16(fn) static constexpr auto fn = &f16_##fn;
#define VFP_BIND_F32(fn) static constexpr auto fn = &f32_##fn;
#define VFP_BIND_F64(fn) static constexpr auto fn = &f64_##fn;
template <>
struct vfp_lib<float16_t> {
  VFP_ROUTINES(VFP_BIND_F16)
  using wide = float32_t;  // the format twice as wide
  static constexpr auto widen = &f16_to_f32;
};
template <>
struct vfp_lib<float32_t> {
  VFP_ROUTINES(VFP_BIND_F32)
  using wide = float64_t;
  static constexpr auto widen = &f32_to_f64;
};
template <>
struct vfp_lib<float64_t> {
  VFP_ROUTINES(VFP_BIND_F64)
};
#undef VFP_BIND_F16
#undef VFP_BIND_F32
#undef VFP_BIND_F64

// The element format of a floating-point SEW; false for every other SEW.
template <class F>
bool by_fsew(reg_t sew, F&& f) {
  switch (sew) {
    case 16: f(float16_t{}); return true;
    case 32: f(float32_t{}); return true;
    case 64: f(float64_t{}); return true;
  }
  return false;
}

// ---- frame steps ---------------------------------------------------------------
// The permission check of the floating-point state (fflags, read access).
inline void vfp_permission(const vframe_t& f) {
  if (!f.s.fflags) f.illegal();
  f.s.fflags->verify_permissions(insn_t(f.bits), false);
}

// Vector floating point at element width sew: 16 with Zvfh (Zvfhmin alone
// does not do), 32 and 64 with the vector FP of that width; no other width.
inline bool vfp_width_enabled(const vframe_t& f, reg_t sew) {
  switch (sew) {
    case 16: return f.p->extension_enabled(EXT_ZVFH);
    case 32: return f.p->get_isa().get_zvf();
    case 64: return f.p->get_isa().get_zvd();
  }
  return false;
}
inline void vfp_require_sew(const vframe_t& f) { f.require(vfp_width_enabled(f, f.vu.vsew)); }

// The dynamic rounding mode; 5, 6 and 7 are reserved.
inline unsigned vfp_frm(const vframe_t& f) { return unsigned(f.s.frm->read()); }
inline void vfp_frm_check(const vframe_t& f) { f.require(vfp_frm(f) < 5); }

// The flags the library raised for one element, ORed into fflags; the
// library's flag byte is left 0.
inline void vfp_accrue(const vframe_t& f) {
  if (softfloat_exceptionFlags) f.s.fflags->write(f.s.fflags->read() | softfloat_exceptionFlags);
  softfloat_exceptionFlags = 0;
}

// The scalar of a .vf form: f[rs1] at the format of T under the NaN-box rule.
template <class T>
T vfp_scalar(const vframe_t& f) {
  return fp_unbox<T>(f.s.fpr[f.rs1]);
}

// body(i) for every active element from vstart up to vl - 1, each followed
// by the flag accrual; frm goes to the library before the first element.
template <class F>
void vfp_loop(const vframe_t& f, F&& body) {
  softfloat_roundingMode = uint8_t(vfp_frm(f));
  f.loop([&](reg_t i) {
    body(i);
    vfp_accrue(f);
  });
}
// body(i) for every element from vstart up to vl - 1, whatever its mask
// bit, with no flag accrual (merge and splat move raw bits).
template <class F>
void vfp_loop_all(const vframe_t& f, F&& body) {
  softfloat_roundingMode = uint8_t(vfp_frm(f));
  f.loop_all(body);
}

// ---- the order of a floating-point handler -----------------------------------------
// Shape checks, permission, SEW enable, prologue without its SEW test,
// configuration entry, rounding-mode test, elements, vstart := 0.  A shape
// check, permission or enable failure changes nothing; a reserved frm
// leaves VS Dirty and the marker in place.
template <class Shape, class Elements>
void vfp_order(vframe_t& f, Shape&& shape, Elements&& elements) {
  shape();
  vfp_permission(f);
  vfp_require_sew(f);
  f.prologue(false);
  f.config_entry();
  vfp_frm_check(f);
  elements();
  f.epilogue();
}

// The second operand of a single-width form: vs1[i] or the scalar.
enum class vfop_t { vv, vf };

template <class T, vfop_t OP>
T vfp_operand(const vframe_t& f, reg_t i) {
  if constexpr (OP == vfop_t::vv)
    return f.vu.elt<T>(f.vs1, i);
  else
    return vfp_scalar<T>(f);
}

// Single-width floating point: vd[i] := fn(lib, vs2[i], op, old vd[i]) for
// every active element, lib being vfp_lib<T> of the SEW format.  Per
// element: the destination reference, the operand (vs1[i] or the scalar),
// vs2[i], the call, the store, the accrual.
template <vfop_t OP, class Fn>
void vfp_single_width(vframe_t& f, Fn fn) {
  vfp_order(
      f, [&] { f.shape_same_width(OP == vfop_t::vv); },
      [&] {
        by_fsew(f.vu.vsew, [&](auto tag) {
          using T = decltype(tag);
          vfp_loop(f, [&](reg_t i) {
            T& d = f.vu.elt<T>(f.vd, i, true);
            const T o = vfp_operand<T, OP>(f, i);
            const T a = f.vu.elt<T>(f.vs2, i);
            d = fn(vfp_lib<T>{}, a, o, d);
          });
        });
      });
}

// Unary forms (the vs1 field selects the operation): vd[i] := fn(lib, vs2[i]).
template <class Fn>
void vfp_unary(vframe_t& f, Fn fn) {
  vfp_order(
      f, [&] { f.shape_same_width(false); },
      [&] {
        by_fsew(f.vu.vsew, [&](auto tag) {
          using T = decltype(tag);
          vfp_loop(f, [&](reg_t i) {
            T& d = f.vu.elt<T>(f.vd, i, true);
            const T a = f.vu.elt<T>(f.vs2, i);
            d = fn(vfp_lib<T>{}, a);
          });
        });
      });
}

// vfmerge.vfm: every element from vstart up to vl - 1 (v0 is the
// selector, not a mask): the mask bit, the destination reference, the
// scalar, vs2[i], then f[rs1] or vs2[i] stored as raw bits.  No flags.
inline void vfp_merge(vframe_t& f) {
  vfp_order(
      f, [&] { f.shape_same_width(false); },
      [&] {
        by_fsew(f.vu.vsew, [&](auto tag) {
          using T = decltype(tag);
          vfp_loop_all(f, [&](reg_t i) {
            const bool take = f.mask_bit(0, i);
            T& d = f.vu.elt<T>(f.vd, i, true);
            const T s = vfp_scalar<T>(f);
            const T a = f.vu.elt<T>(f.vs2, i);
            d = take ? s : a;
          });
        });
      });
}

// vfmv.v.f: f[rs1] into every element from vstart up to vl - 1.  No flags.
inline void vfp_splat(vframe_t& f) {
  vfp_order(
      f, [&] { f.shape_same_width(false); },
      [&] {
        by_fsew(f.vu.vsew, [&](auto tag) {
          using T = decltype(tag);
          vfp_loop_all(f, [&](reg_t i) { f.vu.elt<T>(f.vd, i, true) = vfp_scalar<T>(f); });
        });
      });
}

// A compare into a mask register: bit i of vd := rel(lib, vs2[i], op) for
// every active element.  The mask-destination shape replaces the
// same-width one (vd = v0 is legal when masked); per element the byte of
// vd holding bit i is taken for writing, the operand and vs2[i] are read,
// the bit is replaced, then the flags are accrued.
template <vfop_t OP, class Rel>
void vfp_compare(vframe_t& f, Rel rel) {
  vfp_order(
      f, [&] { f.shape_mask_dest(OP == vfop_t::vv); },
      [&] {
        by_fsew(f.vu.vsew, [&](auto tag) {
          using T = decltype(tag);
          vfp_loop(f, [&](reg_t i) {
            uint8_t& byte = f.mask_byte(f.vd, i);
            const T o = vfp_operand<T, OP>(f, i);
            const T a = f.vu.elt<T>(f.vs2, i);
            vframe_t::put_bit(byte, i, rel(vfp_lib<T>{}, a, o));
          });
        });
      });
}

// ---- reductions ----------------------------------------------------------------
// The reduction order: prologue without the SEW test and the configuration
// entry; (widening) 2 * SEW <= ELEN; vs2 aligned; vstart 0 in any case;
// permission; SEW enable; prologue and entry once more; rounding-mode test;
// then the fold.  Every failure after the first entry leaves VS Dirty and
// the marker in place.
template <class Fold>
void vfp_reduction(vframe_t& f, bool widening, Fold&& fold) {
  reduction_checks(f, widening);
  vfp_permission(f);
  vfp_require_sew(f);
  f.prologue(false);
  f.config_entry();
  vfp_frm_check(f);
  fold();
}

// What a sum writes when no element took part: the seed unchanged
// (ordered sums, minimum, maximum), or, for the unordered sums, the seed
// with any NaN made canonical (invalid for a signalling one).
enum class vfp_empty_t { seed, canonical_nan };

// The fold of a reduction with accumulator format A and element format T:
// acc := vs1[0]; acc := op(lib, acc, vs2[i]) for every active element,
// accruing flags after each; vstart := 0; vd[0] := acc when vl != 0.
template <class A, class T, class Op>
void vfp_fold(vframe_t& f, vfp_empty_t empty, Op op) {
  const reg_t vl = f.vu.vl->read();
  A acc = f.vu.elt<A>(f.vs1, 0);
  bool any = false;
  vfp_loop(f, [&](reg_t i) {
    acc = op(acc, f.vu.elt<T>(f.vs2, i));
    any = true;
  });
  f.epilogue();
  if (vl == 0) return;
  if (!any && empty == vfp_empty_t::canonical_nan) {
    const auto cls = vfp_lib<A>::classify(acc);
    if (cls & softfloat_class_sigNaN) {
      softfloat_exceptionFlags |= softfloat_flag_invalid;
      vfp_accrue(f);
    }
    if (cls & (softfloat_class_sigNaN | softfloat_class_quietNaN)) acc = fp_default_nan<A>();
  }
  f.vu.elt<A>(f.vd, 0, true) = acc;
}

// Single-width reduction: op(lib, acc, e) at the SEW format.
template <class Op>
void vfp_reduce(vframe_t& f, vfp_empty_t empty, Op op) {
  vfp_reduction(f, false, [&] {
    by_fsew(f.vu.vsew, [&](auto tag) {
      using T = decltype(tag);
      vfp_fold<T, T>(f, empty, [&](T acc, T e) { return op(vfp_lib<T>{}, acc, e); });
    });
  });
}

// Widening sum: acc at 2 * SEW, each element widened exactly first; the
// wide format must be enabled too (tested after the rounding mode is set).
inline void vfp_wreduce_sum(vframe_t& f, vfp_empty_t empty) {
  vfp_reduction(f, true, [&] {
    softfloat_roundingMode = uint8_t(vfp_frm(f));
    if (f.vu.vsew != 16 && f.vu.vsew != 32) f.illegal();
    f.require(vfp_width_enabled(f, 2 * f.vu.vsew));
    auto wide = [&](auto tag) {
      using T = decltype(tag);
      using W = typename vfp_lib<T>::wide;
      vfp_fold<W, T>(f, empty,
                     [](W acc, T e) { return vfp_lib<W>::add(acc, vfp_lib<T>::widen(e)); });
    };
    if (f.vu.vsew == 16)
      wide(float16_t{});
    else
      wide(float32_t{});
  });
}
