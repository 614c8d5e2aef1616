// Element work the permutation family shares: slides, one-element slides,
// register gathers and compress.  Elements move as unsigned SEW-bit values;
// masked-off and tail elements are never written.
#pragma once

#include <cstdint>

#include "riscv/instructions/vector_frame.h"

// The shape checks of the slides and gathers on vd and vs2: both start
// LMUL groups, a masked form may not write v0, and (no_alias) vd != vs2.
inline void perm_shape(const vframe_t& f, bool no_alias) {
  const reg_t n = f.lmul_int();
  f.require(vframe_t::aligned(f.vs2, n) && vframe_t::aligned(f.vd, n));
  f.require(f.vm || f.vd != 0);
  if (no_alias) f.require(f.vd != f.vs2);
}

// The prologue, configuration entry, loop over the active elements and
// epilogue of the slides and gathers, after their shape checks.
template <class Elt>
void perm_elements(vframe_t& f, Elt elt) {
  f.prologue();
  f.config_entry();
  by_sew<false>(f.vu.vsew, [&](auto tag) {
    using T = decltype(tag);
    f.loop([&](reg_t i) { elt(T{}, i); });
  });
  f.epilogue();
}

// vslideup.vx / .vi: elements below OFFSET are left alone, element i takes
// vs2[i - OFFSET].  OFFSET: x[rs1] (read once, after the shape checks) or
// the five bits unsigned.
template <bool VX>
void slide_up(vframe_t& f) {
  perm_shape(f, true);
  const reg_t offset = VX ? f.x(f.rs1) : f.uimm5();
  perm_elements(f, [&](auto tag, reg_t i) {
    using T = decltype(tag);
    if (i < offset) return;
    const T v = f.vu.elt<T>(f.vs2, i - offset);
    f.vu.elt<T>(f.vd, i, true) = v;
  });
}

// vslidedown.vx / .vi: element i takes vs2[i + OFFSET] when that lies below
// VLMAX without wrapping, else 0.  Read before the store, upwards: vd may be vs2.
template <bool VX>
void slide_down(vframe_t& f) {
  perm_shape(f, false);
  const reg_t offset = VX ? f.x(f.rs1) : f.uimm5();
  perm_elements(f, [&](auto tag, reg_t i) {
    using T = decltype(tag);
    const reg_t src = i + offset;
    const T v = (src >= i && src < f.vu.vlmax) ? f.vu.elt<T>(f.vs2, src) : T(0);
    f.vu.elt<T>(f.vd, i, true) = v;
  });
}

// vslide1up.vx: element 0 takes x[rs1] (read, under the E limit, when it is
// reached), element i vs2[i - 1].
inline void slide1_up(vframe_t& f) {
  perm_shape(f, true);
  perm_elements(f, [&](auto tag, reg_t i) {
    using T = decltype(tag);
    const T v = i == 0 ? T(f.x(f.rs1)) : f.vu.elt<T>(f.vs2, i - 1);
    f.vu.elt<T>(f.vd, i, true) = v;
  });
}

// vslide1down.vx: element vl - 1 takes x[rs1] (read when it is reached),
// element i vs2[i + 1].
inline void slide1_down(vframe_t& f) {
  perm_shape(f, false);
  perm_elements(f, [&](auto tag, reg_t i) {
    using T = decltype(tag);
    const T v = i + 1 == f.vu.vl->read() ? T(f.x(f.rs1)) : f.vu.elt<T>(f.vs2, i + 1);
    f.vu.elt<T>(f.vd, i, true) = v;
  });
}

enum class vgather_t { vv, vx, vi, ei16 };

// vrgather / vrgatherei16: element i takes vs2[index], 0 when the index is
// VLMAX or more.
template <vgather_t G>
void gather(vframe_t& f) {
  const reg_t n = f.lmul_int();
  if constexpr (G == vgather_t::ei16) {
    const float emul = 16.0f / float(f.vu.vsew) * f.lmul();
    f.require(emul >= 0.125f && emul <= 8.0f);
    f.require(vframe_t::aligned(f.vd, n) && vframe_t::aligned(f.vs2, n));
    f.require(vframe_t::aligned(f.vs1, reg_t(emul)));
    f.require(
        !vframe_t::overlap(f.vd, std::max<reg_t>(1, n), f.vs1, std::max<reg_t>(1, reg_t(emul))));
    f.require(f.vd != f.vs2);
    f.require(f.vm || f.vd != 0);
  } else if constexpr (G == vgather_t::vv) {
    f.require(vframe_t::aligned(f.vd, n) && vframe_t::aligned(f.vs2, n) &&
              vframe_t::aligned(f.vs1, n));
    f.require(f.vd != f.vs2 && f.vd != f.vs1);
    f.require(f.vm || f.vd != 0);
  } else {
    f.require(vframe_t::aligned(f.vd, n) && vframe_t::aligned(f.vs2, n));
    f.require(f.vd != f.vs2);
    f.require(f.vm || f.vd != 0);
  }
  const reg_t scalar = G == vgather_t::vx ? f.x(f.rs1) : f.uimm5();
  perm_elements(f, [&](auto tag, reg_t i) {
    using T = decltype(tag);
    reg_t index = scalar;
    if constexpr (G == vgather_t::vv) index = f.vu.elt<T>(f.vs1, i);
    if constexpr (G == vgather_t::ei16) index = f.vu.elt<uint16_t>(f.vs1, i);
    const T v = index < f.vu.vlmax ? f.vu.elt<T>(f.vs2, index) : T(0);
    f.vu.elt<T>(f.vd, i, true) = v;
  });
}

// vcompress.vm: vd != vs2, the prologue, the configuration entry; nothing
// more when vstart >= vl; else, checked at every element (so before the
// first write): vstart 0, vd and vs2 aligned to LMUL, vd's group clear of
// vs1.  The elements of vs2 whose vs1 bit is set are packed into vd from
// element 0.  vstart is left alone.
inline void compress(vframe_t& f) {
  f.require(f.vd != f.vs2);
  f.prologue();
  f.config_entry();
  const reg_t vl = f.vu.vl->read();
  const reg_t vstart = f.vu.vstart->read();
  if (vstart >= vl) return;
  by_sew<false>(f.vu.vsew, [&](auto tag) {
    using T = decltype(tag);
    reg_t pos = 0;
    const reg_t n = f.lmul_int();
    for (reg_t i = vstart; i < vl; ++i) {
      f.require(f.vu.vstart->read() == 0);
      f.require(vframe_t::aligned(f.vd, n) && vframe_t::aligned(f.vs2, n));
      f.require(!vframe_t::overlap(f.vd, std::max<reg_t>(1, n), f.vs1, 1));
      if (!f.mask_bit(f.vs1, i)) continue;
      const T v = f.vu.elt<T>(f.vs2, i);
      f.vu.elt<T>(f.vd, pos++, true) = v;
    }
  });
}
