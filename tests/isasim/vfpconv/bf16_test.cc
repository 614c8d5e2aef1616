// The vector bfloat16 forms: the widening conversion over every bfloat16
// value, the narrowing conversion over the neighbourhood of every bfloat16
// value under every mode against the exact model, the widening
// multiply-add against the host's binary32 fused multiply-add, the worked
// cases, and the enables and checks of the four.
#include <gtest/gtest.h>

#include <random>

#include "conv_model.h"

namespace {

using namespace vfc;

TEST(vfpconv_bf16, conversions_every_value) {
  // Widening is exact, so all 2^16 bfloat16 patterns go through modes 0 and 2 one at a time.
  std::mt19937_64 g(31);
  fp_hart_t h("rv64gcv_zvfbfmin");
  std::vector<uint64_t> all(1 << 16);
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  run_conversion(h, {"vfwcvtbf16.f.f.v", WCVTBF16, 1, 2, 4, [](uint64_t x, unsigned m) { return expect_round(BF16, F32, x, m); }},
                 all, {0, 2}, 1, g);
  // binary32 values around every bfloat16 value: the value, its neighbours,
  // the midpoint to the next value and the midpoint's neighbours, both signs.
  std::vector<uint64_t> xs;
  // Patterns below 0x7f80 are the positive finite bfloat16 values. lo is each value as binary32,
  // mid is halfway to the next value, and lo + 0xffff lies just below that next value.
  for (uint64_t b = 0; b < 0x7f80; ++b) {
    const uint64_t lo = b << 16, mid = lo + 0x8000;
    for (uint64_t x : {lo, lo + 1, mid - 1, mid, mid + 1, lo + 0xffff}) {
      xs.push_back(x);
      xs.push_back(x | 0x80000000);
    }
  }
  for (uint64_t x : {0x7f800000ull, 0xff800000ull, 0x7fc00000ull, 0x7f800001ull, 0xff800001ull}) xs.push_back(x);
  // First every mode with one value per run, so each value's flags are checked alone. Then mode 0
  // in chunks of 64, where masking and vl vary.
  run_conversion(h, {"vfncvtbf16.f.f.w", NCVTBF16, 1, 4, 2, [](uint64_t x, unsigned m) { return expect_round(F32, BF16, x, m); }},
                 xs, {0, 1, 2, 3, 4}, 1, g);
  run_conversion(h, {"vfncvtbf16.f.f.w", NCVTBF16, 1, 4, 2, [](uint64_t x, unsigned m) { return expect_round(F32, BF16, x, m); }},
                 xs, {0}, 64, g);
}

TEST(vfpconv_bf16, conversions_worked_by_hand) {
  fp_hart_t h("rv64gcv_zvfbfmin");
  // SEW 16, LMUL 1, vl 1. narrow() writes a binary32 into v8 and reads the bfloat16 result from
  // v16.
  h.config(vtype_of(1, 0), 1);
  auto narrow = [&](uint32_t x, unsigned frm) {
    h.frm(frm);
    h.clear_fflags();
    h.put(8, 0, 32, x);
    EXPECT_FALSE(h.run(enc_cvt(NCVTBF16, true, 16, 8)).has_value());
    return res_t{h.get(16, 0, 16), h.fflags()};
  };
  // The low half 0x4000 is dropped and is nonzero, so both modes raise NX. Nearest keeps 0x3f80,
  // and round-up gives 0x3f81.
  EXPECT_EQ(narrow(0x3f804000, 0), (res_t{0x3f80, NX})) << "1 + 2^-8 to even";
  EXPECT_EQ(narrow(0x3f804000, 3), (res_t{0x3f81, NX})) << "1 + 2^-8 up";
  EXPECT_EQ(narrow(0x7f800001, 0), (res_t{0x7fc0, NV}));
  EXPECT_EQ(narrow(0xff800000, 0), (res_t{0xff80, 0}));
  h.clear_fflags();
  h.put(8, 0, 16, 0x0001);
  ASSERT_FALSE(h.run(enc_cvt(WCVTBF16, true, 16, 8)).has_value());
  // bfloat16 is the upper half of binary32, so the smallest subnormal widens by a 16-bit shift,
  // with no flag.
  EXPECT_EQ(h.get(16, 0, 32), 0x00010000u);
  EXPECT_EQ(h.fflags(), 0u);
  // In place: vd = vs2 narrows within the source group.
  h.config(vtype_of(1, 0), 4);
  // The low 16 bits are zero, so each value is exact in bfloat16 and narrows to 0x4000 + i with no
  // flag.
  for (unsigned i = 0; i < 4; ++i) h.put(2, i, 32, 0x40000000 + (i << 16));
  ASSERT_FALSE(h.run(enc_cvt(NCVTBF16, true, 2, 2)).has_value());
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(h.get(2, i, 16), 0x4000u + i) << i;
}

TEST(vfpconv_bf16, widening_multiply_add_against_the_host) {
  std::mt19937_64 g(32);
  fp_hart_t h("rv64gcv_zvfbfwma");
  const auto wide = float_values(4, g, 400);
  auto bf = [&]() -> uint64_t {
    // Upper halves of binary32 values serve as the bfloat16 operands.
    const uint64_t v = wide[g() % wide.size()] >> 16;
    return v;
  };
  auto widen = [](uint64_t b, uint32_t& fl) {
    const val_t v = decode(BF16, b);
    if (v.nan) {
      if (v.snan) fl |= NV;
      return from_bits<float>(0x7fc00000);
    }
    return from_bits<float>(b << 16);
  };
  for (int iter = 0; iter < 600; ++iter) {
    const unsigned rm = iter % 4;
    const bool vf = iter % 2;
    // An avl of 1000 makes vl equal VLMAX, which sizes the fill. The second config sets the random
    // vl.
    h.config(vtype_of(1, 0), 1000);
    const reg_t vlmax = h.vu().vl->read();
    const reg_t vl = 1 + g() % vlmax;
    const bool masked = g() & 1;
    h.scramble(g);
    h.config(vtype_of(1, 0), vl);
    for (reg_t i = 0; i < vlmax; ++i) {
      h.put(8, i, 16, bf());
      h.put(4, i, 16, bf());
      h.put(16, i, 32, wide[g() % wide.size()]);
    }
    const uint64_t scalar = bf();
    const bool boxed = g() % 6 != 0;
    h.fimg(1, boxed ? (scalar | ~0xffffull) : (scalar | 0x3f800000), ~0ull);
    h.frm(rm);
    h.clear_fflags();
    const auto before = h.regfile();
    auto model = before;
    uint32_t flags = 0;
    const unsigned vlenb = unsigned(h.vu().vlenb);
    for (reg_t i = 0; i < vl; ++i) {
      if (masked && !h.mask_bit(i)) continue;
      uint64_t a = 0, b = 0, z = 0;
      // a comes from vs2 (v8), b from vs1 (v4), and the binary32 accumulator z from vd (v16).
      memcpy(&a, before.data() + 8 * vlenb + 2 * i, 2);
      memcpy(&b, before.data() + 4 * vlenb + 2 * i, 2);
      memcpy(&z, before.data() + 16 * vlenb + 4 * i, 4);
      if (vf) b = boxed ? scalar : 0x7fc0;
      uint32_t fl = 0;
      volatile float fa = widen(a, fl), fb = widen(b, fl), fz = from_bits<float>(z);  // computed under the mode
      uint32_t hf;
      // vd = vs1 * vs2 + vd, rounded once under rm.
      const float r = host(rm, hf, [&] { return std::fma(fb, fa, fz); });
      // NV is added for infinity times zero and for a signalling accumulator, whatever the host
      // fma reports.
      if ((std::isinf(fa) && fb == 0) || (fa == 0 && std::isinf(fb))) hf |= NV;
      if (decode(F32, z).snan) hf |= NV;
      const uint64_t rb = canon(r);
      memcpy(model.data() + 16 * vlenb + 4 * i, &rb, 4);
      flags |= fl | hf;
    }
    // The .vf form takes vs1 = 1, reading f1. vs2 is v8 and vd is v16.
    ASSERT_FALSE(h.run(enc_v(W_MACCBF16, !masked, 8, vf ? 1 : 4, vf ? OPFVF : OPFVV, 16)).has_value());
    ASSERT_EQ(h.regfile(), model) << "iteration " << iter << " vf " << vf << " boxed " << boxed;
    ASSERT_EQ(h.fflags(), flags) << "iteration " << iter;
  }
}

TEST(vfpconv_bf16, enables_and_checks) {
  struct c_t {
    const char* what;
    const char* isa;
    uint32_t bits;
    unsigned sew_field, lmul_field;
    bool fs_off;
    bool legal;
    unsigned frm = 0;
  };
  const uint32_t wcvt = enc_cvt(WCVTBF16, true, 4, 8), ncvt = enc_cvt(NCVTBF16, true, 4, 8);
  const uint32_t wma = enc_v(W_MACCBF16, true, 8, 9, OPFVV, 4), wmaf = enc_v(W_MACCBF16, true, 8, 1, OPFVF, 4);
  // Zvfbfmin enables only the two conversions, and Zvfbfwma only the multiply-add. SEW must be 16.
  // With LMUL 1 the narrowing source spans v8..v9, so vd = v9 overlaps it. LMUL field 7 shrinks
  // the source to v8. A widening source may sit in the upper half of its destination group but not
  // the lower. Reserved frm values trap, even for the exact widening.
  const c_t cases[] = {
      {"wcvt zvfbfmin", "rv64gcv_zvfbfmin", wcvt, 1, 0, false, true},
      {"ncvt zvfbfmin", "rv64gcv_zvfbfmin", ncvt, 1, 0, false, true},
      {"wmacc zvfbfmin", "rv64gcv_zvfbfmin", wma, 1, 0, false, false},
      {"wmacc zvfbfwma", "rv64gcv_zvfbfwma", wma, 1, 0, false, true},
      {"wmacc.vf zvfbfwma", "rv64gcv_zvfbfwma", wmaf, 1, 0, false, true},
      {"wcvt zvfbfwma", "rv64gcv_zvfbfwma", wcvt, 1, 0, false, false},
      {"ncvt e32", "rv64gcv_zvfbfmin", ncvt, 2, 0, false, false},
      {"wcvt e8", "rv64gcv_zvfbfmin", wcvt, 0, 0, false, false},
      {"wmacc e32", "rv64gcv_zvfbfwma", wma, 2, 0, false, false},
      {"wcvt fs off", "rv64gcv_zvfbfmin", wcvt, 1, 0, true, false},
      {"wmacc fs off", "rv64gcv_zvfbfwma", wma, 1, 0, true, false},
      {"ncvt vd = vs2", "rv64gcv_zvfbfmin", enc_cvt(NCVTBF16, true, 8, 8), 1, 0, false, true},
      {"ncvt vd = vs2 + 1", "rv64gcv_zvfbfmin", enc_cvt(NCVTBF16, true, 9, 8), 1, 0, false, false},
      {"ncvt mf2 vd = vs2 + 1", "rv64gcv_zvfbfmin", enc_cvt(NCVTBF16, true, 9, 8), 1, 7, false, true},
      {"wcvt vs2 = vd", "rv64gcv_zvfbfmin", enc_cvt(WCVTBF16, true, 8, 8), 1, 0, false, false},
      {"wcvt vs2 upper half", "rv64gcv_zvfbfmin", enc_cvt(WCVTBF16, true, 8, 9), 1, 0, false, true},
      {"wcvt frm 5", "rv64gcv_zvfbfmin", wcvt, 1, 0, false, false, 5},
      {"ncvt frm 7", "rv64gcv_zvfbfmin", ncvt, 1, 0, false, false, 7},
      {"wmacc frm 6", "rv64gcv_zvfbfwma", wma, 1, 0, false, false, 6},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fp_hart_t h(k.isa);
    // These ISA strings have no Zvfh, so bfloat16 legality cannot come from it.
    EXPECT_FALSE(h.hart->extension_enabled(EXT_ZVFH));
    h.config(vtype_of(k.sew_field, k.lmul_field), 2);
    // f1 is all ones, a NaN-boxed image.
    h.fimg(1, ~0ull, ~0ull);
    if (k.fs_off) h.fs(0);
    h.frm(k.frm);
    h.vs(1);
    h.st().reg_write_log.clear();
    const auto before = h.regfile();
    const auto t = h.run(k.bits);
    ASSERT_EQ(!t.has_value(), k.legal);
    EXPECT_EQ(h.vs(), 3u);  // the configuration entry precedes every check
    EXPECT_TRUE(h.marker_logged());
    // Only a trapping case needs unchanged registers; legal ones are not compared.
    if (t) {
      EXPECT_EQ(h.regfile(), before);
    }
  }
}

}  // namespace
