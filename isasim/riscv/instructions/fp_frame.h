// The frame every scalar floating-point body follows:
//   1. the extension test of the instruction's group (made by the decode, from the instruction
//   table);
//   2. the floating-point permission check (FS on, or Zfinx; stateen);
//   3. the rounding-mode step: rm from bits 14:12, 7 takes frm, 5 or more is
//      illegal; the mode goes to the library (or to the routine, fround);
//   4. register numbers: the E limit on every x register the instruction
//      uses, RV32 even/odd pairs of binary64 values with Zdinx;
//   5. operand reads, NaN-boxed values unboxed (a value not properly boxed
//      reads as the canonical NaN of its format); with Zfinx the values of
//      the instructions that have an integer-register form live in x
//      registers instead;
//   6. the operation;
//   7. the result write: boxed into an f register (FS dirty) or written
//      sign-extended to an x register (a pair on RV32);
//   8. the flag epilogue: accrued library flags are ORed into fflags, and
//      the library's flag byte is left 0.
// Every check precedes every effect and the library call.
#pragma once

#include <array>
#include <type_traits>

#include "riscv/csrs.h"
#include "riscv/instructions/insn_ctx.h"
#include "riscv/mmu_access.h"
#include "softfloat.h"
#include "softfloat_riscv.h"

// ---- value kinds --------------------------------------------------------------
// An integer operand or result in an x register whatever the configuration:
// fp_x32 the low 32 bits (a result is sign-extended from bit 31), fp_x64 the
// whole register.
struct fp_x32 {};
struct fp_x64 {};

template <typename T>
struct fp_fmt;
template <>
struct fp_fmt<float16_t> {
  static constexpr unsigned width = 16;
  static constexpr uint64_t nan = 0x7e00;
};
template <>
struct fp_fmt<bfloat16_t> {
  static constexpr unsigned width = 16;
  static constexpr uint64_t nan = 0x7fc0;
};
template <>
struct fp_fmt<float32_t> {
  static constexpr unsigned width = 32;
  static constexpr uint64_t nan = 0x7fc00000;
};
template <>
struct fp_fmt<float64_t> {
  static constexpr unsigned width = 64;
  static constexpr uint64_t nan = 0x7ff8000000000000;
};
template <>
struct fp_fmt<float128_t> {
  static constexpr unsigned width = 128;
};

template <typename T>
constexpr bool fp_is_float =
    !std::is_same_v<T, fp_x32> && !std::is_same_v<T, fp_x64> && !std::is_void_v<T>;

constexpr uint64_t FP_ONES = ~uint64_t(0);

// Raw bits of a value of width <= 64, and back.
template <typename T>
uint64_t fp_bits(T v) {
  return uint64_t(v.v);
}
template <typename T>
T fp_from_bits(uint64_t b) {
  T v;
  v.v = decltype(v.v)(b);
  return v;
}

// The value of an f register image by its format's boxing rule.
template <typename T>
T fp_unbox(const float128_t& img) {
  if constexpr (std::is_same_v<T, float128_t>) {
    return img;
  } else {
    constexpr unsigned w = fp_fmt<T>::width;
    bool ok = img.v[1] == FP_ONES;
    if constexpr (w < 64) ok = ok && img.v[0] >= (FP_ONES << w);
    return fp_from_bits<T>(ok ? img.v[0] : fp_fmt<T>::nan);
  }
}

// The image that holds a value: every bit above its width set.
template <typename T>
float128_t fp_box(T v) {
  if constexpr (std::is_same_v<T, float128_t>) {
    return v;
  } else {
    constexpr unsigned w = fp_fmt<T>::width;
    uint64_t lo = fp_bits(v);
    if constexpr (w < 64) lo |= FP_ONES << w;
    return float128_t{{lo, FP_ONES}};
  }
}

template <typename T>
bool fp_is_nan(T v) {
  if constexpr (std::is_same_v<T, float128_t>) {
    return (v.v[1] & 0x7fff000000000000) == 0x7fff000000000000 &&
           ((v.v[1] & 0x0000ffffffffffff) | v.v[0]) != 0;
  } else {
    constexpr unsigned w = fp_fmt<T>::width;
    constexpr uint64_t mag = (w == 64 ? FP_ONES : (uint64_t(1) << w) - 1) >> 1;
    constexpr uint64_t inf = (std::is_same_v<T, float16_t>    ? 0x7c00
                              : std::is_same_v<T, bfloat16_t> ? 0x7f80
                              : std::is_same_v<T, float32_t>  ? 0x7f800000
                                                              : 0x7ff0000000000000);
    return (fp_bits(v) & mag) > inf;
  }
}

template <typename T>
bool fp_sign(T v) {
  if constexpr (std::is_same_v<T, float128_t>)
    return v.v[1] >> 63;
  else
    return (fp_bits(v) >> (fp_fmt<T>::width - 1)) & 1;
}

template <typename T>
T fp_neg(T v) {
  if constexpr (std::is_same_v<T, float128_t>) {
    v.v[1] ^= uint64_t(1) << 63;
    return v;
  } else {
    return fp_from_bits<T>(fp_bits(v) ^ (uint64_t(1) << (fp_fmt<T>::width - 1)));
  }
}

// The canonical NaN of a format.
template <typename T>
T fp_default_nan() {
  if constexpr (std::is_same_v<T, float128_t>)
    return float128_t{{0, 0x7fff800000000000}};
  else
    return fp_from_bits<T>(fp_fmt<T>::nan);
}

// ---- frame steps ---------------------------------------------------------------
// Step 2 (the extension test of step 1 is the decode's: the instruction
// table's column of the row).
template <class C>
void fp_begin(C& c) {
  if (!c.s.fflags) c.illegal();
  c.s.fflags->verify_permissions(c.insn, false);
}

// Step 3: the effective rounding mode; illegal for 5 and above.
template <class C>
unsigned fp_rm(C& c) {
  unsigned rm = c.funct3();
  if (rm == 7) rm = unsigned(c.s.frm->read());
  if (rm >= 5) c.illegal();
  return rm;
}

// Step 8.
template <class C>
void fp_flags(C& c) {
  if (softfloat_exceptionFlags) c.s.fflags->write(c.s.fflags->read() | softfloat_exceptionFlags);
  softfloat_exceptionFlags = 0;
}

// Writes an f register image: logged, stored, FS dirty.
template <class C>
void fp_set_f(C& c, unsigned rd, float128_t img) {
  c.set_f(rd, img);
  c.s.sstatus->dirty(MSTATUS_FS);
}

// ---- the generic frame ------------------------------------------------------------
enum fp_opt_t : unsigned {
  FP_RM = 1,             // rounding-mode step, the mode stored in the library
  FP_RM_ARG = 2,         // rounding-mode step, the mode only passed to the operation
  FP_FLAGS = 4,          // flag epilogue
  FP_XFORM = 8,          // has the integer-register form (chosen by Zfinx)
  FP_RV64_ONLY = 16,     // illegal in the RV32 builds
  FP_RV32_ONLY = 32,     // illegal in the RV64 builds
  FP_X0_PAIR_RUNS = 64,  // an RV32 pair result to x0 still computes (fmin.d, fmax.d)
};
constexpr unsigned FP_ARITH = FP_RM | FP_FLAGS | FP_XFORM;

template <class C>
struct fp_frame_t {
  C& c;
  bool xform;

  // A value of kind T lives in an x register here.
  template <typename T>
  bool in_x() const {
    return !fp_is_float<T> || xform;
  }
  template <typename T>
  bool pair() const {
    return std::is_same_v<T, float64_t> && xform && !C::rv64;
  }

  // Step 4 for one register position.
  template <typename T>
  void check(unsigned r) const {
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      if (!in_x<T>()) return;
      if (pair<T>() && (r & 1)) c.illegal();
      c.reg_ok(r);
    }
  }

  template <typename T>
  auto read(unsigned r) const {
    if constexpr (std::is_same_v<T, fp_x32>) {
      return uint32_t(c.s.xpr[r]);
    } else if constexpr (std::is_same_v<T, fp_x64>) {
      return reg_t(c.s.xpr[r]);
    } else if constexpr (std::is_same_v<T, float128_t>) {
      return c.s.fpr[r];  // binary128 has no integer-register form
    } else if (xform) {
      uint64_t v = c.s.xpr[r];
      if (pair<T>()) v = r == 0 ? 0 : ((v & 0xffffffff) | (c.s.xpr[r + 1] << 32));
      return fp_from_bits<T>(v);
    } else {
      return fp_unbox<T>(c.s.fpr[r]);
    }
  }

  template <typename T, typename V>
  void write(unsigned rd, const V& v) {
    if constexpr (std::is_same_v<T, fp_x32>) {
      c.set_x(rd, C::sext32(reg_t(v)));
    } else if constexpr (std::is_same_v<T, fp_x64>) {
      c.set_x(rd, reg_t(v));
    } else if (!xform) {
      fp_set_f(c, rd, fp_box<T>(v));
    } else if constexpr (!std::is_same_v<T, float128_t>) {
      constexpr unsigned w = fp_fmt<T>::width;
      const uint64_t b = fp_bits<T>(v);
      if (pair<T>()) {
        if (rd == 0) return;  // fmin.d/fmax.d: the write and its log entries are dropped
        c.set_x(rd, C::sext32(b));
        c.set_x(rd + 1, C::sext32(b >> 32));
      } else if constexpr (w < 64) {
        c.set_x(rd, reg_t(int64_t(b << (64 - w)) >> (64 - w)));
      } else {
        c.set_x(rd, b);
      }
    }
  }
};

// One instruction through the whole frame: result kind Rd (a float format,
// fp_x32 or fp_x64), operand kinds Ops in the order rs1, rs2, rs3.  `op`
// takes the operands, or the rounding mode and the operands.
template <typename Rd, typename... Ops, class C, class F>
reg_t fp_exec(C& c, unsigned opts, F op) {
  static_assert(sizeof...(Ops) >= 1 && sizeof...(Ops) <= 3);
  if constexpr (!C::rv64) {
    if (opts & FP_RV64_ONLY) c.illegal();
  } else {
    if (opts & FP_RV32_ONLY) c.illegal();
  }
  fp_begin(c);
  unsigned rm = 0;
  if (opts & (FP_RM | FP_RM_ARG)) rm = fp_rm(c);
  fp_frame_t<C> f{c, (opts & FP_XFORM) && c.has(EXT_ZFINX)};
  const unsigned rd = c.rd();
  // An RV32 pair result to x0 does nothing at all.
  if (f.template pair<Rd>() && rd == 0 && !(opts & FP_X0_PAIR_RUNS)) return c.next();
  const unsigned regs[3] = {c.rs1(), c.rs2(), c.insn.rs3()};
  f.template check<Rd>(rd);
  {
    unsigned i = 0;
    (f.template check<Ops>(regs[i++]), ...);
  }
  if (opts & FP_RM) softfloat_roundingMode = uint8_t(rm);
  auto call = [&]<size_t... I>(std::index_sequence<I...>) {
    if constexpr (std::is_invocable_v<F, unsigned, decltype(f.template read<Ops>(0))...>)
      return op(rm, f.template read<Ops>(regs[I])...);
    else
      return op(f.template read<Ops>(regs[I])...);
  };
  const auto v = call(std::index_sequence_for<Ops...>{});
  f.template write<Rd>(rd, v);
  if (opts & FP_FLAGS) fp_flags(c);
  return c.next();
}

// ---- shared operations ------------------------------------------------------------
// fmin/fmax of the binary32, binary64 and binary128 formats: the quiet
// compares pick, -0 is below +0, one NaN gives the other operand, two NaNs
// the canonical NaN.
template <typename T>
T fp_min_max(T a, T b, bool is_max, bool (*lt_quiet)(T, T), bool (*eq)(T, T)) {
  bool pick_a;
  if (!is_max)
    pick_a = lt_quiet(a, b) || (eq(a, b) && fp_sign(a));
  else
    pick_a = lt_quiet(b, a) || (eq(b, a) && fp_sign(b));
  if (fp_is_nan(a) && fp_is_nan(b)) return fp_default_nan<T>();
  return (pick_a || fp_is_nan(b)) ? a : b;
}

// fminm/fmaxm: as above but any NaN operand gives the canonical NaN.
template <typename T>
T fp_min_max_nan(T a, T b, bool is_max, bool (*lt_quiet)(T, T), bool (*eq)(T, T)) {
  bool pick_a;
  if (!is_max)
    pick_a = lt_quiet(a, b) || (eq(a, b) && fp_sign(a));
  else
    pick_a = lt_quiet(b, a) || (eq(b, a) && fp_sign(b));
  if (fp_is_nan(a) || fp_is_nan(b)) return fp_default_nan<T>();
  return pick_a ? a : b;
}

// Sign injection: the magnitude of a with a sign from the operands' signs.
enum fp_sgnj_t { FP_SGNJ, FP_SGNJN, FP_SGNJX };
template <typename T>
T fp_sgnj(T a, T b, fp_sgnj_t kind) {
  bool s = fp_sign(b);
  if (kind == FP_SGNJN) s = !s;
  if (kind == FP_SGNJX) s = s != fp_sign(a);
  return fp_sign(a) == s ? a : fp_neg(a);
}

// Fused multiply-add family: the operands' signs flipped before the one
// fused call.
template <typename T>
auto fp_fma(T (*mul_add)(T, T, T), bool neg_a, bool neg_c) {
  return [=](T a, T b, T c) { return mul_add(neg_a ? fp_neg(a) : a, b, neg_c ? fp_neg(c) : c); };
}

// ---- loads, stores and raw moves (steps 1, 2 and 4 only) ------------------
// The effective address: base plus the sign-extended offset, modulo 2^XLEN
// as for the integer loads and stores (at XLEN 32 the address is the
// sign extension of the 32-bit sum, never a 33-bit value).
template <class C>
reg_t fp_load_addr(C& c) {
  return C::sext_xlen(c.x(c.rs1()) + reg_t(c.i_imm()));
}
template <class C>
reg_t fp_store_addr(C& c) {
  return C::sext_xlen(c.x(c.rs1()) + reg_t(c.s_imm()));
}

// flh, flw, fld: the value NaN-boxed into f[rd]; a memory trap writes nothing.
template <typename T, typename U, class C>
reg_t fp_load(C& c) {
  fp_begin(c);
  const reg_t addr = fp_load_addr(c);
  const U v = c.mmu()->template load<U>(addr);
  fp_set_f(c, c.rd(), fp_box(fp_from_bits<T>(v)));
  return c.next();
}

// fsh, fsw, fsd: the low bits of the f[rs2] image, unchecked.
template <typename U, class C>
reg_t fp_store(C& c) {
  fp_begin(c);
  const reg_t addr = fp_store_addr(c);
  c.mmu()->template store<U>(addr, U(c.s.fpr[c.rs2()].v[0]));
  return c.next();
}

// fmv.x.h, fmv.x.w, fmv.x.d: the low bits of the f[rs1] image, unchecked,
// sign-extended from the top bit of the width.
template <unsigned W, class C>
reg_t fp_move_to_x(C& c) {
  fp_begin(c);
  c.reg_ok(c.rd());
  const uint64_t b = c.s.fpr[c.rs1()].v[0];
  c.set_x(c.rd(), W == 64 ? b : reg_t(int64_t(b << (64 - W)) >> (64 - W)));
  return c.next();
}

// fmv.h.x, fmv.w.x, fmv.d.x: the low bits of x[rs1], boxed into f[rd].
template <unsigned W, class C>
reg_t fp_move_from_x(C& c) {
  fp_begin(c);
  c.reg_ok(c.rs1());
  uint64_t b = c.s.xpr[c.rs1()];
  if constexpr (W < 64) b |= FP_ONES << W;
  fp_set_f(c, c.rd(), float128_t{{b, FP_ONES}});
  return c.next();
}

// ---- Zfa ----------------------------------------------------------------------------
// The fli constants: -1.0, the least positive normal number, (1 + m/4) * 2^e
// for the listed (e, m), +infinity and the canonical NaN.
template <typename T>
constexpr std::array<T, 32> fp_fli_table() {
  struct pow_t {
    int e;
    unsigned m;
  };
  constexpr pow_t pows[28] = {{-16, 0}, {-15, 0}, {-8, 0}, {-7, 0}, {-4, 0}, {-3, 0}, {-2, 0},
                              {-2, 1},  {-2, 2},  {-2, 3}, {-1, 0}, {-1, 1}, {-1, 2}, {-1, 3},
                              {0, 0},   {0, 1},   {0, 2},  {0, 3},  {1, 0},  {1, 1},  {1, 2},
                              {2, 0},   {3, 0},   {4, 0},  {7, 0},  {8, 0},  {15, 0}, {16, 0}};
  // Exponent and fraction bits of the (high) word that holds the constant.
  constexpr bool quad = std::is_same_v<T, float128_t>;
  constexpr int ebits = std::is_same_v<T, float16_t>   ? 5
                        : std::is_same_v<T, float32_t> ? 8
                        : quad                         ? 15
                                                       : 11;
  constexpr int mbits = std::is_same_v<T, float16_t>   ? 10
                        : std::is_same_v<T, float32_t> ? 23
                        : quad                         ? 48
                                                       : 52;
  constexpr int bias = (1 << (ebits - 1)) - 1;
  constexpr uint64_t inf = uint64_t((1 << ebits) - 1) << mbits;
  uint64_t w[32] = {};
  w[0] = (uint64_t(1) << (ebits + mbits)) | (uint64_t(bias) << mbits);
  w[1] = uint64_t(1) << mbits;
  for (int i = 0; i < 28; i++) {
    const int exp = pows[i].e + bias;
    if (exp >= (1 << ebits) - 1)
      w[i + 2] = inf;
    else if (exp >= 1)
      w[i + 2] = (uint64_t(exp) << mbits) | (uint64_t(pows[i].m) << (mbits - 2));
    else  // below the normal range: (4 + m) units of 2^(e - 2)
      w[i + 2] = uint64_t(4 + pows[i].m) << (pows[i].e - 2 - 1 + bias + mbits);
  }
  w[30] = inf;
  w[31] = inf | (uint64_t(1) << (mbits - 1));
  std::array<T, 32> t{};
  for (int i = 0; i < 32; i++) {
    if constexpr (quad)
      t[i] = float128_t{{0, w[i]}};
    else
      t[i].v = decltype(t[i].v)(w[i]);
  }
  return t;
}

// fcvtmod.w.d: the integer part of a binary64 value modulo 2^32, with its
// own flags (invalid out of the int32 range, else inexact for a lost
// fraction).
struct fp_mod32_t {
  uint32_t value;
  uint8_t flags;
};
inline fp_mod32_t fp_cvtmod_w(uint64_t bits) {
  const bool s = bits >> 63;
  const unsigned e = (bits >> 52) & 0x7ff;
  const uint64_t f = bits & 0xfffffffffffff;
  if (e == 0x7ff) return {0, softfloat_flag_invalid};
  if (e == 0) return {0, uint8_t(f ? softfloat_flag_inexact : 0)};
  const uint64_t m = f | (uint64_t(1) << 52);
  uint64_t mag;
  bool lost;
  if (e > 1138) {
    mag = 0, lost = false;
  } else if (e >= 1075) {
    mag = m << (e - 1075), lost = false;
  } else if (e >= 1012) {
    const unsigned sh = 1075 - e;
    mag = m >> sh;
    lost = (m & ((uint64_t(1) << sh) - 1)) != 0;
  } else {
    mag = 0, lost = true;
  }
  const bool out = e > 1054 || mag > 0x7fffffffu + uint64_t(s);
  uint32_t v = uint32_t(mag);
  if (s) v = uint32_t(0) - v;
  return {v, uint8_t(out ? softfloat_flag_invalid : lost ? softfloat_flag_inexact : 0)};
}
