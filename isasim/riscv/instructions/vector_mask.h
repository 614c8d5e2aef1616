// Element work the mask-register family shares: the bitwise mask logic, the
// population count and find-first, the set-before/including/only-first
// prefixes, the iota and the element index.  Mask bits go through the
// frame's byte-wise access (the same bit as the 64-bit word view).
#pragma once

#include <cstdint>

#include "riscv/instructions/vector_frame.h"

// vm<op>.mm: the full prologue, the configuration entry, then for every i
// from vstart to vl - 1 (no mask) bit i of vd := op(bit i of vs2, bit i of
// vs1), every other bit kept; then the epilogue.  No shape checks: vd may
// be a source.
template <class Op>
void mask_logical(vframe_t& f, Op op) {
  f.prologue();
  f.config_entry();
  const reg_t vl = f.vu.vl->read();
  for (reg_t i = f.vu.vstart->read(); i < vl; ++i) {
    const bool a = f.mask_bit(f.vs2, i);
    const bool b = f.mask_bit(f.vs1, i);
    vframe_t::put_bit(f.mask_byte(f.vd, i), i, op(a, b));
  }
  f.epilogue();
}

// vcpop.m (FIRST = false) / vfirst.m (FIRST = true) up to the scalar write:
// the prologue, the configuration entry, vl, then vstart must be 0; the
// count of active set bits of vs2, or the index of the first one (all ones
// when there is none).  vstart is left alone.
template <bool FIRST>
reg_t mask_scan(vframe_t& f) {
  f.prologue();
  f.config_entry();
  const reg_t vl = f.vu.vl->read();
  f.require(f.vu.vstart->read() == 0);
  reg_t count = 0;
  for (reg_t i = 0; i < vl; ++i) {
    if (!f.active(i) || !f.mask_bit(f.vs2, i)) continue;
    if (FIRST) return i;
    ++count;
  }
  return FIRST ? ~reg_t(0) : count;
}

enum class vprefix_t { before_first, including_first, only_first };

// vmsbf.m / vmsif.m / vmsof.m: the prologue, the configuration entry, then
// vstart 0, vm = 0 with vd = 0 and vd = vs2 illegal; bit i of vd for every
// active element from vstart to vl - 1 by the flag "a set bit seen".  vstart
// is left alone.
template <vprefix_t K>
void mask_prefix(vframe_t& f) {
  f.prologue();
  f.config_entry();
  f.require(f.vu.vstart->read() == 0);
  f.require(f.vm || f.vd != 0);
  f.require(f.vd != f.vs2);
  const reg_t vl = f.vu.vl->read();
  bool seen = false;
  for (reg_t i = f.vu.vstart->read(); i < vl; ++i) {
    if (!f.active(i)) continue;
    const bool b = f.mask_bit(f.vs2, i);
    bool v = false;
    if constexpr (K == vprefix_t::before_first) v = !seen && !b;
    if constexpr (K == vprefix_t::including_first) v = !seen;
    if constexpr (K == vprefix_t::only_first) v = !seen && b;
    vframe_t::put_bit(f.mask_byte(f.vd, i), i, v);
    seen = seen || b;
  }
}

// viota.m: the prologue, the configuration entry, vl, then vstart 0, vm = 0
// with vd = 0 illegal, vd aligned to LMUL and its group clear of vs2 (one
// register).  Every element from 0 to vl - 1 goes through the destination
// reference: an active one takes the count of active set bits below it, an
// inactive one its own value.  vstart is left alone.
inline void mask_iota(vframe_t& f) {
  f.prologue();
  f.config_entry();
  const reg_t vl = f.vu.vl->read();
  f.require(f.vu.vstart->read() == 0);
  f.require(f.vm || f.vd != 0);
  f.require(vframe_t::aligned(f.vd, f.lmul_int()));
  f.require(!vframe_t::overlap(f.vd, std::max<reg_t>(1, f.lmul_int()), f.vs2, 1));
  if (vl == 0) return;
  by_sew<false>(f.vu.vsew, [&](auto tag) {
    using T = decltype(tag);
    reg_t count = 0;
    for (reg_t i = 0; i < vl; ++i) {
      const bool act = f.active(i);
      const bool b = f.mask_bit(f.vs2, i);
      T& d = f.vu.elt<T>(f.vd, i, true);
      d = act ? T(count) : d;
      if (act && b) ++count;
    }
  });
}

// vid.v: the prologue, the configuration entry, vd aligned to LMUL, vm = 0
// with vd = 0 illegal; element i of vd := i for every active element from
// vstart to vl - 1; then the epilogue.
inline void mask_index(vframe_t& f) {
  f.prologue();
  f.config_entry();
  f.require(vframe_t::aligned(f.vd, f.lmul_int()));
  f.require(f.vm || f.vd != 0);
  by_sew<false>(f.vu.vsew, [&](auto tag) {
    using T = decltype(tag);
    f.loop([&](reg_t i) { f.vu.elt<T>(f.vd, i, true) = T(i); });
  });
  f.epilogue();
}

// Runs a scalar-result mask worker and writes x[rd] in the build's way: the
// E limit on rd after the scan, the log entry (also for x0), the write.
template <class C>
reg_t mask_to_x(C& c, reg_t (*work)(vframe_t&)) {
  vframe_t f(c.p, c.b, C::rve, c.column);
  const reg_t v = work(f);
  c.set_x(c.rd(), v);
  return c.next();
}
