// Randomised differential test of the single-width vector floating point:
// two-operand arithmetic, fused multiply-add, sign injection, square root,
// class and the compares into masks, against the host's floating point in
// the four IEEE rounding modes (binary16 through _Float16, with an exact
// binary128 sum for its fused multiply-add) and the NaN, minimum/maximum
// and compare rules of the RISC-V vector ISA, over random and special
// values with masks, tail and mask policy bits, register overlaps and
// improperly NaN-boxed scalars.  Fixed seeds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vfp_fixture.h"

namespace {

using res_t = std::pair<uint64_t, uint32_t>;

// The host operation under rm; a NaN result becomes the canonical NaN.
template <class H, class F>
res_t host_op(unsigned rm, F f) {
  constexpr unsigned sew = 8 * sizeof(H);
  auto [h, fl] = under(rm, [&] {
    volatile H r = f();
    return H(r);
  });
  uint64_t b = bits_of(h);
  if (is_nan(b, sew)) b = canon_nan(sew);
  return {b, fl};
}

template <class H>
H hv(uint64_t b) {
  return host_of<H>(b);
}

// a * b + c with one rounding.  binary16: the exact sum in binary128, then
// one rounding to binary16; the others: the C library's fused multiply-add.
template <class H>
H host_fma(H a, H b, H c) {
  // infinity times zero is invalid also when the addend is a quiet NaN
  // (the host may leave that case quiet)
  auto inf = [](H x) {
    if constexpr (sizeof(H) == 2)
      return std::isinf(float(x));
    else
      return std::isinf(x);
  };
  if ((inf(a) && b == H(0)) || (a == H(0) && inf(b))) {
    volatile H zero = H(0);
    volatile H nan = zero / zero;
    (void)nan;
  }
  if constexpr (sizeof(H) == 2) {
    const __float128 p = __float128(a) * __float128(b);
    return H(p + __float128(c));
  } else if constexpr (sizeof(H) == 4) {
    return fmaf(a, b, c);
  } else {
    return fma(a, b, c);
  }
}

template <class H>
H host_sqrt(H a) {
  if constexpr (sizeof(H) == 2)
    return H(sqrtf(float(a)));
  else
    return std::sqrt(a);
}

// The RISC-V minimum and maximum: one NaN gives the other operand, two the
// canonical NaN, -0 below +0; invalid only for a signalling NaN.
res_t min_max(uint64_t a, uint64_t b, unsigned sew, bool is_max) {
  const uint32_t fl = (is_snan(a, sew) || is_snan(b, sew)) ? FLAG_NV : 0;
  if (is_nan(a, sew) && is_nan(b, sew)) return {canon_nan(sew), fl};
  if (is_nan(a, sew)) return {b, fl};
  if (is_nan(b, sew)) return {a, fl};
  const bool lt = by_host(sew, [&](auto t) { return hv<decltype(t)>(a) < hv<decltype(t)>(b); });
  const bool eq = by_host(sew, [&](auto t) { return hv<decltype(t)>(a) == hv<decltype(t)>(b); });
  const bool a_neg = a & sign_bit(sew);
  if (eq) return {is_max ? (a_neg ? b : a) : (a_neg ? a : b), fl};
  return {(lt != is_max) ? a : b, fl};
}

uint64_t classify(uint64_t v, unsigned sew) {
  const unsigned m = sew == 16 ? 10 : sew == 32 ? 23 : 52;
  const bool s = v & sign_bit(sew);
  const uint64_t emax = (width_mask(sew) >> 1) >> m;
  const uint64_t e = (v >> m) & emax, f = v & ((uint64_t(1) << m) - 1);
  if (e == emax) return f == 0 ? (s ? 0x001 : 0x080) : ((f >> (m - 1)) & 1) ? 0x200 : 0x100;
  if (e == 0) return f == 0 ? (s ? 0x008 : 0x010) : (s ? 0x004 : 0x020);
  return s ? 0x002 : 0x040;
}

// ---- the instructions ----------------------------------------------------------------
enum class kind_t { binary, unary, compare };
enum form_t { VV = 1, VF = 2 };

// a = vs2[i], o = vs1[i] or the scalar, d = old vd[i]; result bits (a mask
// bit for compares) and flags.
using model_t = res_t (*)(uint64_t a, uint64_t o, uint64_t d, unsigned sew, unsigned rm);

struct finsn_t {
  const char* name;
  uint32_t funct6;
  unsigned forms;
  kind_t kind;
  model_t model;
  unsigned vs1 = 0;  // unary: the operation code in the vs1 field
};

#define HOST2(expr)                                                                 \
  [](uint64_t a, uint64_t o, uint64_t d, unsigned sew, unsigned rm) -> res_t {     \
    (void)d;                                                                        \
    return by_host(sew, [&](auto t) {                                               \
      using H = decltype(t);                                                        \
      const H A = hv<H>(a), O = hv<H>(o), D = hv<H>(d);                             \
      (void)A, (void)O, (void)D;                                                    \
      return host_op<H>(rm, [&]() -> H { return expr; });                           \
    });                                                                             \
  }
#define BITS(expr)                                                                  \
  [](uint64_t a, uint64_t o, uint64_t d, unsigned sew, unsigned) -> res_t {         \
    (void)a, (void)o, (void)d;                                                      \
    const uint64_t S = sign_bit(sew);                                               \
    (void)S;                                                                        \
    return expr;                                                                    \
  }
// Compare value from the host, flags from the rule: quiet compares raise
// invalid for a signalling NaN, signalling compares for any NaN.
#define CMP(expr, quiet)                                                                            \
  [](uint64_t a, uint64_t o, uint64_t, unsigned sew, unsigned) -> res_t {                           \
    const bool nan = is_nan(a, sew) || is_nan(o, sew);                                              \
    const bool snan = is_snan(a, sew) || is_snan(o, sew);                                           \
    const bool r = by_host(sew, [&](auto t) {                                                       \
      using H = decltype(t);                                                                        \
      const H A = hv<H>(a), O = hv<H>(o);                                                           \
      return bool(expr);                                                                            \
    });                                                                                             \
    return {uint64_t(r), ((quiet) ? snan : nan) ? FLAG_NV : 0};                                     \
  }

const std::vector<finsn_t>& insns() {
  using K = kind_t;
  static const std::vector<finsn_t> v = {
      {"vfadd", 0x00, VV | VF, K::binary, HOST2(A + O)},
      {"vfsub", 0x02, VV | VF, K::binary, HOST2(A - O)},
      {"vfrsub", 0x27, VF, K::binary, HOST2(O - A)},
      {"vfmul", 0x24, VV | VF, K::binary, HOST2(A * O)},
      {"vfdiv", 0x20, VV | VF, K::binary, HOST2(A / O)},
      {"vfrdiv", 0x21, VF, K::binary, HOST2(O / A)},
      {"vfmin", 0x04, VV | VF, K::binary,
       [](uint64_t a, uint64_t o, uint64_t, unsigned sew, unsigned) { return min_max(a, o, sew, false); }},
      {"vfmax", 0x06, VV | VF, K::binary,
       [](uint64_t a, uint64_t o, uint64_t, unsigned sew, unsigned) { return min_max(a, o, sew, true); }},
      // vd = +-(o * a) +- d and vd = +-(o * d) +- a
      {"vfmacc", 0x2c, VV | VF, K::binary, HOST2(host_fma<H>(O, A, D))},
      {"vfnmacc", 0x2d, VV | VF, K::binary, HOST2(host_fma<H>(-O, A, -D))},
      {"vfmsac", 0x2e, VV | VF, K::binary, HOST2(host_fma<H>(O, A, -D))},
      {"vfnmsac", 0x2f, VV | VF, K::binary, HOST2(host_fma<H>(-O, A, D))},
      {"vfmadd", 0x28, VV | VF, K::binary, HOST2(host_fma<H>(O, D, A))},
      {"vfnmadd", 0x29, VV | VF, K::binary, HOST2(host_fma<H>(-O, D, -A))},
      {"vfmsub", 0x2a, VV | VF, K::binary, HOST2(host_fma<H>(O, D, -A))},
      {"vfnmsub", 0x2b, VV | VF, K::binary, HOST2(host_fma<H>(-O, D, A))},
      {"vfsgnj", 0x08, VV | VF, K::binary, BITS(res_t((a & ~S) | (o & S), 0))},
      {"vfsgnjn", 0x09, VV | VF, K::binary, BITS(res_t((a & ~S) | (~o & S), 0))},
      {"vfsgnjx", 0x0a, VV | VF, K::binary, BITS(res_t(a ^ (o & S), 0))},
      {"vfsqrt.v", 0x13, VV, K::unary, HOST2(host_sqrt<H>(A)), 0x00},
      {"vfclass.v", 0x13, VV, K::unary, BITS(res_t(classify(a, sew), 0)), 0x10},
      {"vmfeq", 0x18, VV | VF, K::compare, CMP(A == O, true)},
      {"vmfne", 0x1c, VV | VF, K::compare, CMP(!(A == O), true)},
      {"vmflt", 0x1b, VV | VF, K::compare, CMP(A < O, false)},
      {"vmfle", 0x19, VV | VF, K::compare, CMP(A <= O, false)},
      {"vmfgt", 0x1d, VF, K::compare, CMP(A > O, false)},
      {"vmfge", 0x1f, VF, K::compare, CMP(A >= O, false)},
  };
  return v;
}

// ---- values ------------------------------------------------------------------------------
uint64_t gen_value(std::mt19937_64& rng, unsigned sew) {
  const unsigned m = sew == 16 ? 10 : sew == 32 ? 23 : 52;
  const uint64_t fmask = (uint64_t(1) << m) - 1;
  const uint64_t emax = (width_mask(sew) >> 1) >> m;
  const uint64_t bias = emax >> 1;
  const uint64_t s = (rng() & 1) ? sign_bit(sew) : 0;
  const uint64_t f = rng() & fmask;
  switch (rng() % 16) {
    case 0: return s;                                                            // zero
    case 1: return s | (emax << m);                                              // infinity
    case 2: return (emax << m) | (uint64_t(1) << (m - 1)) | (f & (fmask >> 3));  // quiet NaN
    case 3: return s | (emax << m) | ((f >> 1) | 1);                             // signalling NaN
    case 4: return s | (f ? f : 1);                                              // subnormal
    case 5: return s | ((emax - 1) << m) | fmask;                                // largest finite
    case 6: return s | (bias << m);                                              // 1.0
    case 7: return s | (uint64_t(1) << m) | (f & 7);                             // near the least normal
    case 8: return s | ((emax - 1 - rng() % 2) << m) | f;                        // near overflow
    case 9:
    case 10:
    case 11: return s | ((bias - 3 + rng() % 7) << m) | f;  // moderate, cancellation-prone
    default: return rng() & width_mask(sew);
  }
}

struct trial_t {
  unsigned sew, lmul_field, vd, vs1, vs2, rs1, rm;
  bool vm, boxed;
  build_t build;
};

float lmul_of(unsigned field) { return field < 4 ? float(1u << field) : 1.0f / float(1u << (8 - field)); }

// Runs one random trial of instruction `in` in form `form`; answers false
// after reporting a mismatch.
bool run_trial(vfp_fixture_t& f, const finsn_t& in, form_t form, std::mt19937_64& rng, unsigned sew, unsigned rm) {
  const reg_t vlen = f.vu().VLEN;
  // LMUL: legal for SEW at ELEN 64.
  std::vector<unsigned> lmuls;
  for (unsigned fld : {5u, 6u, 7u, 0u, 1u, 2u, 3u})
    if (sew <= 64 * std::min(1.0f, lmul_of(fld))) lmuls.push_back(fld);
  trial_t t{};
  t.sew = sew, t.rm = rm;
  t.lmul_field = lmuls[rng() % lmuls.size()];
  const float lmul = lmul_of(t.lmul_field);
  const unsigned n = std::max(1u, unsigned(lmul));
  const reg_t vlmax = reg_t(float(vlen / sew) * lmul);
  const reg_t avl = (rng() % 8 == 0) ? 0 : (rng() % 2) ? vlmax : rng() % (vlmax + 3);
  t.vm = rng() % 3 == 0;
  t.vs2 = n * (rng() % (32 / n));
  t.vs1 = n * (rng() % (32 / n));
  if (in.kind == kind_t::compare) {
    // vd = vs2, vd = vs1 (vv) or a register outside both groups.
    const unsigned pick = rng() % 4;
    if (pick == 0) {
      t.vd = t.vs2;
    } else if (pick == 1 && form == VV) {
      t.vd = t.vs1;
    } else {
      do t.vd = rng() % 32;
      while ((t.vd >= t.vs2 && t.vd < t.vs2 + n) || (form == VV && t.vd >= t.vs1 && t.vd < t.vs1 + n));
    }
  } else {
    do t.vd = n * (rng() % (32 / n));
    while (!t.vm && t.vd == 0);
  }
  t.rs1 = rng() % 32;
  t.boxed = rng() % 10 != 0;
  t.build = build_t(rng() % 8);
  const bool vta = rng() & 1, vma = rng() & 1;

  // State: random elements everywhere, a random mask, the scalar.
  for (unsigned r = 0; r < 32; r++)
    for (reg_t i = 0; i < vlen / sew; i++) f.put(r, i, sew, gen_value(rng, sew));
  for (reg_t i = 0; i < vlen / 8; i++) f.vreg(0)[i] = uint8_t(rng());
  uint64_t scalar = gen_value(rng, sew);
  if (t.boxed)
    f.setf(t.rs1, scalar, sew);
  else
    f.st().fpr[t.rs1] = float128_t{{scalar | (sew < 64 ? (ALL << sew) & ~(uint64_t(1) << 40) : 0), sew < 64 ? ALL : 0x1234}};
  const uint64_t op_scalar = t.boxed ? scalar : canon_nan(sew);
  f.vconfig(sew, t.lmul_field, avl, vta, vma);
  const reg_t vl = f.vu().vl->read();
  f.frm(rm);
  f.fflags(0);
  f.fs(1);

  // Expected register file and flags.
  std::vector<uint8_t> before = f.regfile(), want = before;
  // An element past v31 (the old value under a mask destination, which the
  // instruction does not use) reads 0 rather than beyond the copy.
  auto old = [&](unsigned r, reg_t i) {
    uint64_t v = 0;
    const size_t at = r * f.vu().vlenb + i * (sew / 8);
    if (at + sew / 8 <= before.size()) memcpy(&v, &before[at], sew / 8);
    return v;
  };
  auto old_bit = [&](unsigned r, reg_t i) { return (before[r * f.vu().vlenb + i / 8] >> (i % 8)) & 1; };
  uint32_t want_flags = 0;
  for (reg_t i = 0; i < vl; i++) {
    if (!t.vm && !old_bit(0, i)) continue;
    const uint64_t a = old(t.vs2, i);
    const uint64_t o = form == VF ? op_scalar : old(t.vs1, i);
    const uint64_t d = old(t.vd, i);
    const res_t r = in.model(a, o, d, sew, rm);
    want_flags |= r.second;
    if (in.kind == kind_t::compare) {
      uint8_t& b = want[t.vd * f.vu().vlenb + i / 8];
      b = uint8_t((b & ~(1u << (i % 8))) | (unsigned(r.first) << (i % 8)));
    } else {
      memcpy(&want[t.vd * f.vu().vlenb + i * (sew / 8)], &r.first, sew / 8);
    }
  }

  const uint32_t funct3 = form == VV ? OPFVV : OPFVF;
  const unsigned field1 = in.kind == kind_t::unary ? in.vs1 : form == VV ? t.vs1 : t.rs1;
  const uint32_t bits = enc_v(in.funct6, t.vm, t.vs2, field1, funct3, t.vd);
  const auto trap = f.run(bits, t.build);
  const std::string what = std::string(in.name) + (in.kind == kind_t::unary ? "" : form == VV ? ".vv" : ".vf") +
                           " sew " + std::to_string(sew) + " rm " + std::to_string(rm) + " lmul field " +
                           std::to_string(t.lmul_field) + " vl " + std::to_string(vl) + " vm " +
                           std::to_string(t.vm) + " vd " + std::to_string(t.vd) + " vs1 " +
                           std::to_string(field1) + " vs2 " + std::to_string(t.vs2) + " boxed " +
                           std::to_string(t.boxed);
  EXPECT_FALSE(trap) << what;
  if (trap) return false;
  const bool rv32_build = t.build == FAST_RV32I || t.build == FAST_RV32E || t.build == LOGGED_RV32I ||
                          t.build == LOGGED_RV32E;
  EXPECT_EQ(f.next_pc, rv32_build ? reg_t(int64_t(int32_t(uint32_t(VRAM + 4)))) : VRAM + 4) << what;
  const std::vector<uint8_t> got = f.regfile();
  for (size_t k = 0; k < got.size(); k++) {
    if (got[k] != want[k]) {
      const unsigned r = unsigned(k / f.vu().vlenb);
      const reg_t e = (k % f.vu().vlenb) / (sew / 8);
      ADD_FAILURE() << what << ": v" << r << " byte " << k % f.vu().vlenb << " (element " << e << ") got 0x"
                    << std::hex << unsigned(got[k]) << " want 0x" << unsigned(want[k]) << " operands vs2 0x"
                    << old(t.vs2, e) << " op 0x" << (form == VF ? op_scalar : old(t.vs1, e)) << " vd 0x"
                    << old(t.vd, e);
      return false;
    }
  }
  if (f.fflags() != want_flags) {
    std::string ops;
    for (reg_t i = 0; i < vl; i++) {
      if (!t.vm && !old_bit(0, i)) continue;
      char buf[160];
      snprintf(buf, sizeof buf, " [%lu: vs2 0x%lx op 0x%lx vd 0x%lx]", (unsigned long)i, (unsigned long)old(t.vs2, i),
               (unsigned long)(form == VF ? op_scalar : old(t.vs1, i)), (unsigned long)old(t.vd, i));
      ops += buf;
    }
    ADD_FAILURE() << what << ": fflags 0x" << std::hex << f.fflags() << " want 0x" << want_flags << ops;
  }
  // FS becomes Dirty exactly when some element raised a flag.
  EXPECT_EQ(f.fs(), want_flags ? 3u : 1u) << what;
  EXPECT_EQ(f.vu().vstart->read(), 0u) << what;
  return f.fflags() == want_flags;
}

void run_all(const char* isa, uint64_t seed, unsigned trials) {
  vfp_fixture_t f(isa);
  std::mt19937_64 rng(seed);
  for (const finsn_t& in : insns())
    for (form_t form : {VV, VF}) {
      if (!(in.forms & form)) continue;
      for (unsigned sew : {16u, 32u, 64u})
        for (unsigned rm : {RNE, RTZ, RDN, RUP})
          for (unsigned k = 0; k < trials; k++)
            if (!run_trial(f, in, form, rng, sew, rm)) return;
    }
}

TEST(vfp_arith_model, vlen128) { run_all("rv64gcv_zvfh", 0x5eed1, 12); }
TEST(vfp_arith_model, vlen512) { run_all("rv64gcv_zvfh_zvl512b", 0x5eed2, 4); }
TEST(vfp_arith_model, rv32_vlen256) { run_all("rv32gcv_zvfh_zvl256b", 0x5eed3, 2); }

}  // namespace
