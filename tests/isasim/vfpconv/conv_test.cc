// The conversions at SEW 32 and 64 (and the binary16 narrowing from
// binary32) against the host's floating point in the four IEEE rounding
// modes over random and special values with masks and tails; round-to-odd
// against the exact model; the cases the ISA works out by hand; the order
// of the checks and the state a conversion leaves behind.
#include <gtest/gtest.h>

#include <random>

#include "conv_model.h"

namespace {

using namespace vfc;

// ---- host expectations ----------------------------------------------------------------
// The host's rounding of an exact double v to an n-bit integer under mode
// rm (0..3), saturated with invalid by the ISA's table.
res_t host_to_int(double v, unsigned n, bool sgn, unsigned rm) {
  // An n of 64 is handled apart because shifting 1ull left by 64 is undefined; every other n gives
  // the low n bits set, for example 0xffff for n = 16.
  const uint64_t mask = n == 64 ? ~0ull : (1ull << n) - 1;
  // The bounds are the ISA's representable range for the destination, computed in long double from
  // powers of two: for n = 16 signed that is -32768 to 32767, and unsigned 0 to 65535.
  const long double hi = sgn ? std::ldexp(1.0L, int(n) - 1) - 1 : std::ldexp(1.0L, int(n)) - 1;
  const long double lo = sgn ? -std::ldexp(1.0L, int(n) - 1) : 0;
  // These are the saturation bit patterns: for n = 16 signed, hi_bits is 0x7fff and lo_bits
  // 0x8000; for unsigned, hi_bits is all ones and lo_bits is zero.
  const uint64_t hi_bits = uint64_t(sgn ? (1ull << (n - 1)) - 1 : mask) & mask;
  const uint64_t lo_bits = uint64_t(sgn ? (1ull << (n - 1)) : 0) & mask;
  // Only a NaN compares unequal to itself. A NaN of either sign saturates to the top value with
  // NV, as the hand case "x.f nan" expects with 0x7fffffff.
  if (v != v) return {hi_bits, NV};
  uint32_t fl;
  // The volatile copy keeps nearbyint from being folded at compile time, so it is evaluated under
  // the mode that host sets.
  volatile double vv = v;
  // nearbyint raises no inexact, so the flags left in fl are not used; NX is worked out below by
  // comparing r with v.
  const double r = host(rm, fl, [&] { return std::nearbyint(vv); });
  // The range is checked after rounding, so the mode decides it. For an unsigned -0.3, rne rounds
  // to -0, which is not below 0, giving 0 with NX. rdn rounds to -1, which is below 0, giving 0
  // with NV. These match the hand cases.
  if ((long double)r > hi) return {hi_bits, NV};
  if ((long double)r < lo) return {lo_bits, NV};
  // A signed result goes through int64_t and is then masked, so -2 at n = 32 gives 0xfffffffe.
  const uint64_t bits = sgn ? uint64_t(int64_t(r)) : uint64_t(r < 0 ? 0 : r);
  // The out-of-range and NaN cases have already returned, so the result carries NX alone, never
  // together with NV.
  return {bits & mask, uint32_t(r != v ? NX : 0)};
}

// Converts x to To under mode rm and returns the result's bits with the flags the host raised into
// fl. Floating results pass through canon and integer results through bits_of.
template <class To, class From>
res_t host_cvt(From x, unsigned rm) {
  uint32_t fl;
  volatile From vx = x;  // converted at run time, under the mode
  const To r = host(rm, fl, [&] { return To(vx); });
  // _Float16 is tested separately because std::is_floating_point_v is not required to hold for it.
  if constexpr (std::is_floating_point_v<To> || std::is_same_v<To, _Float16>)
    return {canon(r), fl};
  else
    return {bits_of(r), fl};
}

// Fixed edge values come first: zero, one, all ones, the signed maximum and minimum, 2^24 and
// 2^24+1 at the binary32 precision limit, 2^53+1 and 2^53+3 beyond binary64 precision, and the top
// 53 bits set. Random values fill the rest up to n. Masking to smaller widths can repeat values;
// for 2 bytes, 2^24 becomes 0 and 2^53+1 becomes 1.
std::vector<uint64_t> int_values(unsigned bytes, std::mt19937_64& g, size_t n) {
  std::vector<uint64_t> v;
  const uint64_t mask = bytes == 8 ? ~0ull : (1ull << (8 * bytes)) - 1;
  for (uint64_t b : {uint64_t(0), uint64_t(1), mask, mask >> 1, (mask >> 1) + 1, uint64_t(1) << 24, (uint64_t(1) << 24) + 1,
                     (uint64_t(1) << 53) + 1, (uint64_t(1) << 53) + 3, ~uint64_t(0) << 11})
    v.push_back(b & mask);
  while (v.size() < n) v.push_back((g() >> (g() % 64)) & mask);
  return v;
}

using expect_fn = res_t (*)(uint64_t, unsigned);

// Each row pairs a conversion case with whether its source is floating point. The numbers after
// the opcode are the SEW field and the source and destination widths in bytes, as in convert1. The
// lambda gives the expected bits and flags for one source value under one frm. The rtz rows ignore
// the mode and always pass 1, which is round toward zero. Mode 4 (rmm) is left out because the
// host has no ties-away mode.
TEST(vfpconv_conversions, against_the_host_in_the_ieee_modes) {
  std::mt19937_64 g(11);
  struct row_t {
    conv_case_t c;
    bool float_source;
  };
  const row_t rows[] = {
      {{"vfcvt.f.x.v e16", CVT_F_X, 1, 2, 2, [](uint64_t x, unsigned m) { return host_cvt<_Float16>(int16_t(x), m); }}, false},
      {{"vfcvt.f.xu.v e16", CVT_F_XU, 1, 2, 2, [](uint64_t x, unsigned m) { return host_cvt<_Float16>(uint16_t(x), m); }}, false},
      {{"vfcvt.x.f.v e16", CVT_X_F, 1, 2, 2, [](uint64_t x, unsigned m) { return host_to_int(double(from_bits<_Float16>(x)), 16, true, m); }}, true},
      {{"vfwcvt.xu.f.v e16", WCVT_XU_F, 1, 2, 4, [](uint64_t x, unsigned m) { return host_to_int(double(from_bits<_Float16>(x)), 32, false, m); }}, true},
      {{"vfcvt.f.x.v e32", CVT_F_X, 2, 4, 4, [](uint64_t x, unsigned m) { return host_cvt<float>(int32_t(x), m); }}, false},
      {{"vfcvt.f.xu.v e32", CVT_F_XU, 2, 4, 4, [](uint64_t x, unsigned m) { return host_cvt<float>(uint32_t(x), m); }}, false},
      {{"vfcvt.f.x.v e64", CVT_F_X, 3, 8, 8, [](uint64_t x, unsigned m) { return host_cvt<double>(int64_t(x), m); }}, false},
      {{"vfcvt.f.xu.v e64", CVT_F_XU, 3, 8, 8, [](uint64_t x, unsigned m) { return host_cvt<double>(x, m); }}, false},
      {{"vfcvt.x.f.v e32", CVT_X_F, 2, 4, 4, [](uint64_t x, unsigned m) { return host_to_int(from_bits<float>(x), 32, true, m); }}, true},
      {{"vfcvt.xu.f.v e32", CVT_XU_F, 2, 4, 4, [](uint64_t x, unsigned m) { return host_to_int(from_bits<float>(x), 32, false, m); }}, true},
      {{"vfcvt.rtz.x.f.v e32", CVT_RTZ_X_F, 2, 4, 4, [](uint64_t x, unsigned) { return host_to_int(from_bits<float>(x), 32, true, 1); }}, true},
      {{"vfcvt.x.f.v e64", CVT_X_F, 3, 8, 8, [](uint64_t x, unsigned m) { return host_to_int(from_bits<double>(x), 64, true, m); }}, true},
      {{"vfcvt.xu.f.v e64", CVT_XU_F, 3, 8, 8, [](uint64_t x, unsigned m) { return host_to_int(from_bits<double>(x), 64, false, m); }}, true},
      {{"vfcvt.rtz.xu.f.v e64", CVT_RTZ_XU_F, 3, 8, 8, [](uint64_t x, unsigned) { return host_to_int(from_bits<double>(x), 64, false, 1); }}, true},
      {{"vfwcvt.f.f.v e32", WCVT_F_F, 2, 4, 8, [](uint64_t x, unsigned m) { return host_cvt<double>(from_bits<float>(x), m); }}, true},
      {{"vfwcvt.f.x.v e16", WCVT_F_X, 1, 2, 4, [](uint64_t x, unsigned m) { return host_cvt<float>(int16_t(x), m); }}, false},
      {{"vfwcvt.f.xu.v e32", WCVT_F_XU, 2, 4, 8, [](uint64_t x, unsigned m) { return host_cvt<double>(uint32_t(x), m); }}, false},
      {{"vfwcvt.f.x.v e32", WCVT_F_X, 2, 4, 8, [](uint64_t x, unsigned m) { return host_cvt<double>(int32_t(x), m); }}, false},
      {{"vfwcvt.x.f.v e32", WCVT_X_F, 2, 4, 8, [](uint64_t x, unsigned m) { return host_to_int(from_bits<float>(x), 64, true, m); }}, true},
      {{"vfwcvt.xu.f.v e32", WCVT_XU_F, 2, 4, 8, [](uint64_t x, unsigned m) { return host_to_int(from_bits<float>(x), 64, false, m); }}, true},
      {{"vfwcvt.rtz.x.f.v e32", WCVT_RTZ_X_F, 2, 4, 8, [](uint64_t x, unsigned) { return host_to_int(from_bits<float>(x), 64, true, 1); }}, true},
      {{"vfncvt.f.f.w e32", NCVT_F_F, 2, 8, 4, [](uint64_t x, unsigned m) { return host_cvt<float>(from_bits<double>(x), m); }}, true},
      {{"vfncvt.f.f.w e16", NCVT_F_F, 1, 4, 2, [](uint64_t x, unsigned m) { return host_cvt<_Float16>(from_bits<float>(x), m); }}, true},
      {{"vfncvt.f.x.w e32", NCVT_F_X, 2, 8, 4, [](uint64_t x, unsigned m) { return host_cvt<float>(int64_t(x), m); }}, false},
      {{"vfncvt.f.xu.w e32", NCVT_F_XU, 2, 8, 4, [](uint64_t x, unsigned m) { return host_cvt<float>(x, m); }}, false},
      {{"vfncvt.f.x.w e16", NCVT_F_X, 1, 4, 2, [](uint64_t x, unsigned m) { return host_cvt<_Float16>(int32_t(x), m); }}, false},
      {{"vfncvt.x.f.w e32", NCVT_X_F, 2, 8, 4, [](uint64_t x, unsigned m) { return host_to_int(from_bits<double>(x), 32, true, m); }}, true},
      {{"vfncvt.xu.f.w e32", NCVT_XU_F, 2, 8, 4, [](uint64_t x, unsigned m) { return host_to_int(from_bits<double>(x), 32, false, m); }}, true},
      {{"vfncvt.x.f.w e16", NCVT_X_F, 1, 4, 2, [](uint64_t x, unsigned m) { return host_to_int(from_bits<float>(x), 16, true, m); }}, true},
      {{"vfncvt.rtz.xu.f.w e16", NCVT_RTZ_XU_F, 1, 4, 2, [](uint64_t x, unsigned) { return host_to_int(from_bits<float>(x), 16, false, 1); }}, true},
  };
  // The same generator continues across both VLENs, so the second pass sees different random
  // values.
  for (unsigned vlen : {128u, 512u}) {
    fp_hart_t h(vlen == 128 ? "rv64gcv_zvfh" : "rv64gcv_zvfh_zvl512b");
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << r.c.name << " VLEN " << vlen);
      // r.c.s is the source width in bytes, and it picks both the bit width of the float values
      // and the integer mask.
      const auto xs = r.float_source ? float_values(r.c.s, g, 600) : int_values(r.c.s, g, 600);
      run_conversion(h, r.c, xs, {0, 1, 2, 3}, 1, g);    // one value at a time: its own flags
      run_conversion(h, r.c, xs, {0, 1, 2, 3}, 64, g);   // chunks, masked or not, with tails
    }
  }
}

// The sources are binary64 bit patterns narrowed to binary32. Round-to-odd ignores frm, so it must
// give the same answer under all five modes.
TEST(vfpconv_conversions, round_to_odd_against_the_exact_model) {
  std::mt19937_64 g(12);
  fp_hart_t h("rv64gcv_zvfh");
  auto xs = float_values(8, g, 3000);
  // Around the binary32 range's ends and the subnormal boundary.
  for (int e : {127, 128, -126, -127, -149, -150, -151}) {
    // Each exponent is scaled by factors that are exact, such as 1.5, or not exact in binary32,
    // such as 1.9999999 and 1.00000001, in both signs. The inexact ones force the sticky low bit.
    // At e = 128 the value is out of range, and -149 to -151 lie around the smallest subnormal.
    const double d = std::ldexp(1.0, e);
    for (double m : {1.0, 1.5, 1.9999999, 1.00000001, 0.75}) {
      xs.push_back(bits_of(d * m));
      xs.push_back(bits_of(-d * m));
    }
  }
  // Mode 5 is passed to the model for round-to-odd. The lambda ignores the frm under test, so the
  // expectation is the same for every mode.
  run_conversion(h, {"vfncvt.rod.f.f.w e32", NCVT_ROD_F_F, 2, 8, 4, [](uint64_t x, unsigned) { return expect_round(F64, F32, x, 5); }},
                 xs, {0, 1, 2, 3, 4}, 1, g);
  // The chunked pass uses only frm 2, since the result must not depend on the mode.
  run_conversion(h, {"vfncvt.rod.f.f.w e32", NCVT_ROD_F_F, 2, 8, 4, [](uint64_t x, unsigned) { return expect_round(F64, F32, x, 5); }},
                 xs, {2}, 64, g);
  // The model's other modes against the host, on the same values.
  for (unsigned m = 0; m < 4; ++m)
    for (uint64_t x : xs) ASSERT_EQ(expect_round(F64, F32, x, m), host_cvt<float>(from_bits<double>(x), m)) << std::hex << x;
  // Ties away from zero (no host mode): the model.
  run_conversion(h, {"vfncvt.f.f.w e32 rmm", NCVT_F_F, 2, 8, 4, [](uint64_t x, unsigned m) { return expect_round(F64, F32, x, m); }},
                 xs, {4}, 1, g);
}

// One element through one conversion; the result and fflags.
res_t convert1(fp_hart_t& h, unsigned code, unsigned sew_field, unsigned s, unsigned d, uint64_t x, unsigned frm) {
  // vl is 1 with the LMUL field 0. Flags are cleared so that the fflags read after the run hold
  // only this element's flags. The source is element 0 of v8 and the destination element 0 of v16.
  h.config(vtype_of(sew_field, 0), 1);
  h.frm(frm);
  h.clear_fflags();
  h.put(8, 0, 8 * s, x);
  // An empty result from run means the instruction executed without a trap; the second argument
  // true selects the unmasked form.
  EXPECT_FALSE(h.run(enc_cvt(code, true, 16, 8)).has_value());
  return {h.get(16, 0, 8 * d), h.fflags()};
}

// Some worked expectations: 2.5 rounds to 2 under rne (ties to even) and to 3 under rmm. For e16,
// 65535 exceeds the largest binary16 value, 65504, so rne overflows to infinity 0x7c00 while rtz
// stops at 0x7bff. Round-to-odd never reaches infinity, so 1e10 gives 0x7bff. 2049 lies halfway
// between 2048 and 2050, and the tie goes to even, giving 2048 = 0x6800. A signalling NaN raises
// NV; a quiet NaN widens to the canonical NaN with no flag.
TEST(vfpconv_conversions, cases_worked_by_hand) {
  fp_hart_t h("rv64gcv_zvfh");
  struct c_t {
    const char* what;
    unsigned code, sew_field, s, d;
    uint64_t x;
    unsigned frm;
    res_t want;
  };
  const c_t cases[] = {
      {"x.f 2.5 rne", CVT_X_F, 2, 4, 4, 0x40200000, 0, {2, NX}},
      {"x.f 2.5 rmm", CVT_X_F, 2, 4, 4, 0x40200000, 4, {3, NX}},
      {"rtz.x.f -2.7", CVT_RTZ_X_F, 2, 4, 4, 0xc02ccccd, 3, {0xfffffffe, NX}},
      {"x.f nan", CVT_X_F, 2, 4, 4, 0xffc00001, 0, {0x7fffffff, NV}},
      {"x.f 3e9", CVT_X_F, 2, 4, 4, 0x4f32d05e, 0, {0x7fffffff, NV}},
      {"xu.f -0.3 rne", CVT_XU_F, 2, 4, 4, 0xbe99999a, 0, {0, NX}},
      {"xu.f -0.3 rdn", CVT_XU_F, 2, 4, 4, 0xbe99999a, 2, {0, NV}},
      {"xu.f -1.0", CVT_XU_F, 2, 4, 4, 0xbf800000, 0, {0, NV}},
      {"x.f e16 65504", CVT_X_F, 1, 2, 2, 0x7bff, 0, {0x7fff, NV}},
      {"f.xu e16 0xffff rne", CVT_F_XU, 1, 2, 2, 0xffff, 0, {0x7c00, OF | NX}},
      {"f.xu e16 0xffff rtz", CVT_F_XU, 1, 2, 2, 0xffff, 1, {0x7bff, NX}},
      {"f.x e16 -32768", CVT_F_X, 1, 2, 2, 0x8000, 0, {0xf800, 0}},
      {"f.x e64 2^53+1", CVT_F_X, 3, 8, 8, (1ull << 53) + 1, 0, {0x4340000000000000, NX}},
      {"wcvt.f.f sNaN", WCVT_F_F, 1, 2, 4, 0x7c01, 0, {0x7fc00000, NV}},
      {"wcvt.f.f -qNaN", WCVT_F_F, 1, 2, 4, 0xfe00, 0, {0x7fc00000, 0}},
      {"wcvt.f.f tiniest", WCVT_F_F, 1, 2, 4, 0x0001, 0, {0x33800000, 0}},
      {"wcvt.f.x e8 -128", WCVT_F_X, 0, 1, 2, 0x80, 0, {0xd800, 0}},
      {"wcvt.x.f e32 2^63", WCVT_X_F, 2, 4, 8, 0x5f000000, 0, {0x7fffffffffffffff, NV}},
      {"wcvt.x.f e32 -2^63", WCVT_X_F, 2, 4, 8, 0xdf000000, 0, {0x8000000000000000, 0}},
      {"wcvt.rtz.xu.f 3.9", WCVT_RTZ_XU_F, 2, 4, 8, 0x4079999a, 3, {3, NX}},
      {"ncvt.rod 1+2^-23", NCVT_ROD_F_F, 1, 4, 2, 0x3f800001, 0, {0x3c01, NX}},
      {"ncvt.f.f 1+2^-23", NCVT_F_F, 1, 4, 2, 0x3f800001, 0, {0x3c00, NX}},
      {"ncvt.rod 1.0", NCVT_ROD_F_F, 1, 4, 2, 0x3f800000, 0, {0x3c00, 0}},
      {"ncvt.rod 1e10", NCVT_ROD_F_F, 1, 4, 2, 0x501502f9, 0, {0x7bff, OF | NX}},
      {"ncvt.f.f 1e10", NCVT_F_F, 1, 4, 2, 0x501502f9, 0, {0x7c00, OF | NX}},
      {"ncvt.x.f e8 200", NCVT_X_F, 0, 2, 1, 0x5a40, 0, {0x7f, NV}},
      {"ncvt.x.f e8 -200", NCVT_X_F, 0, 2, 1, 0xda40, 0, {0x80, NV}},
      {"ncvt.xu.f e8 255.5 rne", NCVT_XU_F, 0, 2, 1, 0x5bfc, 0, {0xff, NV}},
      {"ncvt.rtz.xu.f e8 255.5", NCVT_RTZ_XU_F, 0, 2, 1, 0x5bfc, 0, {0xff, NX}},
      {"ncvt.x.f e16 40000.5", NCVT_X_F, 1, 4, 2, 0x471c4080, 0, {0x7fff, NV}},
      {"ncvt.f.x e16 70000 rtz", NCVT_F_X, 1, 4, 2, 70000, 1, {0x7bff, OF | NX}},
      {"ncvt.f.x e16 2049", NCVT_F_X, 1, 4, 2, 2049, 0, {0x6800, NX}},
  };
  // One hart serves every case; convert1 reconfigures it and clears its flags each time, so no
  // case depends on an earlier one.
  for (const auto& k : cases) EXPECT_EQ(convert1(h, k.code, k.sew_field, k.s, k.d, k.x, k.frm), k.want) << k.what;
}

// ---- checks and their order ---------------------------------------------------------------
struct legal_case_t {
  const char* what;
  const char* isa;
  // lmul_field uses the vtype encoding: 0 is m1, 1 is m2, 2 is m4, 3 is m8, and 7 is mf2. vd and
  // vs2 are register numbers.
  unsigned code, sew_field, lmul_field, vd, vs2;
  bool vm;
  unsigned frm = 0;
  bool fs_off = false;
  // legal means the instruction runs without a trap. The defaults describe a legal case, so rows
  // that stop after vm expect it to run.
  bool legal = true;
  bool entry_on_trap = true;  // a trap leaves VS Dirty (the configuration entry came first)
};

TEST(vfpconv_conversions, checks_and_their_order) {
  const char* V = "rv64gcv_zvfh";
  const char* MIN = "rv64gcv_zvfhmin";
  const char* NO_D = "rv64imafc_zicsr_zve64f_zvl128b";  // misa F without D
  // The trailing fields, in order, are frm, fs_off, legal and entry_on_trap. entry_on_trap is read
  // only when the instruction traps.
  const legal_case_t cases[] = {
      // single width: the frame's order, nothing changed before the entry
      {"vfcvt e8", V, CVT_X_F, 0, 0, 4, 8, true, 0, false, false, false},
      {"vfcvt e16 zvfhmin", MIN, CVT_F_X, 1, 0, 4, 8, true, 0, false, false, false},
      {"vfcvt fs off", V, CVT_F_X, 2, 0, 4, 8, true, 0, true, false, false},
      {"vfcvt masked v0", V, CVT_F_X, 2, 0, 0, 8, false, 0, false, false, false},
      {"vfcvt lmul2 odd vd", V, CVT_F_X, 2, 1, 3, 8, true, 0, false, false, false},
      {"vfcvt vd = vs2", V, CVT_X_F, 2, 1, 8, 8, true},
      {"vfcvt.rtz frm 5", V, CVT_RTZ_X_F, 2, 0, 4, 8, true, 5, false, false, true},
      {"vfcvt frm 7", V, CVT_F_X, 3, 0, 4, 8, true, 7, false, false, true},
      // widening: the entry first, every later failure leaves it
      {"wcvt.f.f e16 zvfhmin", MIN, WCVT_F_F, 1, 0, 4, 8, true},
      {"wcvt.f.x e8 zvfhmin", MIN, WCVT_F_X, 0, 0, 4, 8, true, 0, false, false, true},
      {"wcvt.x.f e16 zvfhmin", MIN, WCVT_X_F, 1, 0, 4, 8, true, 0, false, false, true},
      {"wcvt.f.x e16 F", MIN, WCVT_F_X, 1, 0, 4, 8, true},
      {"wcvt.f.x e8", V, WCVT_F_X, 0, 0, 4, 8, true},
      {"wcvt.x.f e8", V, WCVT_X_F, 0, 0, 4, 8, true, 0, false, false, true},
      {"wcvt e64", V, WCVT_F_X, 3, 0, 4, 8, true, 0, false, false, true},
      {"wcvt.f.f e32 no D", NO_D, WCVT_F_F, 2, 0, 4, 8, true, 0, false, false, true},
      {"wcvt.x.f e32 no D", NO_D, WCVT_X_F, 2, 0, 4, 8, true},
      {"wcvt fs off", V, WCVT_F_F, 1, 0, 4, 8, true, 0, true, false, true},
      {"wcvt frm 6", V, WCVT_RTZ_X_F, 1, 0, 4, 8, true, 6, false, false, true},
      {"wcvt lmul8", V, WCVT_F_F, 1, 3, 8, 16, true, 0, false, false, true},
      {"wcvt m1 upper half", V, WCVT_F_F, 1, 0, 2, 3, true},
      {"wcvt m1 vs2 = vd", V, WCVT_F_F, 1, 0, 2, 2, true, 0, false, false, true},
      {"wcvt m1 disjoint", V, WCVT_F_F, 1, 0, 2, 4, true},
      {"wcvt m2 upper half", V, WCVT_F_F, 1, 1, 4, 6, true},
      {"wcvt m2 vs2 = vd", V, WCVT_F_F, 1, 1, 4, 4, true, 0, false, false, true},
      {"wcvt m2 below", V, WCVT_F_F, 1, 1, 4, 2, true},
      {"wcvt m2 vd odd pair", V, WCVT_F_F, 1, 1, 6, 2, true, 0, false, false, true},
      {"wcvt mf2 vs2 = vd", V, WCVT_F_F, 1, 7, 4, 4, true, 0, false, false, true},
      {"wcvt mf2 vs2 = vd + 1", V, WCVT_F_F, 1, 7, 4, 5, true},
      {"wcvt masked v0", V, WCVT_F_F, 1, 0, 0, 8, false, 0, false, false, true},
      {"wcvt unmasked v0", V, WCVT_F_F, 1, 0, 0, 8, true},
      // narrowing
      {"ncvt.f.f e16 zvfhmin", MIN, NCVT_F_F, 1, 0, 4, 8, true},
      {"ncvt.rod e16 zvfhmin", MIN, NCVT_ROD_F_F, 1, 0, 4, 8, true, 0, false, false, true},
      {"ncvt.f.x e16 zvfhmin", MIN, NCVT_F_X, 1, 0, 4, 8, true, 0, false, false, true},
      {"ncvt.f.f e32 no D", NO_D, NCVT_F_F, 2, 0, 4, 8, true, 0, false, false, true},
      {"ncvt.rod e32 no D", NO_D, NCVT_ROD_F_F, 2, 0, 4, 8, true},
      {"ncvt.x.f e32 no D", NO_D, NCVT_X_F, 2, 0, 4, 8, true, 0, false, false, true},
      {"ncvt.x.f e8 zvfh", V, NCVT_X_F, 0, 0, 4, 8, true},
      {"ncvt.x.f e8 zvfhmin", MIN, NCVT_X_F, 0, 0, 4, 8, true, 0, false, false, true},
      {"ncvt.rod frm 5", V, NCVT_ROD_F_F, 1, 0, 4, 8, true, 5, false, false, true},
      {"ncvt m1 vd = vs2", V, NCVT_F_F, 1, 0, 2, 2, true},
      {"ncvt m1 vd = vs2 + 1", V, NCVT_F_F, 1, 0, 3, 2, true, 0, false, false, true},
      {"ncvt m1 vd after", V, NCVT_F_F, 1, 0, 4, 2, true},
      {"ncvt m4 vd in the upper half", V, NCVT_F_F, 1, 2, 12, 8, true, 0, false, false, true},
      {"ncvt mf2 any vd", V, NCVT_F_F, 1, 7, 3, 2, true},
      {"ncvt e64", V, NCVT_F_F, 3, 0, 4, 8, true, 0, false, false, true},
      {"ncvt masked v0", V, NCVT_F_F, 1, 0, 0, 8, false, 0, false, false, true},
      {"ncvt fs off", V, NCVT_F_F, 1, 0, 4, 8, true, 0, true, false, true},
  };
  // Each case builds a fresh hart, so FS, VS and the log start over. vl is 4 throughout.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fp_hart_t h(k.isa);
    h.config(vtype_of(k.sew_field, k.lmul_field), 4);
    if (k.fs_off) h.fs(0);
    h.frm(k.frm);
    // VS starts at 1 (Initial) so that any move to Dirty (3) can be seen after both trapping and
    // legal runs.
    h.vs(1);
    // The log is cleared so that marker_logged reports only what this instruction did.
    h.st().reg_write_log.clear();
    const auto before = h.regfile();
    const auto t = h.run(enc_cvt(k.code, k.vm, k.vd, k.vs2));
    ASSERT_EQ(!t.has_value(), k.legal);
    if (t) {
      EXPECT_EQ(t->cause, CAUSE_ILLEGAL);
      // On an illegal-instruction trap, tval must hold the instruction's own encoding.
      EXPECT_EQ(t->tval, enc_cvt(k.code, k.vm, k.vd, k.vs2));
      EXPECT_EQ(h.regfile(), before);
      // In the single-width cases a trap leaves VS and the log as they were. In the widening and
      // narrowing cases the configuration entry comes first, so a trap still leaves VS Dirty and a
      // marker logged.
      EXPECT_EQ(h.vs() == 3, k.entry_on_trap);
      EXPECT_EQ(h.marker_logged(), k.entry_on_trap);
    } else {
      // Every legal run leaves VS Dirty, even though no flag is raised here.
      EXPECT_EQ(h.vs(), 3u);
    }
  }
}

TEST(vfpconv_conversions, state_left_behind) {
  fp_hart_t h("rv64gcv_zvfh");
  // vl = 0: no element, no flag, FS untouched, vstart 0, VS Dirty.
  h.config(vtype_of(2, 0), 0);
  // Element 0 holds a signalling NaN pattern; with vl at 0 it is never read, so no NV may appear.
  h.put(8, 0, 32, 0x7f800001);
  const auto before = h.regfile();
  // FS is set to 2 (Clean) so that a move to Dirty is visible.
  h.fs(2);
  h.vs(1);
  ASSERT_FALSE(h.run(enc_cvt(WCVT_F_F, true, 16, 8)).has_value());
  EXPECT_EQ(h.regfile(), before);
  EXPECT_EQ(h.fflags(), 0u);
  EXPECT_EQ(h.fs(), 2u);
  EXPECT_EQ(h.vs(), 3u);
  EXPECT_EQ(h.vu().vstart->read(), 0u);
  // Elements that raise nothing leave FS as it was; a flag makes it Dirty.
  h.config(vtype_of(2, 0), 2);
  // 1.0 and 2.0 widen exactly and raise no flag, so FS must stay Clean.
  h.put(8, 0, 32, 0x3f800000);
  h.put(8, 1, 32, 0x40000000);
  ASSERT_FALSE(h.run(enc_cvt(WCVT_F_F, true, 16, 8)).has_value());
  EXPECT_EQ(h.fs(), 2u);
  EXPECT_EQ(h.get(16, 1, 64), 0x4000000000000000u);
  // A signalling NaN in element 1 raises NV, which makes FS Dirty.
  h.put(8, 1, 32, 0x7f800001);
  ASSERT_FALSE(h.run(enc_cvt(WCVT_F_F, true, 16, 8)).has_value());
  EXPECT_EQ(h.fs(), 3u);
  EXPECT_EQ(h.fflags(), NV);
  // In place: vfwcvt with the source in the destination group's upper half
  // (LMUL 1: vd = v2, vs2 = v3), and vfncvt with vd = vs2.
  h.config(vtype_of(1, 0), 8);
  for (unsigned i = 0; i < 8; ++i) h.put(3, i, 16, 0x3c00 + i);  // 1.0, 1.0 + 2^-10, ...
  ASSERT_FALSE(h.run(enc_cvt(WCVT_F_F, true, 2, 3)).has_value());
  // Widening shifts the binary16 fraction left by 13 bits, from 10 fraction bits to 23, so element
  // 1 (0x3c01) becomes 0x3f802000.
  for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(h.get(2, i, 32), 0x3f800000u + (i << 13)) << i;
  // The source group of v2 and v3 holds binary32 values that narrow back exactly, so every element
  // must return to its original bits.
  ASSERT_FALSE(h.run(enc_cvt(NCVT_F_F, true, 2, 2)).has_value());
  for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(h.get(2, i, 16), 0x3c00u + i) << i;
}

// Under commit logging a widening conversion enters exactly the registers
// of the elements it writes, and one fflags entry with the last value.
TEST(vfpconv_conversions, commit_log_entries) {
  fp_hart_t h("rv64gcv_zvfh");
  h.hart->enable_log_commits();
  h.config(vtype_of(1, 0), 8);  // 8 binary16 elements: binary32 results fill v16 and v17
  for (unsigned i = 0; i < 8; ++i) h.put(8, i, 16, i == 1 ? 0x7c01 : 0x3c00);  // element 1 signalling
  h.st().reg_write_log.clear();
  ASSERT_FALSE(h.run(enc_cvt(WCVT_F_F, true, 16, 8)).has_value());
  // Eight binary32 results take 32 bytes, which at VLEN 128 is exactly v16 and v17.
  EXPECT_EQ(h.logged_vregs(), (std::vector<unsigned>{16, 17}));
  EXPECT_EQ(h.st().reg_write_log.count(0x14), 1u);
  // Only element 1 raises NV, and the single entry holds the value the flags have after the last
  // element.
  EXPECT_EQ(h.st().reg_write_log.at(0x14).v[0], NV);
  h.config(vtype_of(1, 0), 3);
  h.st().reg_write_log.clear();
  ASSERT_FALSE(h.run(enc_cvt(WCVT_F_F, true, 16, 8)).has_value());
  // With vl 3, the 12 result bytes fit in v16 alone, so only v16 may be logged.
  EXPECT_EQ(h.logged_vregs(), (std::vector<unsigned>{16}));
}

// The masked forms read v0 byte-wise, so they work at VLEN 32 as well; the
// eight builds agree, and the RV32 builds cut the next pc to 32 bits.
TEST(vfpconv_conversions, every_vlen_and_every_build) {
  fp_hart_t h("rv64gc_zve32f_zvfh_zvl32b");
  ASSERT_EQ(h.vu().VLEN, 32u);
  h.config(vtype_of(1, 0), 2);
  // Bit 1 of v0's first byte is set, so element 0 is masked off.
  h.vreg(0)[0] = 0x2;  // only element 1 active
  h.put(8, 0, 16, 0x4000);
  h.put(8, 1, 16, 0xc200);  // -3.0
  // A preset value in destination element 0 shows that the masked-off element is left undisturbed.
  h.put(16, 0, 32, 0x12345678);
  ASSERT_FALSE(h.run(enc_cvt(WCVT_F_F, false, 16, 8)).has_value());
  EXPECT_EQ(h.get(16, 0, 32), 0x12345678u);
  EXPECT_EQ(h.get(16, 1, 32), 0xc0400000u);
  for (build_t b : {FAST_RV32I, FAST_RV64I, FAST_RV32E, FAST_RV64E, LOGGED_RV32I, LOGGED_RV64I, LOGGED_RV32E, LOGGED_RV64E}) {
    // Element 1 is cleared before each build, so each build must write 0xc0400000 (-3.0) itself.
    h.put(16, 1, 32, 0);
    const bool rv32 = b == FAST_RV32I || b == FAST_RV32E || b == LOGGED_RV32I || b == LOGGED_RV32E;
    // The instruction sits at 0xfffffffc and is four bytes long, so the next pc is 0x100000000 on
    // RV64 and wraps to 0 when cut to 32 bits.
    ASSERT_FALSE(h.run(enc_cvt(WCVT_F_F, false, 16, 8), b, 0xfffffffc).has_value());
    EXPECT_EQ(h.get(16, 1, 32), 0xc0400000u) << b;
    EXPECT_EQ(h.next_pc, rv32 ? 0u : 0x100000000u) << b;
  }
}

}  // namespace
