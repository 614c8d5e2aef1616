// The binary16 conversions over every binary16 value (and every 8- and
// 16-bit integer), one element at a time, under every rounding mode,
// against the exact rounding model; the narrowing conversions into
// binary16 over the neighbourhood of every binary16 value (each value, its
// binary32 neighbours, the midpoints to the next value and theirs).
#include <gtest/gtest.h>

#include <random>

#include "conv_model.h"

namespace {

using namespace vfc;

std::vector<uint64_t> all(unsigned bits) {
  std::vector<uint64_t> v(size_t(1) << bits);
  for (size_t i = 0; i < v.size(); ++i) v[i] = i;
  return v;
}

// binary32 values around every binary16 value h: h itself, its binary32
// neighbours, the midpoint to the next binary16 value of larger magnitude
// and the midpoint's neighbours, with both signs.
std::vector<uint64_t> f16_neighbourhoods() {
  std::vector<uint64_t> v;
  for (uint64_t h = 0; h < 0x7c00; ++h) {
    const uint64_t lo = bits_of(float(from_bits<_Float16>(h)));
    const uint64_t hi = bits_of(float(from_bits<_Float16>(h + 1)));  // 0x7c00 is +inf
    const uint64_t mid = bits_of((from_bits<float>(lo) + from_bits<float>(hi)) / 2);  // exact in binary32
    for (uint64_t b : {lo, lo + 1, mid - 1, mid, mid + 1}) {
      v.push_back(b);
      v.push_back(b | 0x80000000);
    }
    if (lo) v.push_back(lo - 1);
  }
  for (uint64_t b : {0x7f800000ull, 0xff800000ull, 0x7fc00000ull, 0x7f800001ull, 0xffa00000ull, 0x477ff000ull, 0x477fefffull,
                     0x7f7fffffull, 0x33000000ull, 0x33000001ull, 0x32ffffffull})
    v.push_back(b);
  return v;
}

TEST(vfpconv_sweep, binary16_sources_and_destinations_every_value) {
  std::mt19937_64 g(1);
  fp_hart_t h("rv64gcv_zvfh");
  struct row_t {
    conv_case_t c;
    unsigned bits;  // the source values: every pattern of this many bits
  };
  const row_t rows[] = {
      {{"vfwcvt.f.f.v e16", WCVT_F_F, 1, 2, 4, [](uint64_t x, unsigned m) { return expect_round(F16, F32, x, m); }}, 16},
      {{"vfcvt.x.f.v e16", CVT_X_F, 1, 2, 2, [](uint64_t x, unsigned m) { return expect_int(F16, x, 16, true, m); }}, 16},
      {{"vfcvt.xu.f.v e16", CVT_XU_F, 1, 2, 2, [](uint64_t x, unsigned m) { return expect_int(F16, x, 16, false, m); }}, 16},
      {{"vfcvt.rtz.x.f.v e16", CVT_RTZ_X_F, 1, 2, 2, [](uint64_t x, unsigned) { return expect_int(F16, x, 16, true, 1); }}, 16},
      {{"vfcvt.rtz.xu.f.v e16", CVT_RTZ_XU_F, 1, 2, 2, [](uint64_t x, unsigned) { return expect_int(F16, x, 16, false, 1); }}, 16},
      {{"vfwcvt.x.f.v e16", WCVT_X_F, 1, 2, 4, [](uint64_t x, unsigned m) { return expect_int(F16, x, 32, true, m); }}, 16},
      {{"vfwcvt.xu.f.v e16", WCVT_XU_F, 1, 2, 4, [](uint64_t x, unsigned m) { return expect_int(F16, x, 32, false, m); }}, 16},
      {{"vfwcvt.rtz.x.f.v e16", WCVT_RTZ_X_F, 1, 2, 4, [](uint64_t x, unsigned) { return expect_int(F16, x, 32, true, 1); }}, 16},
      {{"vfwcvt.rtz.xu.f.v e16", WCVT_RTZ_XU_F, 1, 2, 4, [](uint64_t x, unsigned) { return expect_int(F16, x, 32, false, 1); }}, 16},
      {{"vfncvt.x.f.w e8", NCVT_X_F, 0, 2, 1, [](uint64_t x, unsigned m) { return expect_int(F16, x, 8, true, m); }}, 16},
      {{"vfncvt.xu.f.w e8", NCVT_XU_F, 0, 2, 1, [](uint64_t x, unsigned m) { return expect_int(F16, x, 8, false, m); }}, 16},
      {{"vfncvt.rtz.x.f.w e8", NCVT_RTZ_X_F, 0, 2, 1, [](uint64_t x, unsigned) { return expect_int(F16, x, 8, true, 1); }}, 16},
      {{"vfncvt.rtz.xu.f.w e8", NCVT_RTZ_XU_F, 0, 2, 1, [](uint64_t x, unsigned) { return expect_int(F16, x, 8, false, 1); }}, 16},
      {{"vfcvt.f.x.v e16", CVT_F_X, 1, 2, 2, [](uint64_t x, unsigned m) { return round_to(F16, of_int(sext(x, 2)), m); }}, 16},
      {{"vfcvt.f.xu.v e16", CVT_F_XU, 1, 2, 2, [](uint64_t x, unsigned m) { return round_to(F16, of_int(x), m); }}, 16},
      {{"vfwcvt.f.x.v e8", WCVT_F_X, 0, 1, 2, [](uint64_t x, unsigned m) { return round_to(F16, of_int(sext(x, 1)), m); }}, 8},
      {{"vfwcvt.f.xu.v e8", WCVT_F_XU, 0, 1, 2, [](uint64_t x, unsigned m) { return round_to(F16, of_int(x), m); }}, 8},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.c.name);
    run_conversion(h, r.c, all(r.bits), {0, 1, 2, 3, 4}, 1, g);
  }
}

TEST(vfpconv_sweep, narrowing_into_binary16_around_every_value) {
  std::mt19937_64 g(2);
  fp_hart_t h("rv64gcv_zvfh");
  const auto xs = f16_neighbourhoods();
  run_conversion(h, {"vfncvt.f.f.w e16", NCVT_F_F, 1, 4, 2, [](uint64_t x, unsigned m) { return expect_round(F32, F16, x, m); }},
                 xs, {0, 1, 2, 3, 4}, 1, g);
  // Round-to-odd whatever frm.
  run_conversion(h, {"vfncvt.rod.f.f.w e16", NCVT_ROD_F_F, 1, 4, 2, [](uint64_t x, unsigned) { return expect_round(F32, F16, x, 5); }},
                 xs, {0, 3}, 1, g);
  // Integers into binary16: every int32 around the binary16 range and the
  // largest magnitudes.
  std::vector<uint64_t> ints;
  for (int64_t i = -70000; i <= 70000; ++i) ints.push_back(uint64_t(uint32_t(int32_t(i))));
  for (uint64_t b : {0x7fffffffull, 0x80000000ull, 0xffffffffull, 0x80000001ull, 65520ull, 65519ull}) ints.push_back(b);
  run_conversion(h, {"vfncvt.f.x.w e16", NCVT_F_X, 1, 4, 2, [](uint64_t x, unsigned m) { return round_to(F16, of_int(sext(x, 4)), m); }},
                 ints, {0, 1, 2, 3, 4}, 1, g);
  run_conversion(h, {"vfncvt.f.xu.w e16", NCVT_F_XU, 1, 4, 2, [](uint64_t x, unsigned m) { return round_to(F16, of_int(x), m); }},
                 ints, {0, 1, 2, 3, 4}, 1, g);
}

// The host's binary16 conversions agree with the model on the IEEE modes:
// the model's rounding, overflow and underflow rules checked against an
// independent implementation, so that the model can stand for the two
// modes the host lacks (ties away from zero, round-to-odd).
TEST(vfpconv_sweep, model_agrees_with_host_binary16) {
  const auto xs = f16_neighbourhoods();
  for (unsigned m = 0; m < 4; ++m) {
    for (uint64_t x : xs) {
      uint32_t fl;
      volatile float v = from_bits<float>(x);  // converted at run time, under the mode
      const _Float16 r = host(m, fl, [&] { return (_Float16)v; });
      const res_t e = expect_round(F32, F16, x, m);
      ASSERT_EQ(e, (res_t{canon(r), fl})) << std::hex << "x 0x" << x << " mode " << m;
    }
    for (int64_t i = -70000; i <= 70000; i += 7) {
      uint32_t fl;
      volatile int32_t v = int32_t(i);
      const _Float16 r = host(m, fl, [&] { return (_Float16)v; });
      ASSERT_EQ(round_to(F16, of_int(i), m), (res_t{canon(r), fl})) << "int " << i << " mode " << m;
    }
  }
}

}  // namespace
