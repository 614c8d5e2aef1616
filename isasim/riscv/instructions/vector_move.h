// Element work the vector move family shares: the unmasked moves, the scalar
// moves, the whole-register copy and the sign extension by a factor.
#pragma once

#include <cstdint>

#include "riscv/instructions/vector_int.h"

// vmv.v.v / vmv.v.x / vmv.v.i (order A, same-width shape; every element
// from vstart to vl - 1, no mask): the destination reference, then the
// operand; vd[i] := operand.
template <vop_t OP>
void move_elements(vframe_t& f) {
  f.order_a([&] { f.shape_same_width(OP == vop_t::vv); },
            [&] {
              by_sew<false>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                f.loop_all([&](reg_t i) {
                  T& d = f.vu.elt<T>(f.vd, i, true);
                  d = operand<T, OP>(f, i);
                });
              });
            });
}

// vsext.vfN (order A, extension shape): the source element of SEW / N bits
// is read before the destination reference; vd[i] := its sign extension.
template <unsigned N>
void sign_extend_elements(vframe_t& f) {
  f.order_a([&] { f.shape_extend(N); },
            [&] {
              by_sew<true>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                if constexpr (sizeof(T) >= N) {
                  using S = std::make_signed_t<vuint_t<sizeof(T) / N>>;
                  f.loop([&](reg_t i) {
                    const S v = f.vu.elt<S>(f.vs2, i);
                    T& d = f.vu.elt<T>(f.vd, i, true);
                    d = T(v);
                  });
                }
              });
            });
}

// vmv.x.s up to the scalar write: the prologue without the SEW test, the
// configuration entry, vm = 1, then element 0 of vs2 sign-extended to 64
// bits (vl, vstart and LMUL play no part).
[[gnu::noinline]] inline reg_t vmove_x_s_value(vframe_t& f) {
  f.prologue(false);
  f.config_entry();
  f.require(f.vm);
  switch (f.vu.vsew) {
    case 8: return reg_t(int64_t(f.vu.elt<int8_t>(f.vs2, 0)));
    case 16: return reg_t(int64_t(f.vu.elt<int16_t>(f.vs2, 0)));
    case 32: return reg_t(int64_t(f.vu.elt<int32_t>(f.vs2, 0)));
    default: return f.vu.elt<uint64_t>(f.vs2, 0);
  }
}

// vmv.s.x: the prologue without the SEW test, the configuration entry, vm = 1
// and 8 <= SEW <= 64; element 0 of vd := the low SEW bits of x[rs1] when
// vl > 0 and vstart < vl (x[rs1] read, under the E limit, just before the
// destination reference); then the epilogue.
[[gnu::noinline]] inline void vmove_s_x(vframe_t& f) {
  f.prologue(false);
  f.config_entry();
  f.require(f.vm && f.vu.vsew >= 8 && f.vu.vsew <= 64);
  const reg_t vl = f.vu.vl->read();
  if (vl > 0 && f.vu.vstart->read() < vl) {
    const reg_t v = f.x(f.rs1);
    by_sew<false>(f.vu.vsew, [&](auto tag) {
      using T = decltype(tag);
      f.vu.elt<T>(f.vd, 0, true) = T(v);
    });
  }
  f.epilogue();
}

// vmv<NREG>r.v, NREG = bits 19:15 + 1: the prologue without the SEW test, the
// configuration entry, vd and vs2 multiples of NREG; then the bytes from
// vstart * SEW / 8 to the end of the group copied register by register in
// ascending order (nothing when vd = vs2); then the epilogue.
[[gnu::noinline]] inline void vmove_whole(vframe_t& f) {
  f.prologue(false);
  f.config_entry();
  const reg_t nreg = f.uimm5() + 1;
  f.require(f.vd % nreg == 0 && f.vs2 % nreg == 0);
  const reg_t vlenb = f.vu.vlenb;
  const reg_t start = f.vu.vstart->read() * (f.vu.vsew / 8);
  if (f.vd != f.vs2 && start < nreg * vlenb) {
    for (reg_t k = start / vlenb, o = start % vlenb; k < nreg; ++k, o = 0) {
      for (reg_t j = o; j < vlenb; ++j) {
        uint8_t& d = f.vu.elt<uint8_t>(f.vd + k, j, true);
        d = f.vu.elt<uint8_t>(f.vs2 + k, j);
      }
    }
  }
  f.epilogue();
}
