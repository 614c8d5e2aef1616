// RISC-V additions of the floating-point library, built once per variant:
// classification, minimum and maximum, the saturating narrow conversions,
// the estimates, bfloat16 and the Zfa helpers.  Expected values come from
// the host's _Float16, float and double, from tables computed here from
// the estimate formulas, and from the rounding model of round_model.h.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

extern "C" {
#include "softfloat.h"
}

#include "round_model.h"
#include "test_scale.h"

namespace {

using test_scale::cases;

constexpr bool kIsaSim = softfloat_round_odd == 5;

// Reinterprets a bit pattern as a value through memcpy, so every encoding, including signalling
// NaNs and subnormals, reaches the library and the host unchanged; the sibling helpers below do
// the same in both directions for each width.
_Float16 h16(uint16_t b)
{
    _Float16 x;
    std::memcpy(&x, &b, 2);
    return x;
}
float f32v(uint32_t b)
{
    float x;
    std::memcpy(&x, &b, 4);
    return x;
}
uint32_t bitsOf(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}
double f64v(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, 8);
    return x;
}
uint64_t bitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
}
uint16_t bitsOf(_Float16 x)
{
    uint16_t b;
    std::memcpy(&b, &x, 2);
    return b;
}

// Sets the library's global rounding mode and clears its sticky flags on entry. On exit it
// restores mode 0 with no flags, so a test that stops at a failed ASSERT leaves no state behind
// for the next test.
struct FlagGuard {
    FlagGuard(uint8_t mode = 0)
    {
        softfloat_roundingMode = mode;
        softfloat_exceptionFlags = 0;
    }
    ~FlagGuard()
    {
        softfloat_roundingMode = 0;
        softfloat_exceptionFlags = 0;
    }
};

// Class mask from the host's view of a binary value; signalling is the
// top fraction bit clear.
unsigned hostClass(double x, bool sign, bool quietBit, bool subnormal)
{
    // NaN is tested first because a NaN fails every later comparison. The mask puts one bit per
    // class, from 0x001 for -inf up to 0x200 for a quiet NaN. Zero is tested before the caller's
    // subnormal flag, so that flag is ignored for zeros.
    if (std::isnan(x)) return quietBit ? 0x200 : 0x100;
    if (std::isinf(x)) return sign ? 0x001 : 0x080;
    if (x == 0) return sign ? 0x008 : 0x010;
    if (subnormal) return sign ? 0x004 : 0x020;
    return sign ? 0x002 : 0x040;
}

TEST(Classify, EveryBinary16AndSampledWiderEncodings)
{
    FlagGuard g;
    // Exhaustive over all 65536 binary16 encodings, so every NaN payload and every subnormal is
    // classified.
    for (uint32_t b = 0; b < 0x10000; ++b) {
        _Float16 x = h16((uint16_t) b);
        // Subnormality is decided by magnitude below 2^-14, the smallest normal binary16, because
        // the widened double would be classed as normal by the host.
        bool sub = x != 0 && std::fabs((double) x) < 0x1p-14;
        // Sign is bit 15 and the quiet bit is bit 9, the top of the 10-bit fraction.
        unsigned want = hostClass((double) x, b >> 15, (b >> 9) & 1, sub);
        ASSERT_EQ(f16_classify(float16_t{(uint16_t) b}), want) << std::hex << b;
    }
    // Fixed seed, so a failing encoding reproduces on every run.
    std::mt19937_64 rng(1);
    for (int i = 0; i < 200000; ++i) {
        uint64_t r = rng();
        // On odd iterations the exponent field is forced to all zeros when i is a multiple of 3
        // and to all ones otherwise. For example i=3 gives a zero or subnormal and i=1 gives an
        // infinity or NaN, so the rare classes come up often.
        if (i & 1) r = (r & 0x800FFFFFFFFFFFFFull) | ((uint64_t) (i % 3 == 0 ? 0 : 0x7FF) << 52);
        double d = f64v(r);
        ASSERT_EQ(f64_classify(float64_t{r}),
                  hostClass(d, r >> 63, (r >> 51) & 1, std::fpclassify(d) == FP_SUBNORMAL));
        // The binary32 operand reuses the low word of the same random draw.
        uint32_t r32 = (uint32_t) r;
        if (i & 1) r32 = (r32 & 0x807FFFFF) | (i % 3 == 0 ? 0 : 0x7F800000);
        float f = f32v(r32);
        // fpclassify is called on the float itself, not a widened double, so binary32 subnormals
        // are recognised directly.
        ASSERT_EQ(f32_classify(float32_t{r32}),
                  hostClass(f, r32 >> 31, (r32 >> 22) & 1, std::fpclassify(f) == FP_SUBNORMAL));
    }
    EXPECT_EQ(f32_classify(float32_t{0x7FC00000}), 0x200u);
    EXPECT_EQ(f32_classify(float32_t{0xFF800001}), 0x100u);
    EXPECT_EQ(f32_classify(float32_t{0x80000001}), 0x004u);
    // Classification raises no flag, not even for the signalling NaNs seen above.
    EXPECT_EQ(softfloat_exceptionFlags, 0);
}

// Minimum and maximum against a model on host floats: one NaN gives the
// other operand, two give the default NaN, -0 < +0, invalid only for a
// signalling operand.
TEST(MinMax, BinaryOperandsAgainstModel)
{
    // Fixed operands: both zeros, ±1, both infinities, quiet and signalling NaNs of either sign,
    // the smallest subnormals and the largest finite values.
    const uint32_t special[] = {0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x7F800000,
                                0xFF800000, 0x7FC00000, 0xFFC00001, 0x7F800001, 0xFFA00000,
                                0x00000001, 0x80000001, 0x7F7FFFFF, 0xFF7FFFFF};
    std::vector<uint32_t> vals(std::begin(special), std::end(special));
    std::mt19937 rng(2);
    // 14 fixed plus 60 random values give 74 × 74 = 5476 ordered pairs.
    for (int i = 0; i < 60; ++i) vals.push_back(rng());
    for (uint32_t a : vals) {
        for (uint32_t b : vals) {
            float x = f32v(a), y = f32v(b);
            bool nanA = std::isnan(x), nanB = std::isnan(y);
            // A binary32 NaN is signalling when fraction bit 22 is clear.
            bool sig = (nanA && !((a >> 22) & 1)) || (nanB && !((b >> 22) & 1));
            uint32_t wantMax, wantMin;
            if (nanA && nanB) {
                wantMax = wantMin = 0x7FC00000;
            } else if (nanA) {
                wantMax = wantMin = b;
            } else if (nanB) {
                wantMax = wantMin = a;
            } else if (x == y) {
                // Equal non-NaN operands differ only as ±0. For a=+0 and b=-0, signbit(y) is true,
                // so max takes a (+0) and min takes b (-0).
                wantMax = std::signbit(y) ? a : b;  // +0 above -0
                wantMin = std::signbit(x) ? a : b;
            } else {
                wantMax = x > y ? a : b;
                wantMin = x < y ? a : b;
            }
            FlagGuard g;
            EXPECT_EQ(f32_max(float32_t{a}, float32_t{b}).v, wantMax) << std::hex << a << " " << b;
            EXPECT_EQ(f32_min(float32_t{a}, float32_t{b}).v, wantMin) << std::hex << a << " " << b;
            // Only a signalling operand raises invalid (0x10); a quiet NaN alone raises nothing.
            EXPECT_EQ(softfloat_exceptionFlags, sig ? 0x10 : 0) << std::hex << a << " " << b;
#if SOFTFLOAT_INTERPRETER_VARIANT
            // In the interpreter variant, maxm and minm return the canonical NaN if either operand
            // is a NaN. They still raise invalid only for a signalling one.
            softfloat_exceptionFlags = 0;
            uint32_t mx = f32_maxm(float32_t{a}, float32_t{b}).v;
            uint32_t mn = f32_minm(float32_t{a}, float32_t{b}).v;
            EXPECT_EQ(mx, (nanA || nanB) ? 0x7FC00000 : wantMax);
            EXPECT_EQ(mn, (nanA || nanB) ? 0x7FC00000 : wantMin);
            EXPECT_EQ(softfloat_exceptionFlags, sig ? 0x10 : 0);
#endif
            // The same operands in binary64 (NaNs built by hand to keep
            // their kind).
            softfloat_exceptionFlags = 0;
            // Non-NaN floats widen to double exactly. A NaN is rebuilt with its sign, an all-ones
            // exponent, fraction bit 0 set so the fraction never becomes zero, and the quiet bit
            // moved from bit 22 to bit 51.
            auto widen = [](uint32_t w, float v) -> uint64_t {
                if (!std::isnan(v)) return bitsOf((double) v);
                return ((uint64_t) (w >> 31) << 63) | 0x7FF0000000000001ull |
                       ((uint64_t) ((w >> 22) & 1) << 51);
            };
            uint64_t da = widen(a, x), db = widen(b, y);
            auto pick = [&](uint32_t w) -> uint64_t {
                // Maps the binary32 expectation to binary64: the binary64 canonical NaN when both
                // operands were NaN, otherwise the widened form of whichever operand was chosen.
                return w == 0x7FC00000 && nanA && nanB ? 0x7FF8000000000000ull : (w == a ? da : db);
            };
            uint64_t wMax = pick(wantMax), wMin = pick(wantMin);
            EXPECT_EQ(f64_max(float64_t{da}, float64_t{db}).v, wMax);
            EXPECT_EQ(f64_min(float64_t{da}, float64_t{db}).v, wMin);
            EXPECT_EQ(softfloat_exceptionFlags, sig ? 0x10 : 0);
        }
    }
    // binary16 spot rows: NaN handling and signed zeros.
    FlagGuard g;
    // A quiet NaN beside a number yields the number. The flags accumulate over these rows, and
    // only the signalling 0x7C01 row raises invalid.
    EXPECT_EQ(f16_max(float16_t{0x7E00}, float16_t{0x3C00}).v, 0x3C00);
    EXPECT_EQ(f16_min(float16_t{0x8000}, float16_t{0x0000}).v, 0x8000);
    EXPECT_EQ(f16_max(float16_t{0x8000}, float16_t{0x0000}).v, 0x0000);
    EXPECT_EQ(f16_max(float16_t{0x7C01}, float16_t{0xFE00}).v, 0x7E00);
    EXPECT_EQ(softfloat_exceptionFlags, 0x10);
}

// Hand-worked cases of the additions present in both variants.
TEST(Edges, BothVariants)
{
    {
        FlagGuard g;
        EXPECT_EQ(f32_max(float32_t{0x7FC00000}, float32_t{0x3F800000}).v, 0x3F800000u);
        EXPECT_EQ(softfloat_exceptionFlags, 0);
        // A signalling NaN still yields the other operand, but now with invalid raised.
        EXPECT_EQ(f32_max(float32_t{0x7F800001}, float32_t{0x3F800000}).v, 0x3F800000u);
        EXPECT_EQ(softfloat_exceptionFlags, 0x10);
        EXPECT_EQ(f32_max(float32_t{0x7FC00000}, float32_t{0xFFC00000}).v, 0x7FC00000u);
        // The four zero rows show that min always gives -0 and max always gives +0, whichever
        // order the operands come in.
        EXPECT_EQ(f32_min(float32_t{0x00000000}, float32_t{0x80000000}).v, 0x80000000u);
        EXPECT_EQ(f32_min(float32_t{0x80000000}, float32_t{0x00000000}).v, 0x80000000u);
        EXPECT_EQ(f32_max(float32_t{0x00000000}, float32_t{0x80000000}).v, 0x00000000u);
        EXPECT_EQ(f32_max(float32_t{0x80000000}, float32_t{0x00000000}).v, 0x00000000u);
    }
    {
        FlagGuard g;
        // A flag already set before the call must survive. 0x04 plus the invalid 0x10 gives the
        // expected 0x14.
        softfloat_exceptionFlags = 0x04;
        // 0x5A44 is 1.566 × 2^7 = 200.5, above 127. It saturates to the maximum with invalid and
        // no inexact.
        EXPECT_EQ(f16_to_i8(float16_t{0x5A44} /* 200.5 */, 0, true), 127);
        EXPECT_EQ(softfloat_exceptionFlags, 0x14);  // invalid added, inexact dropped
        softfloat_exceptionFlags = 0;
        EXPECT_EQ(f16_to_i8(float16_t{0xDA40} /* -200 */, 0, true), -128);
        EXPECT_EQ(softfloat_exceptionFlags, 0x10);
        softfloat_exceptionFlags = 0;
        // A negative value converted to an unsigned type saturates to 0 with invalid.
        EXPECT_EQ(f32_to_ui16(float32_t{0xC0400000} /* -3 */, 0, true), 0u);
        EXPECT_EQ(softfloat_exceptionFlags, 0x10);
        softfloat_exceptionFlags = 0;
        EXPECT_EQ(f32_to_ui16(float32_t{0x4788B800} /* 70000 */, 0, true), 0xFFFFu);
        EXPECT_EQ(softfloat_exceptionFlags, 0x10);
    }
}

// Saturating conversions over every binary16 encoding, every mode and both
// exactness settings, with flags present before the call that must survive.
int64_t hostRound(double x, int mode)
{
    switch (mode) {
    // The numbers are the library's rounding modes: 0 nearest-even, 1 toward zero, 2 down, 3 up, 4
    // nearest with ties away, which is what std::round does.
    case 0: return (int64_t) std::nearbyint(x);  // host default is nearest-even
    case 1: return (int64_t) std::trunc(x);
    case 2: return (int64_t) std::floor(x);
    case 3: return (int64_t) std::ceil(x);
    case 4: return (int64_t) std::round(x);
    // Any other mode truncates when softfloat_round_odd is 5. Otherwise it yields 0, because
    // narrowModel handles mode 6 itself before calling here.
    default: return kIsaSim ? (int64_t) std::trunc(x) : 0;
    }
}

// Target range and signedness of one narrowing conversion. The test's dispatch switch uses hi as
// its key.
struct Narrow {
    const char* name;
    int64_t lo, hi;
    bool isSigned;
};

// Expected value and flags of a saturating conversion of x.
void narrowModel(double x, bool isNaN, int mode, bool exact, const Narrow& n, uint8_t before,
                 int64_t* want, uint8_t* wantFlags)
{
    *wantFlags = before;
    // A NaN gives the maximum, whatever its sign, and raises invalid.
    if (isNaN) {
        *want = n.hi;
        *wantFlags |= 0x10;
        return;
    }
    if (std::isinf(x)) {
        *want = x > 0 ? n.hi : n.lo;
        *wantFlags |= 0x10;
        return;
    }
    int64_t r;
    // Magnitudes of 2^62 or more are replaced by half the int64 range, so the casts below stay
    // defined. Every such value lies far outside each narrow range and saturates anyway.
    if (std::fabs(x) >= 0x1p62) {
        r = x > 0 ? INT64_MAX / 2 : INT64_MIN / 2;
    } else if (mode == 6 && !kIsaSim) {  // interpreter: round to odd on integers
        // Round to odd on integers: truncate, then if the result was inexact and even, step one
        // away from zero. So 2.5 gives 3, 3.5 stays 3, and -2.5 gives -3.
        double t = std::trunc(x);
        r = (int64_t) t;
        if (t != x && !(r & 1)) r += x > 0 ? 1 : -1;
    } else {
        r = hostRound(x, mode);
    }
    // The sign test comes after rounding. So -0.4 rounded to nearest gives 0 and is only inexact,
    // while -0.6 gives -1 and saturates to 0 with invalid.
    if (!n.isSigned && r < 0) {
        *want = 0;
        *wantFlags |= 0x10;  // from the 32-bit conversion
        return;
    }
    // Out-of-range results clamp to the nearer end with invalid only; inexact is never added on
    // this path.
    if (r < n.lo || r > n.hi) {
        *want = r < n.lo ? n.lo : n.hi;
        *wantFlags |= 0x10;
        return;
    }
    *want = r;
    // Inexact is reported only when the caller asks for exactness. For example, 2.5 in mode 0
    // gives 2 and, with exact set, flag 0x01.
    if (exact && (double) r != x) *wantFlags |= 0x01;
}

TEST(SaturatingNarrow, EveryBinary16InEveryMode)
{
    const Narrow kinds[] = {{"f16_to_i8", -128, 127, true},
                            {"f16_to_i16", -32768, 32767, true},
                            {"f16_to_ui8", 0, 255, false},
                            {"f16_to_ui16", 0, 65535, false}};
    // The last mode is whatever number the library gives round-to-odd, and the model follows that
    // number.
    const int modes[] = {0, 1, 2, 3, 4, softfloat_round_odd};
    for (uint32_t b = 0; b < 0x10000; ++b) {
        float16_t a{(uint16_t) b};
        _Float16 x = h16((uint16_t) b);
        for (int mode : modes) {
            for (bool exact : {false, true}) {
                for (const Narrow& n : kinds) {
                    const uint8_t before = 0x02;  // an unrelated flag already raised
                    softfloat_exceptionFlags = before;
                    int64_t got;
                    switch (n.hi) {
                    case 127: got = f16_to_i8(a, (uint8_t) mode, exact); break;
                    case 32767: got = f16_to_i16(a, (uint8_t) mode, exact); break;
                    case 255: got = f16_to_ui8(a, (uint8_t) mode, exact); break;
                    default: got = f16_to_ui16(a, (uint8_t) mode, exact); break;
                    }
                    int64_t want;
                    uint8_t wantFlags;
                    // x != x is true only for a NaN.
                    narrowModel((double) x, x != x, mode, exact, n, before, &want, &wantFlags);
                    ASSERT_TRUE(got == want && softfloat_exceptionFlags == wantFlags)
                        << n.name << " " << std::hex << b << std::dec << " mode " << mode << " exact "
                        << exact << ": got " << got << "/" << (int) softfloat_exceptionFlags
                        << " want " << want << "/" << (int) wantFlags;
                }
            }
        }
    }
    softfloat_exceptionFlags = 0;
}

TEST(SaturatingNarrow, Binary32Sampled)
{
    const Narrow i16{"f32_to_i16", -32768, 32767, true}, u16{"f32_to_ui16", 0, 65535, false};
    std::mt19937 rng(3);
    // Boundary operands. 0x477FFF00 is 65535.0, 0x477FFF80 is 65535.5, 0x47000000 is 32768,
    // 0xC7000080 is -32768.5, 0x46FFFE00 is 32767, 0x46FFFF00 is 32767.5 and 0xBF000000 is -0.5.
    std::vector<uint32_t> vals = {0x477FFF00, 0x477FFF80, 0x47000000, 0xC7000000, 0xC7000080,
                                  0xC0400000, 0x4788B800 /* 70000 */, 0xBF000000, 0x7FC00000,
                                  0xFF800000, 0x7F800000, 0x46FFFE00, 0x46FFFF00};
    for (int i = 0; i < cases(100000); ++i) {
        uint32_t r = rng();
        // Mostly magnitudes near the 16-bit range.
        if (i & 1) r = (r & 0x807FFFFF) | ((uint32_t) (120 + rng() % 32) << 23);
        vals.push_back(r);
    }
    for (uint32_t b : vals) {
        float x = f32v(b);
        for (int mode : {0, 1, 2, 3, 4}) {
            for (bool exact : {false, true}) {
                int64_t want;
                uint8_t wantFlags;
                // Flag 0x08 is set before each call and must still be present afterwards.
                softfloat_exceptionFlags = 0x08;
                int64_t got = f32_to_i16(float32_t{b}, (uint8_t) mode, exact);
                narrowModel(x, x != x, mode, exact, i16, 0x08, &want, &wantFlags);
                ASSERT_TRUE(got == want && softfloat_exceptionFlags == wantFlags) << "i16 " << std::hex << b;
                softfloat_exceptionFlags = 0x08;
                got = f32_to_ui16(float32_t{b}, (uint8_t) mode, exact);
                narrowModel(x, x != x, mode, exact, u16, 0x08, &want, &wantFlags);
                ASSERT_TRUE(got == want && softfloat_exceptionFlags == wantFlags) << "ui16 " << std::hex << b;
            }
        }
    }
    softfloat_exceptionFlags = 0;
}

// ---------------------------------------------------------------------------
// Estimates.  The tables are computed here from their defining formulas;
// the expected estimate is then built with host arithmetic from the operand
// value rather than from its bit fields.
std::vector<int> recipTable()
{
    std::vector<int> t(128);
    // Entry i is the 7-bit fraction of 2 / (1 + midpoint of interval i), minus one. For i=0,
    // 2/1.0039 = 1.9922 gives 127; for i=127, the value 0.25 rounds to 0.
    for (int i = 0; i < 128; ++i) t[i] = (int) std::lround(128 * (2 / (1 + (i + 0.5) / 128) - 1));
    return t;
}

std::vector<int> rsqrtTable()
{
    std::vector<int> t(128);
    for (int i = 0; i < 128; ++i) {
        // Entries 0–63 cover a doubled significand in [2, 4) and entries 64–127 cover [1, 2). For
        // i=0, m=2.0156 gives 128·(2/1.4197 − 1) ≈ 52.3, so 52.
        double m = 1 + ((i % 64) + 0.5) / 64;
        if (!(i & 64)) m *= 2;
        t[i] = (int) std::lround(128 * (2 / std::sqrt(m) - 1));
    }
    return t;
}

struct Fmt {
    int expWidth, fracWidth;
    // The largest finite value is (2 − 2^-fracWidth) · 2^bias. For binary16 that is (2 − 2^-10) ·
    // 2^15 = 65504.
    double maxFinite() const { return std::ldexp(2 - std::ldexp(1, -fracWidth), (1 << (expWidth - 1)) - 1); }
    int bias() const { return (1 << (expWidth - 1)) - 1; }
};

// Expected estimate of a finite non-zero x as a host double (exactly
// representable in the format); overflowed reports the too-small case.
double recipModel(double x, const Fmt& f, int mode, bool* overflowed)
{
    static const std::vector<int> table = recipTable();
    int e;
    double m = std::frexp(std::fabs(x), &e);  // |x| = m * 2^e, m in [0.5, 1)
    m *= 2;
    --e;  // m in [1, 2)
    // The index is the top 7 fraction bits of the significand in [1, 2).
    int idx = (int) std::floor((m - 1) * 128);
    // For x=1, m=1, e=0 and idx=0, so the estimate is (1 + 127/128) · 2^-1 = 0.99609375, which is
    // the 0x3F7F0000 checked in the special rows.
    double y = (1 + table[idx] / 128.0) * std::ldexp(1, -e - 1);
    *overflowed = false;
    if (y > f.maxFinite()) {
        *overflowed = true;
        // A reciprocal too large for the format goes to the largest finite value when rounding
        // toward zero, or when rounding away from the result's sign. Otherwise it becomes
        // infinity.
        bool toFinite = mode == 1 || (mode == 2 && x > 0) || (mode == 3 && x < 0);
        y = toFinite ? f.maxFinite() : INFINITY;
    } else if (y < std::ldexp(1, 1 - f.bias())) {
        // Subnormal outputs keep the leading 1 and as many table bits as fit.
        double unit = std::ldexp(1, 1 - f.bias() - f.fracWidth);
        // Truncates to a multiple of the smallest subnormal, 2^(1 − bias − fracWidth), which is
        // 2^-24 for binary16.
        y = std::floor(y / unit) * unit;
    }
    return x < 0 ? -y : y;
}

double rsqrtModel(double x, const Fmt& f)
{
    static const std::vector<int> table = rsqrtTable();
    int e;
    // Called only for positive x, so no absolute value is taken.
    double m = std::frexp(x, &e);
    m *= 2;
    --e;
    // Table half by the parity of the biased exponent (bias is odd).
    int odd = ((e + f.bias()) & 1);
    int idx = odd * 64 + (int) std::floor((m - 1) * 64);
    int outExp = (int) std::floor((-1.0 - e) / 2);
    return (1 + table[idx] / 128.0) * std::ldexp(1, outExp);
}

TEST(Estimates, TablesHaveTheirPublishedEnds)
{
    auto r = recipTable();
    auto s = rsqrtTable();
    EXPECT_EQ(std::vector<int>(r.begin(), r.begin() + 8), (std::vector<int>{127, 125, 123, 121, 119, 117, 116, 114}));
    EXPECT_EQ(std::vector<int>(r.end() - 5, r.end()), (std::vector<int>{2, 2, 1, 1, 0}));
    EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + 8), (std::vector<int>{52, 51, 50, 48, 47, 46, 44, 43}));
    EXPECT_EQ(std::vector<int>(s.begin() + 64, s.begin() + 72), (std::vector<int>{127, 125, 123, 121, 119, 118, 116, 114}));
}

#if SOFTFLOAT_ISASIM_VARIANT
// The per-format routines with their class dispatch.
uint64_t recipOf(int width, uint64_t bits)
{
    switch (width) {
    case 16: return f16_recip7(float16_t{(uint16_t) bits}).v;
    case 32: return f32_recip7(float32_t{(uint32_t) bits}).v;
    default: return f64_recip7(float64_t{bits}).v;
    }
}
uint64_t rsqrtOf(int width, uint64_t bits)
{
    switch (width) {
    case 16: return f16_rsqrte7(float16_t{(uint16_t) bits}).v;
    case 32: return f32_rsqrte7(float32_t{(uint32_t) bits}).v;
    default: return f64_rsqrte7(float64_t{bits}).v;
    }
}
#else
// The width-generic cores, with the class dispatch the engine performs.
uint64_t recipOf(int width, uint64_t bits)
{
    int ew = width == 16 ? 5 : width == 32 ? 8 : 11, fw = width == 16 ? 10 : width == 32 ? 23 : 52;
    bool ovf;
    // A zero exponent field marks a subnormal input, which the width-generic cores take as a
    // separate argument.
    bool sub = ((bits >> fw) & ((1u << ew) - 1)) == 0;
    uint64_t z = recip7(bits, ew, fw, softfloat_roundingMode, sub, &ovf);
    // The core only reports overflow, so the test raises overflow and inexact itself, as the
    // engine would.
    if (ovf) softfloat_raiseFlags(softfloat_flag_overflow | softfloat_flag_inexact);
    return z;
}
uint64_t rsqrtOf(int width, uint64_t bits)
{
    int ew = width == 16 ? 5 : width == 32 ? 8 : 11, fw = width == 16 ? 10 : width == 32 ? 23 : 52;
    bool sub = ((bits >> fw) & ((1u << ew) - 1)) == 0;
    return rsqrte7(bits, ew, fw, sub);
}
#endif

uint64_t encode(double y, int width)
{
    // The narrowing cast is exact only because the model returns values representable in the
    // format; infinity stays infinity.
    if (width == 16) return bitsOf((_Float16) y);
    if (width == 32) return bitsOf((float) y);
    return bitsOf(y);
}

// Checks one finite non-zero operand (both estimates where they apply).
void checkEstimates(int width, uint64_t bits, double x, int mode)
{
    const Fmt f = width == 16 ? Fmt{5, 10} : width == 32 ? Fmt{8, 23} : Fmt{11, 52};
    // Runs the library in the same mode that the model is given.
    FlagGuard g((uint8_t) mode);
    bool ovf;
    double want = recipModel(x, f, mode, &ovf);
    uint64_t got = recipOf(width, bits);
    ASSERT_EQ(got, encode(want, width)) << "recip7 w" << width << " " << std::hex << bits << " mode " << mode;
    // 0x05 is overflow together with inexact; a reciprocal that stays in range raises nothing.
    ASSERT_EQ(softfloat_exceptionFlags, ovf ? 0x05 : 0) << "recip7 w" << width << " " << std::hex << bits;
    // The square-root estimate is checked only for positive operands.
    if (x > 0) {
        softfloat_exceptionFlags = 0;
        ASSERT_EQ(rsqrtOf(width, bits), encode(rsqrtModel(x, f), width))
            << "rsqrte7 w" << width << " " << std::hex << bits;
        ASSERT_EQ(softfloat_exceptionFlags, 0);
    }
}

TEST(Estimates, EveryFiniteBinary16)
{
    for (uint32_t b = 0; b < 0x10000; ++b) {
        _Float16 x = h16((uint16_t) b);
        // NaNs, infinities and zeros are skipped here; they are covered by the special-operand
        // rows.
        if (x != x || std::isinf((double) x) || x == 0) continue;
        for (int mode : {0, 1, 2, 3}) {
            checkEstimates(16, b, (double) x, mode);
            // Stops at the first fatal failure instead of reporting thousands more.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(Estimates, Binary32EveryExponentAndIndex)
{
    std::mt19937 rng(4);
    for (uint32_t sign = 0; sign < 2; ++sign) {
        // Exponent field 255, which holds infinities and NaNs, is left out.
        for (uint32_t exp = 0; exp < 255; ++exp) {
            for (uint32_t idx = 0; idx < 128; ++idx) {
                uint32_t low = rng() & 0xFFFF;
                // The index sits in fraction bits 22–16, so every table entry is hit for each
                // exponent, with random low bits.
                uint32_t frac = (idx << 16) | low;
                // Shifting right by 0–22 places the leading fraction bit at every subnormal
                // position.
                if (exp == 0) frac >>= rng() % 23;  // subnormals of every shift count
                if (exp == 0 && frac == 0) continue;
                uint32_t b = (sign << 31) | (exp << 23) | frac;
                checkEstimates(32, b, f32v(b), (int) (rng() % 4));
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(Estimates, Binary64Sampled)
{
    std::mt19937_64 rng(5);
    for (int i = 0; i < cases(100000); ++i) {
        uint64_t b = rng();
        if (i % 4 == 0) b &= 0x800FFFFFFFFFFFFFull >> (rng() % 52);  // subnormal
        // Exponent fields 0x7F0–0x7FE give large magnitudes, whose reciprocals approach and reach
        // the subnormal range.
        if (i % 4 == 1) b = (b & 0x800FFFFFFFFFFFFFull) | ((0x7F0 + rng() % 15) << 52);  // near the top
        double x = f64v(b);
        if (std::isnan(x) || std::isinf(x) || x == 0) continue;
        checkEstimates(64, b, x, (int) (rng() % 4));
        if (HasFatalFailure()) return;
    }
}

#if SOFTFLOAT_ISASIM_VARIANT
TEST(Estimates, SpecialOperands)
{
    struct Row {
        uint32_t in, recip, rsqrt;
        uint8_t recipFlags, rsqrtFlags;
    } rows[] = {
        {0xFF800000, 0x80000000, 0x7FC00000, 0, 0x10},  // -inf
        {0x7F800000, 0x00000000, 0x00000000, 0, 0},     // +inf
        {0x80000000, 0xFF800000, 0xFF800000, 0x08, 0x08},
        {0x00000000, 0x7F800000, 0x7F800000, 0x08, 0x08},
        {0x7F800001, 0x7FC00000, 0x7FC00000, 0x10, 0x10},
        {0xFFC00000, 0x7FC00000, 0x7FC00000, 0, 0},
        {0xBF800000, 0xBF7F0000, 0x7FC00000, 0, 0x10},  // -1: rsqrt invalid
        {0x80000001, 0xFF800000, 0x7FC00000, 0x05, 0x10},
    };
    // Each row checks the result and flags of both estimates. Negative and NaN inputs make the
    // square root give the canonical NaN, and the smallest negative subnormal overflows the
    // reciprocal with 0x05.
    for (const Row& r : rows) {
        FlagGuard g;
        EXPECT_EQ(f32_recip7(float32_t{r.in}).v, r.recip) << std::hex << r.in;
        EXPECT_EQ(softfloat_exceptionFlags, r.recipFlags) << std::hex << r.in;
        softfloat_exceptionFlags = 0;
        EXPECT_EQ(f32_rsqrte7(float32_t{r.in}).v, r.rsqrt) << std::hex << r.in;
        EXPECT_EQ(softfloat_exceptionFlags, r.rsqrtFlags) << std::hex << r.in;
    }
    FlagGuard g;
    // 0x3F808000 lies exactly halfway between 0x3F80 and 0x3F81, so ties-to-even gives 0x3F80. The
    // next row rounds up to the even 0x3F82.
    EXPECT_EQ(f32_to_bf16(float32_t{0x3F808000}).v, 0x3F80);
    EXPECT_EQ(f32_to_bf16(float32_t{0x3F818000}).v, 0x3F82);
    // The largest binary32 value rounds past the largest bfloat16 value to infinity.
    EXPECT_EQ(f32_to_bf16(float32_t{0x7F7FFFFF}).v, 0x7F80);
    softfloat_roundingMode = softfloat_round_odd;
    // Round-to-odd sets the low bit on an inexact result.
    EXPECT_EQ(f32_to_bf16(float32_t{0x3F808000}).v, 0x3F81);
    softfloat_roundingMode = softfloat_round_minMag;
    EXPECT_EQ(f32_to_bf16(float32_t{0x7F7FFFFF}).v, 0x7F7F);
    softfloat_roundingMode = 0;
    EXPECT_EQ(f32_recip7(float32_t{0x3F800000}).v, 0x3F7F0000u);
    EXPECT_EQ(f32_rsqrte7(float32_t{0x40800000}).v, 0x3EFF0000u);
    // The reciprocal square root of the smallest subnormal stays finite.
    EXPECT_EQ(f32_rsqrte7(float32_t{0x00000001}).v, 0x64B40000u);
    EXPECT_EQ(f16_recip7(float16_t{0xFC00}).v, 0x8000);
    EXPECT_EQ(f64_rsqrte7(float64_t{0x8000000000000000ull}).v, 0xFFF0000000000000ull);
    softfloat_roundingMode = softfloat_round_minMag;
    // Rounding toward zero turns the reciprocal's overflow into the largest finite value.
    EXPECT_EQ(f32_recip7(float32_t{0x00000001}).v, 0x7F7FFFFFu);
}

// bfloat16: widening of every encoding, narrowing against the rounding
// model in every mode including round-to-odd.
TEST(BFloat16, WideningEveryEncoding)
{
    for (uint32_t b = 0; b < 0x10000; ++b) {
        FlagGuard g;
        uint32_t got = bf16_to_f32(bfloat16_t{(uint16_t) b}).v;
        // A bfloat16 NaN has an all-ones 8-bit exponent and a non-zero 7-bit fraction. Bit 6 is
        // its quiet bit; all other encodings widen exactly by a 16-bit shift.
        bool nan = ((b >> 7) & 0xFF) == 0xFF && (b & 0x7F);
        ASSERT_EQ(got, nan ? 0x7FC00000u : b << 16) << std::hex << b;
        ASSERT_EQ(softfloat_exceptionFlags, nan && !((b >> 6) & 1) ? 0x10 : 0) << std::hex << b;
    }
}

TEST(BFloat16, NarrowingEveryModeAgainstModel)
{
    std::mt19937 rng(6);
    std::vector<uint32_t> vals = {0x3F808000, 0x3F818000, 0x7F7FFFFF, 0xFF7FFFFF, 0x7F7F8000,
                                  0x00008000, 0x00018000, 0x007FFFFF, 0x00400000, 0x80000001,
                                  0x7F800000, 0xFF800000, 0x7FC00000, 0x7F800001, 0x80000000};
    for (int i = 0; i < cases(300000); ++i) {
        uint32_t r = rng();
        switch (i % 4) {
        case 0: r &= 0x807FFFFF; break;  // subnormal
        case 1: r = (r & 0x807FFFFF) | ((uint32_t) (250 + rng() % 5) << 23); break;  // near overflow
        // A low half of 0x8000 makes an exact tie, and 0x7FFF lies just below one.
        case 2: r = (r & 0xFFFF0000) | (rng() & 1 ? 0x8000 : 0x7FFF); break;       // near a tie
        default: break;
        }
        vals.push_back(r);
    }
    for (uint32_t b : vals) {
        float x = f32v(b);
        for (int mode : {0, 1, 2, 3, 4, 5}) {
            FlagGuard g((uint8_t) mode);
            uint16_t got = f32_to_bf16(float32_t{b}).v;
            uint16_t want;
            uint8_t wantFlags = 0;
            if (std::isnan(x)) {
                want = 0x7FC0;
                wantFlags = (b >> 22) & 1 ? 0 : 0x10;
            } else if (std::isinf(x) || x == 0) {
                // Infinities and zeros keep their top half unchanged and raise no flags.
                want = (uint16_t) (b >> 16);
            } else {
                int e;
                double m = std::frexp(std::fabs((double) x), &e);
                // frexp gives m in [0.5, 1), and ldexp(m, 24) is an integer because a float
                // carries at most 24 significand bits. So x = M · 2^(e−24) exactly.
                mpz_class M((unsigned long) std::ldexp(m, 24));
                rm::Encoded z = rm::roundToFormat(std::signbit(x), M, e - 24, false, rm::kBF16, mode);
                want = (uint16_t) rm::pack64(z, rm::kBF16);
                wantFlags = (uint8_t) z.flags;
            }
            ASSERT_TRUE(got == want && softfloat_exceptionFlags == wantFlags)
                << std::hex << b << " mode " << mode << ": got " << got << "/" << (int) softfloat_exceptionFlags
                << " want " << want << "/" << (int) wantFlags;
        }
    }
}
#endif

#if SOFTFLOAT_INTERPRETER_VARIANT
TEST(Zfa, ConstantTable)
{
    // Index 1 holds a placeholder; the loop replaces it with each format's smallest normal.
    const double v[32] = {-1.0, 0 /* smallest normal */, 0x1p-16, 0x1p-15, 0x1p-8, 0x1p-7, 0.0625, 0.125,
                          0.25, 0.3125, 0.375, 0.4375, 0.5, 0.625, 0.75, 0.875,
                          1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0,
                          8.0, 16.0, 128.0, 256.0, 0x1p15, 0x1p16, INFINITY, NAN};
    for (unsigned i = 0; i < 32; ++i) {
        double d = i == 1 ? 0 : v[i];
        uint16_t w16 = i == 1 ? 0x0400 : i == 31 ? 0x7E00 : bitsOf((_Float16) d);
        uint32_t w32 = i == 1 ? bitsOf(FLT_MIN) : i == 31 ? 0x7FC00000u : bitsOf((float) d);
        uint64_t w64 = i == 1 ? bitsOf(DBL_MIN) : i == 31 ? 0x7FF8000000000000ull : bitsOf(d);
        EXPECT_EQ(f16_fli(i).v, w16) << i;
        EXPECT_EQ(f32_fli(i).v, w32) << i;
        EXPECT_EQ(f64_fli(i).v, w64) << i;
    }
    // 2^-16 is a binary16 subnormal, 2^8 units of 2^-24 = 0x0100. 2^16 exceeds 65504 and becomes
    // infinity.
    EXPECT_EQ(f16_fli(2).v, 0x0100);
    EXPECT_EQ(f16_fli(29).v, 0x7C00);
}

TEST(Zfa, ModularConversion)
{
    // Truncates toward zero and keeps the low 32 bits of the two's complement value. Invalid
    // replaces inexact when the truncated value is outside int32. For example, 2^32 + 5.5 gives 5
    // with invalid, and -2147483648.75 gives INT32_MIN with inexact only.
    auto model = [](double x, int64_t* want, uint8_t* flags) {
        *flags = 0;
        if (std::isnan(x) || std::isinf(x)) {
            *want = 0;
            *flags = 0x10;
            return;
        }
        double t = std::trunc(x);
        bool frac = t != x;
        double lowMag = std::fmod(std::fabs(t), 0x1p32);  // exact
        uint32_t low = (uint32_t) lowMag;
        // Negation in unsigned arithmetic gives the low word of the negative value.
        if (t < 0) low = 0u - low;
        *want = (int32_t) low;
        if (t < -0x1p31 || t > 0x1p31 - 1) *flags = 0x10;
        else if (frac) *flags = 0x01;
    };
    std::vector<double> vals = {0.0, -0.0, 3.7, -3.7, -0x1p31, 0x1p31, 0x1p32 + 5, 0x1p32 + 5.5,
                                0x1p32 + 0.5, 1e300, -2147483648.75, 3.5e38, 0x1p84, 0x1p83 + 0x1p40,
                                4.9e-324, -0.75, 2147483647.9, -2147483649.0, INFINITY, NAN};
    std::mt19937_64 rng(8);
    for (int i = 0; i < cases(200000); ++i) {
        uint64_t r = rng();
        // Exponent fields 0x3F0–0x45F give magnitudes from 2^-15 to 2^96, so both fractions and
        // values far beyond 2^32 appear.
        r = (r & 0x800FFFFFFFFFFFFFull) | ((0x3F0 + rng() % 0x70) << 52);
        vals.push_back(f64v(r));
    }
    for (double x : vals) {
        int64_t want;
        uint8_t wantFlags;
        model(x, &want, &wantFlags);
        FlagGuard g;
        ASSERT_EQ(f64_fcvtmod(float64_t{bitsOf(x)}), want) << x;
        ASSERT_EQ(softfloat_exceptionFlags, wantFlags) << x;
    }
}

TEST(Zfa, SignHelpers)
{
    // Negation flips only the sign bit, even for a NaN, and raises no flag. -0 becomes +0.
    EXPECT_EQ(f16_neg(float16_t{0x7E00}).v, 0xFE00);
    EXPECT_EQ(f32_neg(float32_t{0x80000000}).v, 0u);
    EXPECT_EQ(f64_neg(float64_t{0x3FF0000000000000ull}).v, 0xBFF0000000000000ull);
    EXPECT_EQ(f16_neg_zero().v, 0x8000);
    EXPECT_EQ(f32_neg_zero().v, 0x80000000u);
    EXPECT_EQ(f64_neg_zero().v, 0x8000000000000000ull);
}

TEST(BitFields, ValuesAndOutOfWordStops)
{
    // The field runs from bit pos for len bits. Bits 4–11 of 0xF0F0… hold 0x0F.
    EXPECT_EQ(extract64(0xF0F0F0F0F0F0F0F0ull, 4, 8), 0x0Full);
    EXPECT_EQ(extract64(~0ull, 0, 64), ~0ull);
    EXPECT_EQ(extract64(0x8000000000000000ull, 63, 1), 1ull);
    EXPECT_EQ(make_mask64(4, 8), 0xFF0ull);
    EXPECT_EQ(make_mask64(0, 64), ~0ull);
    // The death tests match the assertion text of a field running past bit 63 or starting below
    // zero, and of a mask with pos 64 or len 0.
    EXPECT_DEATH(extract64(1, 60, 5), "pos >= 0 && len > 0 && len <= 64 - pos");
    EXPECT_DEATH(extract64(1, -1, 5), "pos >= 0 && len > 0 && len <= 64 - pos");
    EXPECT_DEATH(make_mask64(64, 1), "pos >= 0 && len > 0 && pos < 64 && len <= 64");
    EXPECT_DEATH(make_mask64(0, 0), "pos >= 0 && len > 0 && pos < 64 && len <= 64");
}
#endif

}  // namespace
