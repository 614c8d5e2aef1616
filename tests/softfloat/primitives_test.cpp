// The internal primitives and round-pack conventions that the binary128 and
// RISC-V routines build on.
#include <gtest/gtest.h>

#include <functional>

#include <gmpxx.h>

#include "harness.h"
#include "internals.h"

namespace {

using namespace oracle;  // flag names

// Checks the low-level helpers under the round-pack and binary128 code against independent
// references: leading-zero counts against compiler builtins, the wide product and the jamming
// right shifts against hand-worked values, and the reciprocal and reciprocal-square-root estimates
// and their seed tables against GMP integer division and roots. The round-pack cases then fix
// exact result bits and flags. Each case runs in a set order: harness::Sut::begin sets the
// rounding mode, the deferred call runs, and only then are the raised flags read, so the flags
// belong to that one call.
TEST(Primitives, LeadingZeroCounts)
{
    // The table entry for 0 is 8, checked apart because __builtin_clz(0) is undefined; other
    // entries are a 32-bit count less 24.
    for (unsigned i = 0; i < 256; ++i)
        EXPECT_EQ(softfloat_countLeadingZeros8[i], i ? __builtin_clz(i) - 24 : 8) << i;
    harness::Gen g(0xC12);
    for (int i = 0; i < 20000; ++i) {
        // Shifting random bits right by 0 to 63 spreads the leading-zero counts over the whole
        // range; zero is skipped because the builtin is undefined there.
        uint64_t v = g.bits(64) >> g.below(64);
        if (!v)
            continue;
        EXPECT_EQ(softfloat_countLeadingZeros64(v), __builtin_clzll(v));
        EXPECT_EQ(softfloat_countLeadingZeros32(uint32_t(v) | 1), __builtin_clz(uint32_t(v) | 1));
        // OR-ing 1 keeps the builtin's argument nonzero, and subtracting 16 turns a 32-bit count
        // into a 16-bit one.
        EXPECT_EQ(softfloat_countLeadingZeros16(uint16_t(v) | 1), __builtin_clz(uint16_t(v) | 1) - 16);
    }
    // Zero has its own rule: the full width, 64.
    EXPECT_EQ(softfloat_countLeadingZeros64(0), 64);
}

TEST(Primitives, WideProductAndJammingShifts)
{
    // (2^64 - 1)^2 = 2^128 - 2^65 + 1, so the high word is 0xFF...FE and the low word is 1.
    struct uint128 p = softfloat_mul64To128(~uint64_t(0), ~uint64_t(0));
    EXPECT_EQ(p.v64, 0xFFFFFFFFFFFFFFFE);
    EXPECT_EQ(p.v0, 1u);

    struct Case {
        uint64_t a64, a0;
        uint32_t dist;
        uint64_t z64, z0;
    };
    // Any nonzero bit shifted out is ORed into bit 0 of the result. For example, 3 * 2^64 shifted
    // by 65 keeps 1 and loses a half, which jams into bit 0, already 1. At 126, 2^127 becomes
    // exactly 2. Past 127, the result is 1 if any input bit was set, else 0.
    const Case cases[] = {
        {0x8000000000000000, 0, 0, 0x8000000000000000, 0},
        {0x8000000000000000, 1, 1, 0x4000000000000000, 1},   // the lost 1 is jammed
        {0x8000000000000000, 2, 1, 0x4000000000000000, 1},
        {0x0000000000000001, 0, 64, 0, 1},
        {0x0000000000000003, 0, 65, 0, 1},                   // 1 kept, 1 jammed
        {0x0000000000000002, 0, 65, 0, 1},
        {0x8000000000000000, 0, 126, 0, 2},
        {0x8000000000000000, 0, 127, 0, 1},
        {0, 1, 500, 0, 1},
        {0, 0, 500, 0, 0},
    };
    for (const Case &c : cases) {
        struct uint128 z = softfloat_shiftRightJam128(c.a64, c.a0, c.dist);
        EXPECT_EQ(z.v64, c.z64) << c.dist;
        EXPECT_EQ(z.v0, c.z0) << c.dist;
    }
    // Bits shifted out land at the top of extra, and the old extra jams into its bit 0. So 5 >> 1
    // is 2, the lost 1 goes to bit 63, and the old 1 stays at bit 0. A distance of 64 moves all of
    // 5 into extra; 70 leaves only the sticky 1.
    struct uint64_extra e = softfloat_shiftRightJam64Extra(0x5, 0x1, 1);
    EXPECT_EQ(e.v, 2u);
    EXPECT_EQ(e.extra, 0x8000000000000001);
    e = softfloat_shiftRightJam64Extra(0x5, 0, 64);
    EXPECT_EQ(e.v, 0u);
    EXPECT_EQ(e.extra, 5u);
    e = softfloat_shiftRightJam64Extra(0x5, 0, 70);
    EXPECT_EQ(e.extra, 1u);
    EXPECT_EQ(softfloat_shiftRightJam64(0x100, 4), 0x10u);
    // 0x101 >> 4 is 0x10; the lost low 1 jams, giving 0x11.
    EXPECT_EQ(softfloat_shiftRightJam64(0x101, 4), 0x11u);
    EXPECT_EQ(softfloat_shiftRightJam32(0x80000000, 40), 1u);
}

// floor(2^32 / sqrt(A)) against GMP's integer square root.
TEST(Primitives, ReciprocalSquareRootEstimateIsTheFloor)
{
    harness::Gen g(0x5127);
    for (int i = 0; i < 20000; ++i) {
        // Setting the top bit keeps a in [2^31, 2^32). The first four rounds pin both ends of that
        // range, and i & 1 gives each end both parities.
        uint32_t a = uint32_t(g.bits(32)) | 0x80000000;
        if (i < 4)
            a = i < 2 ? 0x80000000 : 0xFFFFFFFF;
        unsigned odd = i & 1;
        // 2^64 / A = 2^95 / a (odd) or 2^94 / a (even); the floor of its root.
        mpz_class num = mpz_class(1) << (odd ? 95 : 94), q, root;
        mpz_fdiv_q(q.get_mpz_t(), num.get_mpz_t(), mpz_class(a).get_mpz_t());
        mpz_sqrt(root.get_mpz_t(), q.get_mpz_t());
        // The cap is needed at the low end: for a = 2^31 and odd, 2^95 / 2^31 = 2^64, whose root
        // 2^32 does not fit in 32 bits.
        uint64_t want = root.get_ui() > 0xFFFFFFFF ? 0xFFFFFFFF : root.get_ui();
        ASSERT_EQ(softfloat_approxRecipSqrt32_1(odd, a), want) << std::hex << a << " odd " << odd;
    }
    // 2^63 / 2^31 = 2^32 saturates to 0xFFFFFFFF; 2^63 / (3 * 2^30) = 2^33 / 3, whose floor is
    // 0xAAAAAAAA.
    EXPECT_EQ(softfloat_approxRecip32_1(0x80000000), 0xFFFFFFFFu);
    EXPECT_EQ(softfloat_approxRecip32_1(0xC0000000), 0xAAAAAAAAu);
}

// The seed tables approximate 2^16 / A and 2^16 / sqrt(A) to within 2^-7.
TEST(Primitives, SeedTables)
{
    for (unsigned i = 0; i < 16; ++i) {
        for (uint32_t f = 0; f < 0x10000; f += 0x1111) {
            // A = 1 + i/16 + f/2^20, scaled by 2^20.
            uint64_t a20 = (uint64_t(16 + i) << 16) + f;
            // a20 is A * 2^20, so 2^36 / a20 is 2^16 / A. The tolerance of 512 is 2^-7 of 2^16.
            uint64_t want = (uint64_t(1) << 36) / a20;
            // Each table pair is a line over its sixteenth: k0 at the segment start minus the
            // slope k1 times the offset f, scaled down by 2^20.
            int64_t got = softfloat_approxRecip_1k0s[i] - ((uint64_t(softfloat_approxRecip_1k1s[i]) * f) >> 20);
            EXPECT_LE(std::abs(got - int64_t(want)), 512) << i << " " << f;

            // Entries 8 to 15 serve odd exponents; for entries 0 to 7, A is doubled.
            unsigned odd = i >> 3;
            // A = (1 + (i & 7)/8 + f/2^19) * (odd ? 1 : 2), scaled by 2^19.
            uint64_t s19 = ((uint64_t(8 + (i & 7)) << 16) + f) << (odd ? 0 : 1);
            // 2^51 / s19 is 2^32 / A, so its integer root is 2^16 / sqrt(A).
            mpz_class num = mpz_class(1) << (32 + 19), q, root;
            mpz_fdiv_q(q.get_mpz_t(), num.get_mpz_t(), mpz_class(static_cast<unsigned long>(s19)).get_mpz_t());
            mpz_sqrt(root.get_mpz_t(), q.get_mpz_t());
            int64_t gotS = softfloat_approxRecipSqrt_1k0s[i]
                           - ((uint64_t(softfloat_approxRecipSqrt_1k1s[i]) * f) >> 19);
            EXPECT_LE(std::abs(gotS - int64_t(root.get_ui())), 512) << i << " " << f;
        }
    }
}

// The call is held in a std::function so that it runs only after the test sets the mode; want is
// the raw result widened to 64 bits.
struct PackCase {
    const char *what;
    int mode;
    std::function<uint64_t()> call;
    uint64_t want;
    uint8_t flags;
};

// Exponent one below the biased exponent; hidden bit at 14, 30 or 62.
const PackCase kPackCases[] = {
    {"F32 1.0", 0, [] { return uint64_t(softfloat_roundPackToF32(0, 0x7E, 0x40000000).v); }, 0x3F800000, 0},
    {"F32 1.0 + half ulp, nearest even", 0, [] { return uint64_t(softfloat_roundPackToF32(0, 0x7E, 0x40000040).v); }, 0x3F800000, NX},
    {"F32 1.0 + half ulp, maxMag", 4, [] { return uint64_t(softfloat_roundPackToF32(0, 0x7E, 0x40000040).v); }, 0x3F800001, NX},
    {"F32 -1.0 + sticky, down", 2, [] { return uint64_t(softfloat_roundPackToF32(1, 0x7E, 0x40000001).v); }, 0xBF800001, NX},
    {"F32 overflow at the threshold", 0, [] { return uint64_t(softfloat_roundPackToF32(0, 0xFD, 0x7FFFFFC0).v); }, 0x7F800000, OF | NX},
    {"F32 below the threshold toward zero", 1, [] { return uint64_t(softfloat_roundPackToF32(0, 0xFD, 0x7FFFFFC0).v); }, 0x7F7FFFFF, NX},
    {"F32 subnormal, exact", 0, [] { return uint64_t(softfloat_roundPackToF32(0, -1, 0x40000000).v); }, 0x00400000, 0},
    {"F32 rounds up to the smallest normal", 0, [] { return uint64_t(softfloat_roundPackToF32(0, -1, 0x7FFFFFC0).v); }, 0x00800000, NX},
    {"F16 1.0", 0, [] { return uint64_t(softfloat_roundPackToF16(0, 0xE, 0x4000).v); }, 0x3C00, 0},
    {"F16 odd", harness::kOddValue, [] { return uint64_t(softfloat_roundPackToF16(0, 0xE, 0x4001).v); }, 0x3C01, NX},
    {"F16 overflow", 3, [] { return uint64_t(softfloat_roundPackToF16(0, 0x1D, 0x7FF1).v); }, 0x7C00, OF | NX},
    {"F64 -1.0", 0, [] { return softfloat_roundPackToF64(1, 0x3FE, 0x4000000000000000).v; }, 0xBFF0000000000000, 0},
    {"F64 tiny, rounds to zero", 1, [] { return softfloat_roundPackToF64(0, -100, 0x4000000000000000).v; }, 0, UF | NX},
    {"F64 normalising", 0, [] { return softfloat_normRoundPackToF64(0, 0x43C, 1).v; }, 0x3FF0000000000000, 0},
    {"F32 normalising", 0, [] { return uint64_t(softfloat_normRoundPackToF32(1, 0x9C, 1).v); }, 0xBF800000, 0},
    {"I32 2.5 nearest even", 0, [] { return uint64_t(softfloat_roundToI32(0, 0x2800, 0, true)); }, 2, NX},
    {"I32 2.5 maxMag", 0, [] { return uint64_t(softfloat_roundToI32(0, 0x2800, 4, true)); }, 3, NX},
    {"I32 -2^31", 0, [] { return uint64_t(softfloat_roundToI32(1, uint64_t(1) << 43, 1, true)); }, uint64_t(int64_t(INT32_MIN)), 0},
    {"I32 2^31", 0, [] { return uint64_t(softfloat_roundToI32(0, uint64_t(1) << 43, 1, true)); }, 0x7FFFFFFF, NV},
    {"UI32 -0.5", 0, [] { return uint64_t(softfloat_roundToUI32(1, 0x800, 0, true)); }, 0, NX},
    {"UI32 -0.75", 0, [] { return uint64_t(softfloat_roundToUI32(1, 0xC00, 0, true)); }, 0, NV},
    {"I64 2 + half", 0, [] { return uint64_t(softfloat_roundToI64(0, 2, uint64_t(1) << 63, 0, true)); }, 2, NX},
    {"I64 2 + half maxMag", 0, [] { return uint64_t(softfloat_roundToI64(0, 2, uint64_t(1) << 63, 4, false)); }, 3, 0},
    {"I64 -2^63", 0, [] { return uint64_t(softfloat_roundToI64(1, uint64_t(1) << 63, 0, 0, true)); }, uint64_t(1) << 63, 0},
    {"UI64 carry out", 0, [] { return softfloat_roundToUI64(0, ~uint64_t(0), uint64_t(1) << 63, 0, true); }, ~uint64_t(0), NV},
    {"NaN F32 quiet and signalling", 0, [] { return uint64_t(softfloat_propagateNaNF32UI(0x7FC00001, 0x7F800001)); }, 0x7FC00000, NV},
    {"NaN F64 quiet", 0, [] { return uint64_t(softfloat_propagateNaNF64UI(0xFFF8000000000001, 0)); }, 0x7FF8000000000000, 0},
    {"NaN F16 signalling", 0, [] { return uint64_t(softfloat_propagateNaNF16UI(0x7C01, 0)); }, 0x7E00, NV},
    {"NaN F128 signalling", 0, [] { return softfloat_propagateNaNF128UI(0x7FFF000000000000, 1, 0, 0).v64; }, 0x7FFF800000000000, NV},
};

TEST(Primitives, RoundPackConventions)
{
    for (const PackCase &c : kPackCases) {
        // begin must come before the call so that the case's mode is in force; flags are read
        // right after it.
        harness::Sut::begin(c.mode);
        uint64_t got = c.call();
        EXPECT_EQ(got, c.want) << c.what << ": got " << harness::hex(got);
        EXPECT_EQ(harness::Sut::flags(), c.flags) << c.what;
    }
    // A subnormal significand is shifted up until its hidden bit is set, and the exponent becomes
    // 1 minus the shift: 1 shifts 10 (F16, exponent -9) or 23 (F32, exponent -22), and bit 51
    // shifts 1 (F64, exponent 0).
    struct exp8_sig16 h = softfloat_normSubnormalF16Sig(1);
    EXPECT_EQ(h.exp, -9);
    EXPECT_EQ(h.sig, 0x400u);
    struct exp16_sig32 s = softfloat_normSubnormalF32Sig(1);
    EXPECT_EQ(s.exp, -22);
    EXPECT_EQ(s.sig, 0x800000u);
    struct exp16_sig64 d = softfloat_normSubnormalF64Sig(0x8000000000000);
    EXPECT_EQ(d.exp, 0);
    EXPECT_EQ(d.sig, uint64_t(1) << 52);
}

}  // namespace
