// The frame every vector handler runs in: the operand fields, the register-
// group and overlap rules, the shape checks of each family, the common
// prologue (SEW, VLEN, VS, vill, vstart), the configuration entry, the
// element loop over the active elements and the epilogue.
//
// Each family's order of these steps is one named sequence here (order_a,
// order_b); the order is observable through VS Dirty, the commit log and the
// trap taken, so no body strings the steps together itself.
//
// Build sharing: a vector body does the same in all eight builds except for
// the next pc (XLEN) and the E limit on an x register read inside the loop.
// So a body is a thin template around one out-of-line worker,
// `vwork_<name>(vframe_t&)`, which carries the per-SEW element loops once for
// all builds; the E limit travels in the frame as a flag.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "riscv/csrs.h"
#include "riscv/instructions/insn_ctx.h"
#include "riscv/processor.h"
#include "riscv/trap.h"
#include "riscv/vector_unit.h"

class vframe_t {
 public:
  vframe_t(processor_t* p, reg_t bits, bool e_limit, const insn_ext_t& column)
      : p(p), s(*p->get_state()), vu(p->VU()), bits(bits), e_limit(e_limit), column(column),
        vd(insn_t(bits).rd()), rs1(insn_t(bits).rs1()), vs1(insn_t(bits).rs1()),
        vs2(insn_t(bits).rs2()), vm(insn_t(bits).v_vm()) {}

  processor_t* const p;
  state_t& s;
  vectorUnit_t& vu;
  const reg_t bits;
  const bool e_limit;  // E builds: x registers 16..31 do not exist
  // The row's extension column: a family that tests its extension after
  // the vector state (INSN_LATE rows) tests it here, at its own step.
  const insn_ext_t& column;
  const unsigned vd, rs1, vs1, vs2;
  const bool vm;  // 1: unmasked

  // simm5 sign-extended (-16..15) and the same five bits unsigned.
  sreg_t simm5() const { return insn_t(bits).v_simm5(); }
  reg_t uimm5() const { return insn_t(bits).v_zimm5(); }

  [[noreturn]] void illegal() const { throw trap_illegal_instruction(false, bits); }
  void require(bool ok) const {
    if (!ok) illegal();
  }
  void require_column() const { require(p->column_holds(column)); }

  // x[r] as the register file holds it (RV32: sign-extended from bit 31),
  // under the E limit.  Read where the family reads it: inside the loop.
  reg_t x(unsigned r) const {
    if (e_limit && r >= 16) illegal();
    return s.xpr[r];
  }

  // ---- register groups -------------------------------------------------------
  float lmul() const { return vu.vflmul; }
  // The integer part of LMUL: 0 for the fractional settings.
  reg_t lmul_int() const { return reg_t(vu.vflmul); }
  // Register r starts a group of n registers (n = 0: no constraint).
  static bool aligned(reg_t r, reg_t n) { return n == 0 || r % n == 0; }
  // The register ranges [a, a + an) and [b, b + bn) share a register.
  static bool overlap(reg_t a, reg_t an, reg_t b, reg_t bn) {
    return std::max(a + an, b + bn) - std::min(a, b) < an + bn;
  }

  // ---- mask bits ---------------------------------------------------------------
  // Bit i of a mask register, read byte-wise so that every VLEN (32
  // included) is served: bit i mod 8 of byte i / 8.
  bool mask_bit(reg_t reg, reg_t i) const { return (vu.elt<uint8_t>(reg, i / 8) >> (i % 8)) & 1; }
  // The byte of mask register reg holding bit i, taken for writing (logs reg).
  uint8_t& mask_byte(reg_t reg, reg_t i) const { return vu.elt<uint8_t>(reg, i / 8, true); }
  static void put_bit(uint8_t& byte, reg_t i, bool v) {
    byte = uint8_t((byte & ~(1u << (i % 8))) | (unsigned(v) << (i % 8)));
  }
  // Element i takes part: unmasked, or its bit of v0 set.
  bool active(reg_t i) const { return vm || mask_bit(0, i); }

  // ---- shape checks ------------------------------------------------------------
  // Same-width forms: a masked form may not write v0; with LMUL > 1 vd, vs2
  // and (vv forms) vs1 start register groups.
  void shape_same_width(bool has_vs1) const {
    require(vm || vd != 0);
    if (lmul() > 1.0f) {
      const reg_t n = lmul_int();
      require(aligned(vd, n));
      require(aligned(vs2, n));
      if (has_vs1) require(aligned(vs1, n));
    }
  }
  // Mask destination (one register): vd may be the first register of a
  // source group or lie outside it; the sources start register groups.
  void shape_mask_dest(bool has_vs1) const {
    const reg_t n = lmul_int();
    const reg_t m = std::max<reg_t>(n, 1);
    auto source = [&](reg_t src) {
      if (vd != src) require(!overlap(vd, 1, src, m));
      require(aligned(src, n));
    };
    source(vs2);
    if (has_vs1) source(vs1);
  }
  // Zero/sign extension by factor n: source EEW = SEW / n, EMUL = LMUL / n.
  void shape_extend(unsigned n) const {
    require(vd != vs2);
    require(vm || vd != 0);
    const reg_t eew = vu.vsew / n;
    require(eew >= 8 && eew <= 64);
    const float emul = lmul() * (1.0f / float(n));
    require(emul >= 0.125f && emul <= 8.0f);
    require(aligned(vd, lmul_int()));
    require(aligned(vs2, reg_t(emul)));
    const reg_t a = std::max<reg_t>(1, lmul_int());
    const reg_t d = std::max<reg_t>(1, reg_t(emul));
    if (overlap(vd, a, vs2, d)) require(emul >= 1.0f && vs2 > vd && vs2 + d >= vd + a);
  }

  // ---- prologue, configuration entry, epilogue ------------------------------------
  // The common prologue; with_sew = false leaves out its first step (the
  // SEW test), as the first half of order B does.
  void prologue(bool with_sew = true) const {
    if (with_sew) require(vu.vsew - 8 < 57);
    require(vu.VLEN != 0);
    require(s.sstatus->enabled(MSTATUS_VS));
    require(!vu.vill);
    if (!vu.vstart_alu_allowed()) require(vu.vstart->read() == 0);
  }
  // The configuration entry: the vector marker in every build, then VS Dirty.
  void config_entry() const {
    s.reg_write_log[COMMIT_LOG_VMARKER] = float128_t{{0, 0}};
    s.sstatus->dirty(MSTATUS_VS);
  }
  void epilogue() const { vu.vstart->write(0); }

  // ---- element loops -------------------------------------------------------------
  // body(i) for every element from vstart up to vl - 1 that is active.
  template <class F>
  void loop(F&& body) const {
    const reg_t vl = vu.vl->read();
    const reg_t vstart = vu.vstart->read();
    for (reg_t i = vstart; i < vl; ++i)
      if (active(i)) body(i);
  }
  // body(i) for every element from vstart up to vl - 1 (v0 is data, not a mask).
  template <class F>
  void loop_all(F&& body) const {
    const reg_t vl = vu.vl->read();
    const reg_t vstart = vu.vstart->read();
    for (reg_t i = vstart; i < vl; ++i) body(i);
  }

  // ---- the orders ----------------------------------------------------------------
  // Order A: shape checks, prologue, configuration entry, elements, epilogue.
  template <class Shape, class Elements>
  void order_a(Shape&& shape, Elements&& elements) const {
    shape();
    prologue();
    config_entry();
    elements();
    epilogue();
  }
  // Order B (wide-operand forms): prologue without the SEW test and a
  // configuration entry, then the shape checks, the full prologue and the
  // configuration entry again; a failing shape check leaves VS Dirty and
  // the marker in place.
  template <class Shape, class Elements>
  void order_b(Shape&& shape, Elements&& elements) const {
    prologue(false);
    config_entry();
    shape();
    prologue();
    config_entry();
    elements();
    epilogue();
  }
};

// The element type of width SEW, signed or unsigned; f(T{}) for the current
// SEW.  The prologue has admitted only 8, 16, 32 and 64.
template <bool SIGNED, class F>
void by_sew(reg_t sew, F&& f) {
  switch (sew) {
    case 8: f(std::conditional_t<SIGNED, int8_t, uint8_t>{}); break;
    case 16: f(std::conditional_t<SIGNED, int16_t, uint16_t>{}); break;
    case 32: f(std::conditional_t<SIGNED, int32_t, uint32_t>{}); break;
    case 64: f(std::conditional_t<SIGNED, int64_t, uint64_t>{}); break;
  }
}

// The second operand of a single-width form.
enum class vop_t { vv, vx, vi, vi_unsigned };

// Element i's second operand, after the destination reference: vs1[i], the
// low SEW bits of x[rs1] (E limit tested here), or the immediate cut to SEW
// bits (sign-extended, or the five bits unsigned for the shifts).
template <class T, vop_t OP>
T operand(const vframe_t& f, reg_t i) {
  if constexpr (OP == vop_t::vv) return f.vu.elt<T>(f.vs1, i);
  if constexpr (OP == vop_t::vx) return T(f.x(f.rs1));
  if constexpr (OP == vop_t::vi) return T(f.simm5());
  if constexpr (OP == vop_t::vi_unsigned) return T(f.uimm5());
}

// Single-width arithmetic in order A: vd[i] := fn(vs2[i], op, old vd[i]) for
// every active element, at SEW, in T signed or unsigned.  Per element: the
// destination reference, then the operand, then vs2[i], then the store.
template <bool SIGNED, vop_t OP, class Fn>
void single_width(vframe_t& f, Fn fn) {
  f.order_a([&] { f.shape_same_width(OP == vop_t::vv); },
            [&] {
              by_sew<SIGNED>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                f.loop([&](reg_t i) {
                  T& d = f.vu.elt<T>(f.vd, i, true);
                  const T o = operand<T, OP>(f, i);
                  const T a = f.vu.elt<T>(f.vs2, i);
                  d = T(fn(a, o, d));
                });
              });
            });
}

// A compare into a mask register in order A: bit i of vd := rel(vs2[i], op)
// for every active element.  Per element: the byte of vd (for writing), the
// operand, vs2[i], then the bit.
template <bool SIGNED, vop_t OP, class Rel>
void compare_into_mask(vframe_t& f, Rel rel) {
  f.order_a([&] { f.shape_mask_dest(OP == vop_t::vv); },
            [&] {
              by_sew<SIGNED>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                f.loop([&](reg_t i) {
                  uint8_t& byte = f.mask_byte(f.vd, i);
                  const T o = operand<T, OP>(f, i);
                  const T a = f.vu.elt<T>(f.vs2, i);
                  vframe_t::put_bit(byte, i, rel(a, o));
                });
              });
            });
}

// Runs a vector body's worker in the build's context and answers the next pc.
template <class C>
reg_t vec_run(C& c, void (*work)(vframe_t&)) {
  vframe_t f(c.p, c.b, C::rve, c.column);
  work(f);
  return c.next();
}
