// binary128 operations of the ISA-simulator variant, checked against an MPFR
// oracle with the rounding model of round_model.h in every mode (round-to-odd
// included) and, in the four directed IEEE modes, against the host's
// __float128 arithmetic and glibc's binary128 functions with their flags.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <type_traits>

extern "C" {
#include "softfloat.h"
#include "f128_internals.h"
}

#include "round_model.h"
#include "test_scale.h"

namespace {

using test_scale::cases;

// The check is done at compile time: binary128 is only built in the variant whose round-to-odd
// value is 5.
static_assert(softfloat_round_odd == 5, "binary128 lives in the ISA-simulator variant");

// Precision of the oracle's result. An exact result wider than this is cut by MPFR toward zero,
// and the ternary value then records that bits were lost.
constexpr int kPrec = 400;  // working precision of the oracle
// The values 0 to 4 follow the softfloat order (nearest even, toward zero, down, up, max
// magnitude), then round to odd.
constexpr int kModes[] = {rm::RNE, rm::RTZ, rm::RDN, rm::RUP, rm::RMM, rm::ODD};

// v[0] holds the low 64 bits and v[1] the sign, the 15-bit exponent and the top 48 fraction bits.
float128_t F(uint64_t hi, uint64_t lo)
{
    float128_t z;
    z.v[0] = lo;
    z.v[1] = hi;
    return z;
}

bool isNaN(float128_t a)
{
    // A NaN has an exponent of all ones and any of the 112 fraction bits set; with the fraction
    // all zero it is an infinity instead.
    return ((a.v[1] >> 48) & 0x7FFF) == 0x7FFF && ((a.v[1] & 0xFFFFFFFFFFFFull) | a.v[0]);
}
// Bit 47 of the high word is the top fraction bit, the quiet bit; it is clear for a signalling
// NaN.
bool isSNaN(float128_t a) { return isNaN(a) && !((a.v[1] >> 47) & 1); }
bool isInf(float128_t a)
{
    return ((a.v[1] >> 48) & 0x7FFF) == 0x7FFF && !((a.v[1] & 0xFFFFFFFFFFFFull) | a.v[0]);
}
// Shifting out the sign leaves only exponent and fraction, so +0 and -0 both count as zero.
bool isZero(float128_t a) { return !((a.v[1] << 1) | a.v[0]); }
bool signOf(float128_t a) { return a.v[1] >> 63; }

// Exact conversion of a non-NaN encoding to MPFR.
void toMpfr(float128_t a, mpfr_t x)
{
    // The value is m * 2^(exp - 16495), where 16495 = 16383 + 112 (the bias plus the fraction
    // width). For one, exp = 0x3FFF and m = 2^112, which gives 2^112 * 2^-112 = 1.
    long exp = (a.v[1] >> 48) & 0x7FFF;
    bool sign = signOf(a);
    if (exp == 0x7FFF) {
        mpfr_set_inf(x, sign ? -1 : 1);
        return;
    }
    mpz_class m = (unsigned long) (a.v[1] & 0xFFFFFFFFFFFFul);
    m <<= 64;
    m += (unsigned long) a.v[0];
    // A normal number gets its hidden bit 112. A subnormal uses exponent 1 with no hidden bit,
    // which continues the normal scale downward.
    if (exp) mpz_setbit(m.get_mpz_t(), 112);
    else exp = 1;
    if (sign) m = -m;
    mpfr_set_z_2exp(x, m.get_mpz_t(), exp - 16495, MPFR_RNDN);
    // Setting from a zero integer gives +0, so the sign of -0 is restored here.
    if (m == 0 && sign) mpfr_neg(x, x, MPFR_RNDN);
}

// An encoding together with the flags that go with it; both the library run and the oracle return
// one, so they can be compared whole.
struct Result {
    float128_t v;
    unsigned flags;
};

// Prints the high word first, underscore, then the low word, matching the order used by the table
// cases.
std::string hex(float128_t a)
{
    char buf[48];
    snprintf(buf, sizeof buf, "%016llx_%016llx", (unsigned long long) a.v[1],
             (unsigned long long) a.v[0]);
    return buf;
}

// Sign clear, exponent all ones, only the quiet bit set in the fraction; every NaN result in this
// file must equal it.
constexpr float128_t kDefaultNaN = {{0, 0x7FFF800000000000ull}};

// Expected result of an arithmetic operation from MPFR: NaN rules of RISC-V
// first, then the exact (or sticky) value rounded by the model.
enum class Op { Add, Sub, Mul, Div, Sqrt, MulAdd };

Result oracle(Op op, float128_t a, float128_t b, float128_t c, int mode)
{
    // Only the first nOps operands are examined, so unused slots of sqrt and the binary operations
    // cannot add NaN flags.
    int nOps = op == Op::Sqrt ? 1 : (op == Op::MulAdd ? 3 : 2);
    float128_t in[3] = {a, b, c};
    bool anyNaN = false, anySNaN = false;
    for (int i = 0; i < nOps; ++i) {
        anyNaN |= isNaN(in[i]);
        anySNaN |= isSNaN(in[i]);
    }
    unsigned nv = anySNaN ? rm::NV : 0;
    // An infinity times a zero in a fused multiply-add is invalid and gives the default NaN even
    // when the addend is a quiet NaN, so this check comes before the general NaN rule.
    if (op == Op::MulAdd && !isNaN(a) && !isNaN(b) &&
        ((isInf(a) && isZero(b)) || (isZero(a) && isInf(b)))) {
        return {kDefaultNaN, rm::NV};  // also with a quiet NaN addend
    }
    // Any other NaN operand gives the default NaN, raising NV only when some operand is
    // signalling.
    if (anyNaN) return {kDefaultNaN, nv};

    mpfr_t x[3], r;
    // 128 bits hold a 113-bit significand exactly, so the operands enter MPFR without rounding.
    for (auto& v : x) mpfr_init2(v, 128);
    mpfr_init2(r, kPrec);
    for (int i = 0; i < nOps; ++i) toMpfr(in[i], x[i]);
    auto compute = [&](mpfr_rnd_t rnd) {
        // MPFR's flags are cleared before each call, so the divide-by-zero test below sees only
        // this operation.
        mpfr_clear_flags();
        switch (op) {
        case Op::Add: return mpfr_add(r, x[0], x[1], rnd);
        case Op::Sub: return mpfr_sub(r, x[0], x[1], rnd);
        case Op::Mul: return mpfr_mul(r, x[0], x[1], rnd);
        case Op::Div: return mpfr_div(r, x[0], x[1], rnd);
        case Op::Sqrt: return mpfr_sqrt(r, x[0], rnd);
        case Op::MulAdd: return mpfr_fma(r, x[0], x[1], x[2], rnd);
        }
        return 0;
    };
    // Computed toward zero; t then tells the rounding model whether the true value lies above the
    // truncated one, which is all it needs to round in any mode, round to odd included.
    int t = compute(MPFR_RNDZ);
    Result res;
    if (mpfr_nan_p(r)) {
        res = {kDefaultNaN, rm::NV};
    } else if (mpfr_inf_p(r)) {
        // With MPFR's wide exponent range, an infinity here comes from infinite operands or from a
        // division by zero, and only the latter raises DZ.
        res = {F(mpfr_signbit(r) ? 0xFFFF000000000000ull : 0x7FFF000000000000ull, 0),
               mpfr_divby0_p() ? rm::DZ : 0u};
    } else if (mpfr_zero_p(r)) {
        // An exact zero sum gets its sign from MPFR's rounding argument. Under toward zero it is
        // +0, which all modes but round-down keep; round-down recomputes to get -0.
        if (mode == rm::RDN) compute(MPFR_RNDD);  // exact zero sums are -0 only here
        res = {F(mpfr_signbit(r) ? 0x8000000000000000ull : 0, 0), 0};
    } else {
        // The model handles overflow, subnormals and tininess for binary128 and reports the flags
        // the library should raise.
        rm::Encoded e = rm::roundMpfr(r, t, rm::kF128, mode);
        rm::pack128(e, &res.v.v[1], &res.v.v[0]);
        res.flags = e.flags;
    }
    for (auto& v : x) mpfr_clear(v);
    mpfr_clear(r);
    return res;
}

Result run(Op op, float128_t a, float128_t b, float128_t c, int mode)
{
    // The binary128 routines read the global mode, and flags are cleared so that only this call's
    // flags are captured.
    softfloat_roundingMode = (uint8_t) mode;
    softfloat_exceptionFlags = 0;
    float128_t z{};
    switch (op) {
    case Op::Add: z = f128_add(a, b); break;
    case Op::Sub: z = f128_sub(a, b); break;
    case Op::Mul: z = f128_mul(a, b); break;
    case Op::Div: z = f128_div(a, b); break;
    case Op::Sqrt: z = f128_sqrt(a); break;
    case Op::MulAdd: z = f128_mulAdd(a, b, c); break;
    }
    Result res{z, softfloat_exceptionFlags};
    // Restored to nearest even with no flags, so no state leaks into later tests or into the
    // host-comparison loops.
    softfloat_roundingMode = 0;
    softfloat_exceptionFlags = 0;
    return res;
}

// Operand generator weighted toward the edges: zeros, subnormals, the
// extremes of the exponent range, infinities, NaNs, significands of all
// ones or a single bit, and exponents close to the other operand's.
class Gen {
public:
    // A fixed seed makes every run produce the same operands, so a failure can be reproduced.
    explicit Gen(uint64_t seed) : rng_(seed) {}

    uint64_t bits() { return rng_(); }
    unsigned below(unsigned n) { return (unsigned) (rng_() % n); }

    float128_t value(long nearExp = -1)
    {
        long exp;
        // Exponent buckets out of 12: zero or subnormal, smallest normal, the top three finite
        // exponents, infinity or NaN, near 1, near nearExp (or within 100 of 1 when none is
        // given), or anywhere in the finite range.
        switch (below(12)) {
        case 0: exp = 0; break;
        case 1: exp = 1; break;
        case 2: exp = 0x7FFE - below(3); break;
        case 3: exp = 0x7FFF; break;
        case 4:
        case 5: exp = 0x3FFF + (long) below(20) - 10; break;
        case 6:
        case 7:
        case 8:
            // Within 65 either way of the other operand's exponent, which gives cancellation and
            // alignment shifts on both sides of a 64-bit word boundary.
            exp = nearExp >= 0 ? nearExp + (long) below(130) - 65 : 0x3FFF + (long) below(200) - 100;
            break;
        default: exp = 1 + below(0x7FFE); break;
        }
        // The clamp keeps the jittered exponent inside the 15-bit field, folding overshoots to
        // zero or subnormal and to infinity or NaN.
        if (exp < 0) exp = 0;
        if (exp > 0x7FFF) exp = 0x7FFF;
        uint64_t hi, lo;
        // Fraction patterns out of 8: zero (an exact power of two, an infinity or a zero), all
        // ones, one set bit, a run of ones from the top with optionally low ones, or random.
        switch (below(8)) {
        case 0: hi = 0; lo = 0; break;
        case 1: hi = ~0ull; lo = ~0ull; break;
        case 2: {
            // Any of the 112 fraction bits; bits 64 and up land in the high word.
            unsigned bit = below(112);
            hi = bit >= 64 ? 1ull << (bit - 64) : 0;
            lo = bit < 64 ? 1ull << bit : 0;
            break;
        }
        case 3: hi = ~0ull << below(48); lo = below(2) ? 0 : ~0ull >> below(64); break;
        default: hi = bits(); lo = bits(); break;
        }
        // Only the low 48 bits of hi are fraction, so the pattern is masked before the exponent
        // and a random sign are inserted.
        hi = (hi & 0xFFFFFFFFFFFFull) | ((uint64_t) exp << 48) | (below(2) ? 1ull << 63 : 0);
        return F(hi, lo);
    }

    long expOf(float128_t a) { return (a.v[1] >> 48) & 0x7FFF; }

private:
    std::mt19937_64 rng_;
};

void expectSame(const Result& got, const Result& want, const char* what, float128_t a,
                float128_t b, float128_t c, int mode)
{
    // An ASSERT inside a helper ends only the helper, so every caller checks HasFatalFailure
    // afterwards and stops at the first mismatch.
    ASSERT_TRUE(got.v.v[0] == want.v.v[0] && got.v.v[1] == want.v.v[1] && got.flags == want.flags)
        << what << " mode " << mode << " a=" << hex(a) << " b=" << hex(b) << " c=" << hex(c)
        << "\n  got  " << hex(got.v) << " flags " << got.flags << "\n  want " << hex(want.v)
        << " flags " << want.flags;
}

const char* opName(Op op)
{
    // Indexed by the enumerator's value, so this list must keep the order of Op.
    static const char* names[] = {"add", "sub", "mul", "div", "sqrt", "mulAdd"};
    return names[(int) op];
}

// Second operand for a: of nearby exponent (cancellation), or one that
// puts the exact result near the overflow or the underflow threshold.
float128_t partner(Gen& g, Op op, float128_t a)
{
    // Biased exponent of a. In the partners below, a product's exponent is about ea + eb - 0x3FFF
    // and a quotient's about ea - eb + 0x3FFF.
    long ea = g.expOf(a);
    switch (g.below(4)) {
    case 0:
        // eb = 0x3FFF + 0x7FFE - ea puts the product's exponent at 0x7FFE, the largest finite one,
        // so it lands near overflow.
        if (op == Op::Mul) return g.value(0x3FFF + 0x7FFE - ea);
        // eb = ea - 0x3FFF gives a quotient exponent of 0x7FFE. It is clamped at 0 when a is below
        // 2, where that target cannot be reached.
        if (op == Op::Div) return g.value(ea - 0x3FFF > 0 ? ea - 0x3FFF : 0);
        return g.value(ea);
    case 1:
        // eb = 0x3FFF - ea gives a product exponent of 0, the underflow threshold; for division,
        // eb = ea + 0x3FFF does the same, clamped to 0x7FFE.
        if (op == Op::Mul) return g.value(0x3FFF - ea > 0 ? 0x3FFF - ea : 0);
        if (op == Op::Div) return g.value(ea + 0x3FFF < 0x7FFF ? ea + 0x3FFF : 0x7FFE);
        return g.value(ea);
    case 2: return g.value(ea);
    default: return g.value();
    }
}

TEST(F128Arith, AgreesWithExactOracleInEveryMode)
{
    // A separate seed for each test keeps each test's operands the same whatever the other tests
    // draw.
    Gen g(0x5eed128);
    for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Sqrt, Op::MulAdd}) {
        // The case count scales through test_scale::cases, so a run can be made shorter or longer
        // without editing the test.
        for (int i = 0; i < cases(25000); ++i) {
            float128_t a = g.value();
            float128_t b = partner(g, op, a);
            float128_t c = g.value();
            if (op == Op::MulAdd && g.below(2)) {
                // Addend close to the product, so that the sum cancels or
                // lands near a threshold.
                long pe = g.expOf(a) + g.expOf(b) - 0x3FFF;
                // pe is the product's approximate exponent, clamped to the finite range, so the
                // addend can cancel the product or push the sum to a threshold.
                c = g.value(pe < 0 ? 0 : pe > 0x7FFE ? 0x7FFE : pe);
            }
            // Each operand triple is checked in all six modes before the next is drawn, so a
            // failure names the first mode that differs.
            for (int mode : kModes) {
                expectSame(run(op, a, b, c, mode), oracle(op, a, b, c, mode), opName(op), a, b,
                           c, mode);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Any mode value outside the six rounds toward zero; 6 is the interpreter
// variant's round-to-odd value, which means nothing here.
TEST(F128Arith, UnknownModesRoundTowardZero)
{
    Gen g(0x6);
    for (Op op : {Op::Add, Op::Mul, Op::Div, Op::Sqrt, Op::MulAdd}) {
        for (int i = 0; i < cases(3000); ++i) {
            float128_t a = g.value(), b = partner(g, op, a), c = g.value();
            // Both 7 and 200 fall outside the known modes, and 6 is not round to odd here, so all
            // three must behave exactly like toward zero.
            for (int mode : {6, 7, 200}) {
                expectSame(run(op, a, b, c, mode), oracle(op, a, b, c, rm::RTZ), opName(op), a, b,
                           c, mode);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// The host's binary128 arithmetic honours the four directed modes and
// raises the IEEE flags; it is a second, independent opinion.
unsigned hostFlags()
{
    // Maps the host's floating-point exception bits onto the library's flag bits, so both sides
    // can be compared as one number.
    int e = fetestexcept(FE_ALL_EXCEPT);
    return ((e & FE_INEXACT) ? rm::NX : 0) | ((e & FE_UNDERFLOW) ? rm::UF : 0) |
           ((e & FE_OVERFLOW) ? rm::OF : 0) | ((e & FE_DIVBYZERO) ? rm::DZ : 0) |
           ((e & FE_INVALID) ? rm::NV : 0);
}

__float128 toHost(float128_t a)
{
    __float128 h;
    // The bytes are copied in memory order, v[0] first, so the low word lands in the first eight
    // bytes of the __float128; only the sizes are checked.
    std::memcpy(&h, &a, sizeof h);
    return h;
}

float128_t fromHost(__float128 h)
{
    float128_t a;
    std::memcpy(&a, &h, sizeof a);
    return a;
}

TEST(F128Arith, AgreesWithHostQuadInDirectedModes)
{
    // The byte copies in toHost and fromHost need the two types to be the same size.
    static_assert(sizeof(__float128) == sizeof(float128_t));
    // Indexed by softfloat modes 0 to 3, which map in order onto the host's nearest, toward zero,
    // down and up.
    const int hostMode[] = {FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD};
    Gen g(0xface);
    for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Sqrt, Op::MulAdd}) {
        for (int i = 0; i < cases(20000); ++i) {
            float128_t a = g.value(), b = partner(g, op, a), c = g.value();
            // Host NaN results keep payloads in ways the RISC-V rules do not, so NaN operands are
            // checked only against the oracle.
            if (isNaN(a) || isNaN(b) || isNaN(c)) continue;  // RISC-V NaN rules: oracle test
            // Skipped for the same reason: the invalid multiply with a NaN addend follows the
            // RISC-V rule, which the oracle test covers.
            if (op == Op::MulAdd && ((isInf(a) && isZero(b)) || (isZero(a) && isInf(b)))) continue;
            for (int mode = 0; mode < 4; ++mode) {
                // volatile operands force each operation to run at run time, under the rounding
                // mode set below and raising host flags, rather than being evaluated in advance.
                volatile __float128 x = toHost(a), y = toHost(b), w = toHost(c);
                __float128 hz = 0;
                // The order is required: set the mode, clear the flags, compute, read the flags,
                // and only then restore nearest, or the flags and the rounding would belong to the
                // wrong step.
                fesetround(hostMode[mode]);
                feclearexcept(FE_ALL_EXCEPT);
                switch (op) {
                case Op::Add: hz = x + y; break;
                case Op::Sub: hz = x - y; break;
                case Op::Mul: hz = x * y; break;
                case Op::Div: hz = x / y; break;
                case Op::Sqrt: hz = sqrtf128(x); break;
                case Op::MulAdd: hz = fmaf128(x, y, w); break;
                }
                unsigned hf = hostFlags();
                fesetround(FE_TONEAREST);
                Result want{fromHost(hz), hf};
                // Any NaN the host produces, such as one from inf - inf, is replaced by the
                // default NaN that the RISC-V rules require.
                if (isNaN(want.v)) want.v = kDefaultNaN;
                expectSame(run(op, a, b, c, mode), want, opName(op), a, b, c, mode);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Expected conversions to a narrower format through the rounding model.
template <class T>
uint64_t narrowOracle(float128_t a, rm::Format f, uint64_t defaultNaN, int mode, unsigned* flags)
{
    *flags = 0;
    // Bit position of the sign. For binary64 it is 52 + 11 = 63, for binary32 23 + 8 = 31, for
    // binary16 10 + 5 = 15.
    unsigned topShift = f.precision - 1 + f.expBits;
    if (isNaN(a)) {
        if (isSNaN(a)) *flags = rm::NV;
        return defaultNaN;
    }
    uint64_t sign = (uint64_t) signOf(a) << topShift;
    // An infinity keeps its sign and gets an all-ones exponent field with a zero fraction.
    if (isInf(a)) return sign | ((uint64_t) f.maxExpField() << (f.precision - 1));
    if (isZero(a)) return sign;
    mpfr_t x;
    mpfr_init2(x, 128);
    toMpfr(a, x);
    // The ternary is 0 because x holds a exactly; only the target format's rounding is left to
    // model.
    rm::Encoded e = rm::roundMpfr(x, 0, f, mode);
    mpfr_clear(x);
    *flags = e.flags;
    return rm::pack64(e, f);
}

TEST(F128Convert, NarrowingAgreesWithOracle)
{
    Gen g(0xc0fe);
    for (int i = 0; i < cases(20000); ++i) {
        float128_t a = g.value();
        // Bias toward the ranges of the narrow formats.
        if (g.below(2)) {
            // An exponent within 1100 of the bias reaches past both ends of binary64's range,
            // including its subnormals, as well as the narrower formats. The mask keeps the sign
            // and fraction.
            long e = 0x3FFF + (long) g.below(2200) - 1100;
            a.v[1] = (a.v[1] & 0x8000FFFFFFFFFFFFull) | ((uint64_t) e << 48);
        }
        for (int mode : kModes) {
            unsigned wantFlags;
            // The conversions read the global mode, and the flags are cleared before each of the
            // three so that each check sees only its own call.
            softfloat_roundingMode = (uint8_t) mode;
            softfloat_exceptionFlags = 0;
            uint64_t got = f128_to_f64(a).v;
            uint64_t want = narrowOracle<float64_t>(a, rm::kF64, 0x7FF8000000000000ull, mode, &wantFlags);
            ASSERT_EQ(got, want) << "f64 " << hex(a) << " mode " << mode;
            ASSERT_EQ(softfloat_exceptionFlags, wantFlags) << "f64 " << hex(a) << " mode " << mode;
            softfloat_exceptionFlags = 0;
            got = f128_to_f32(a).v;
            want = narrowOracle<float32_t>(a, rm::kF32, 0x7FC00000, mode, &wantFlags);
            ASSERT_EQ(got, want) << "f32 " << hex(a) << " mode " << mode;
            ASSERT_EQ(softfloat_exceptionFlags, wantFlags) << "f32 " << hex(a) << " mode " << mode;
            softfloat_exceptionFlags = 0;
            got = f128_to_f16(a).v;
            want = narrowOracle<float16_t>(a, rm::kF16, 0x7E00, mode, &wantFlags);
            ASSERT_EQ(got, want) << "f16 " << hex(a) << " mode " << mode;
            ASSERT_EQ(softfloat_exceptionFlags, wantFlags) << "f16 " << hex(a) << " mode " << mode;
        }
    }
    softfloat_roundingMode = 0;
    softfloat_exceptionFlags = 0;
}

TEST(F128Convert, WideningAndIntegersAreExact)
{
    std::mt19937_64 rng(7);
    // A fixed count, not scaled by cases, because every iteration is cheap.
    for (int i = 0; i < 200000; ++i) {
        uint64_t r = rng();
        softfloat_exceptionFlags = 0;
        // binary64 and binary32 through the host's exact widening; NaNs
        // become the default NaN, invalid only when signalling.
        double d;
        std::memcpy(&d, &r, 8);
        // The same 64 random bits are used as a binary64 encoding; the host's widening of a
        // non-NaN double to __float128 is exact.
        float64_t a64{r};
        float128_t z = f64_to_f128(a64);
        if (std::isnan(d)) {
            EXPECT_EQ(hex(z), hex(kDefaultNaN));
            // Bit 51 is binary64's quiet bit: a NaN with it clear is signalling and must raise NV.
            EXPECT_EQ(softfloat_exceptionFlags, ((r >> 51) & 1) ? 0u : (unsigned) rm::NV);
        } else {
            ASSERT_EQ(hex(z), hex(fromHost((__float128) d)));
            ASSERT_EQ(softfloat_exceptionFlags, 0u);
        }
        softfloat_exceptionFlags = 0;
        uint32_t r32 = (uint32_t) r;
        float f;
        std::memcpy(&f, &r32, 4);
        // The low 32 bits as a binary32; for NaNs only the default-NaN result is checked.
        z = f32_to_f128(float32_t{r32});
        if (std::isnan(f)) {
            EXPECT_EQ(hex(z), hex(kDefaultNaN));
        } else {
            ASSERT_EQ(hex(z), hex(fromHost((__float128) f)));
            ASSERT_EQ(softfloat_exceptionFlags, 0u);
        }
        softfloat_exceptionFlags = 0;
        // An arithmetic shift by the top six bits of r (0 to 63) spreads the magnitudes from full
        // width down to 0 or -1 and keeps the sign; the 32-bit casts then reuse the value.
        int64_t s = (int64_t) r >> (r >> 58);
        ASSERT_EQ(hex(i64_to_f128(s)), hex(fromHost((__float128) s)));
        ASSERT_EQ(hex(ui64_to_f128((uint64_t) s)), hex(fromHost((__float128) (uint64_t) s)));
        ASSERT_EQ(hex(i32_to_f128((int32_t) s)), hex(fromHost((__float128) (int32_t) s)));
        ASSERT_EQ(hex(ui32_to_f128((uint32_t) s)), hex(fromHost((__float128) (uint32_t) s)));
        // Every integer these conversions take fits in binary128's 113-bit significand, so none of
        // them may raise a flag.
        ASSERT_EQ(softfloat_exceptionFlags, 0u);
    }
    // Every binary16 encoding.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        softfloat_exceptionFlags = 0;
        _Float16 x;
        uint16_t hb = (uint16_t) h;
        std::memcpy(&x, &hb, 2);
        float128_t z = f16_to_f128(float16_t{hb});
        // x != x holds only for a NaN.
        if (x != x) {
            EXPECT_EQ(hex(z), hex(kDefaultNaN));
            // Bit 9 is binary16's quiet bit.
            EXPECT_EQ(softfloat_exceptionFlags, ((h >> 9) & 1) ? 0u : (unsigned) rm::NV);
        } else {
            ASSERT_EQ(hex(z), hex(fromHost((__float128) x))) << h;
        }
    }
    softfloat_exceptionFlags = 0;
}

// Integer rounding of the oracle: mode 4 is ties away, round-to-odd rounds
// toward zero in this variant, like any unknown mode.
void mpfrRoundInt(mpfr_t r, const mpfr_t x, int mode)
{
    // Mode 4 rounds ties away from zero, which is mpfr_round; round to odd, toward zero and any
    // unknown value all truncate.
    switch (mode) {
    case rm::RNE: mpfr_rint(r, x, MPFR_RNDN); break;
    case rm::RDN: mpfr_rint(r, x, MPFR_RNDD); break;
    case rm::RUP: mpfr_rint(r, x, MPFR_RNDU); break;
    case rm::RMM: mpfr_round(r, x); break;
    default: mpfr_trunc(r, x); break;
    }
}

template <class Int>
void checkToInt(float128_t a, int mode, bool exact, Int got, unsigned gotFlags, const char* what)
{
    // Saturation bounds of the target integer type, held as big integers so that out-of-range
    // values compare correctly.
    const mpz_class lo = std::numeric_limits<Int>::min(), hi = std::numeric_limits<Int>::max();
    mpz_class want;
    unsigned wantFlags = 0;
    if (isNaN(a)) {
        // A NaN of either sign gives the largest value, as for -NaN to i32 giving 0x7FFFFFFF.
        want = hi;
        wantFlags = rm::NV;
    } else if (isInf(a)) {
        want = signOf(a) ? lo : hi;
        wantFlags = rm::NV;
    } else {
        mpfr_t x, r;
        mpfr_init2(x, 128);
        mpfr_init2(r, 128);
        toMpfr(a, x);
        mpfrRoundInt(r, x, mode);
        mpz_class n;
        mpfr_get_z(n.get_mpz_t(), r, MPFR_RNDN);
        // The range is checked after rounding. For ui32, -0.75 rounded down is -1, which is below
        // 0, so the result is 0 with NV; rounded toward zero it is 0, which is in range.
        if (n < lo || n > hi) {
            want = n < lo ? lo : hi;
            wantFlags = rm::NV;
        } else {
            want = n;
            // NX only when the exact flag is asked for and rounding changed the value; a saturated
            // result carries NV alone.
            if (exact && mpfr_cmp(r, x) != 0) wantFlags = rm::NX;
        }
        mpfr_clear(x);
        mpfr_clear(r);
    }
    // Goes through a decimal string so that the full 64-bit range reaches the big integer for both
    // signed and unsigned types.
    mpz_class g = std::is_signed_v<Int> ? mpz_class(std::to_string((long long) got))
                                        : mpz_class(std::to_string((unsigned long long) got));
    ASSERT_TRUE(g == want && gotFlags == wantFlags)
        << what << " " << hex(a) << " mode " << mode << " exact " << exact << ": got " << g
        << " flags " << gotFlags << ", want " << want << " flags " << wantFlags;
}

TEST(F128Convert, ToIntegersInEveryMode)
{
    Gen g(0x1e7);
    for (int i = 0; i < cases(20000); ++i) {
        float128_t a = g.value();
        // For three operands out of four, the exponent is set to 2^-3 up to 2^66, which covers
        // fractions, the edges of the 32-bit and 64-bit ranges and just past them.
        if (g.below(4)) {
            long e = 0x3FFF - 3 + (long) g.below(70);
            a.v[1] = (a.v[1] & 0x8000FFFFFFFFFFFFull) | ((uint64_t) e << 48);
        }
        for (int mode : kModes) {
            for (bool exact : {false, true}) {
                softfloat_exceptionFlags = 0;
                // The casts bring the returned values to the exact width being checked, so
                // saturation is compared at that width.
                int32_t i32 = (int32_t) f128_to_i32(a, (uint8_t) mode, exact);
                checkToInt<int32_t>(a, mode, exact, i32, softfloat_exceptionFlags, "i32");
                softfloat_exceptionFlags = 0;
                uint32_t u32 = (uint32_t) f128_to_ui32(a, (uint8_t) mode, exact);
                checkToInt<uint32_t>(a, mode, exact, u32, softfloat_exceptionFlags, "ui32");
                softfloat_exceptionFlags = 0;
                int64_t i64 = f128_to_i64(a, (uint8_t) mode, exact);
                checkToInt<int64_t>(a, mode, exact, i64, softfloat_exceptionFlags, "i64");
                softfloat_exceptionFlags = 0;
                uint64_t u64 = f128_to_ui64(a, (uint8_t) mode, exact);
                checkToInt<uint64_t>(a, mode, exact, u64, softfloat_exceptionFlags, "ui64");
                if (HasFatalFailure()) return;
            }
        }
    }
    softfloat_exceptionFlags = 0;
}

TEST(F128RoundToInt, AgreesWithOracle)
{
    Gen g(0x7047);
    for (int i = 0; i < cases(20000); ++i) {
        float128_t a = g.value();
        if (g.below(2)) {
            // The exponent goes up to 2^116, past 2^112, above which every value is already an
            // integer and must come back unchanged.
            long e = 0x3FFF - 3 + (long) g.below(120);
            a.v[1] = (a.v[1] & 0x8000FFFFFFFFFFFFull) | ((uint64_t) e << 48);
        }
        for (int mode : kModes) {
            for (bool exact : {false, true}) {
                softfloat_exceptionFlags = 0;
                float128_t z = f128_roundToInt(a, (uint8_t) mode, exact);
                // The default expectation is the input unchanged with no flags, which is the
                // answer for infinities.
                Result want{a, 0};
                if (isNaN(a)) {
                    want = {kDefaultNaN, isSNaN(a) ? rm::NV : 0u};
                } else if (!isInf(a)) {
                    mpfr_t x, r;
                    mpfr_init2(x, 128);
                    mpfr_init2(r, 128);
                    toMpfr(a, x);
                    mpfrRoundInt(r, x, mode);
                    // A result that rounds to zero keeps the input's sign, for example -0.25
                    // rounded up gives -0.
                    if (mpfr_zero_p(r)) {
                        want.v = F(signOf(a) ? 0x8000000000000000ull : 0, 0);
                    } else {
                        // r is an integer taken from a 113-bit value, so it fits binary128
                        // exactly; the model call only encodes it, and its mode has no effect.
                        rm::Encoded e = rm::roundMpfr(r, 0, rm::kF128, rm::RNE);
                        rm::pack128(e, &want.v.v[1], &want.v.v[0]);
                    }
                    if (exact && mpfr_cmp(r, x) != 0) want.flags = rm::NX;
                    mpfr_clear(x);
                    mpfr_clear(r);
                }
                expectSame({z, softfloat_exceptionFlags}, want, exact ? "roundToInt exact" : "roundToInt",
                           a, a, a, mode);
                if (HasFatalFailure()) return;
            }
        }
    }
    softfloat_exceptionFlags = 0;
}

TEST(F128Compare, OrderAndNaNFlags)
{
    Gen g(0xc3);
    for (int i = 0; i < cases(50000); ++i) {
        // For three pairs out of four both operands are the same, which gives equality; otherwise
        // b has a nearby exponent, which gives close orderings.
        float128_t a = g.value(), b = g.below(4) ? a : g.value(g.expOf(a));
        // Flipping only the sign makes pairs such as +0 and -0, which must compare equal, and x
        // against -x.
        if (g.below(8) == 0) b = F(b.v[1] ^ 0x8000000000000000ull, b.v[0]);  // -x, and -0 vs +0
        bool nan = isNaN(a) || isNaN(b), snan = isSNaN(a) || isSNaN(b);
        int c = 0;
        if (!nan) {
            mpfr_t x, y;
            mpfr_init2(x, 128);
            mpfr_init2(y, 128);
            toMpfr(a, x);
            toMpfr(b, y);
            c = mpfr_cmp(x, y);
            mpfr_clear(x);
            mpfr_clear(y);
        }
        struct {
            bool (*fn)(float128_t, float128_t);
            bool want;
            bool signalling;
            const char* name;
        } rows[] = {
            {f128_eq, !nan && c == 0, false, "eq"},
            {f128_le, !nan && c <= 0, true, "le"},
            {f128_lt, !nan && c < 0, true, "lt"},
            {f128_le_quiet, !nan && c <= 0, false, "le_quiet"},
            {f128_lt_quiet, !nan && c < 0, false, "lt_quiet"},
        };
        for (auto& row : rows) {
            softfloat_exceptionFlags = 0;
            bool got = row.fn(a, b);
            // Any sNaN operand raises NV in every predicate; a quiet NaN raises it only in the
            // signalling le and lt.
            unsigned wantFlags = (snan || (nan && row.signalling)) ? rm::NV : 0;
            ASSERT_TRUE(got == row.want && softfloat_exceptionFlags == wantFlags)
                << row.name << " " << hex(a) << " " << hex(b);
        }
    }
    softfloat_exceptionFlags = 0;
}

// The cases the binary128 routines are known for, by hand.
TEST(F128Edges, Table)
{
    struct Case {
        const char* name;
        int mode;
        std::function<float128_t()> fn;
        uint64_t hi, lo;
        unsigned flags;
    };
    // one has exponent 0x3FFF and a zero fraction; sNaN has a zero quiet bit and its lowest
    // high-word fraction bit set.
    const float128_t one = F(0x3FFF000000000000ull, 0), zero = F(0, 0);
    const float128_t sNaN = F(0x7FFF000000000001ull, 0);
    // Worked by hand: -2^63 has exponent 0x3FFF + 63 = 0x403E, with the sign giving 0xC03E. In
    // mode 5 (round to odd), an overflow gives the largest finite value, and roundToInt given
    // softfloat_round_odd truncates 2.5 to 2.
    const Case cases[] = {
        {"1/+0", 0, [&] { return f128_div(one, zero); }, 0x7FFF000000000000ull, 0, rm::DZ},
        {"0/0", 0, [&] { return f128_div(zero, zero); }, 0x7FFF800000000000ull, 0, rm::NV},
        {"-2^63 exactly", 0, [] { return i64_to_f128(INT64_MIN); }, 0xC03E000000000000ull, 0, 0},
        {"roundToInt 2.5 nearest", 0,
         [] { return f128_roundToInt(F(0x4000400000000000ull, 0), 0, true); }, 0x4000000000000000ull, 0, rm::NX},
        {"roundToInt 2.5 odd value truncates", 0,
         [] { return f128_roundToInt(F(0x4000400000000000ull, 0), softfloat_round_odd, true); },
         0x4000000000000000ull, 0, rm::NX},
        {"sqrt -0", 0, [] { return f128_sqrt(F(0x8000000000000000ull, 0)); }, 0x8000000000000000ull, 0, 0},
        {"sqrt -1", 0, [&] { return f128_sqrt(F(0xBFFF000000000000ull, 0)); }, 0x7FFF800000000000ull, 0, rm::NV},
        {"inf - inf", 0,
         [] { return f128_sub(F(0x7FFF000000000000ull, 0), F(0x7FFF000000000000ull, 0)); },
         0x7FFF800000000000ull, 0, rm::NV},
        {"inf*0 + qNaN", 0,
         [&] { return f128_mulAdd(F(0x7FFF000000000000ull, 0), zero, F(0x7FFF800000000000ull, 0)); },
         0x7FFF800000000000ull, 0, rm::NV},
        {"qNaN*1 + sNaN", 0, [&] { return f128_mulAdd(F(0x7FFF800000000000ull, 0), one, sNaN); },
         0x7FFF800000000000ull, 0, rm::NV},
        {"1 - 1 down", 2, [&] { return f128_sub(one, one); }, 0x8000000000000000ull, 0, 0},
        {"1 - 1 odd", 5, [&] { return f128_sub(one, one); }, 0, 0, 0},
        {"max + max toward zero", 1,
         [] { return f128_add(F(0x7FFEFFFFFFFFFFFFull, ~0ull), F(0x7FFEFFFFFFFFFFFFull, ~0ull)); },
         0x7FFEFFFFFFFFFFFFull, ~0ull, rm::OF | rm::NX},
        {"max + max odd", 5,
         [] { return f128_add(F(0x7FFEFFFFFFFFFFFFull, ~0ull), F(0x7FFEFFFFFFFFFFFFull, ~0ull)); },
         0x7FFEFFFFFFFFFFFFull, ~0ull, rm::OF | rm::NX},
    };
    // Each case sets its own mode and clears the flags, so cases cannot affect each other.
    for (const Case& c : cases) {
        softfloat_roundingMode = (uint8_t) c.mode;
        softfloat_exceptionFlags = 0;
        float128_t z = c.fn();
        EXPECT_EQ(hex(z), hex(F(c.hi, c.lo))) << c.name;
        EXPECT_EQ(softfloat_exceptionFlags, c.flags) << c.name;
    }
    softfloat_roundingMode = 0;
    softfloat_exceptionFlags = 0;

    // A signalling binary128 NaN narrows to binary64's default NaN and raises NV.
    softfloat_exceptionFlags = 0;
    EXPECT_EQ(f128_to_f64(sNaN).v, 0x7FF8000000000000ull);
    EXPECT_EQ(softfloat_exceptionFlags, rm::NV);
    softfloat_roundingMode = softfloat_round_odd;
    softfloat_exceptionFlags = 0;
    // Bit 36 of the high word is significand bit 100, worth 2^(100 - 112) = 2^-12, which binary64
    // holds exactly, so nothing is raised.
    EXPECT_EQ(f128_to_f64(F(0x3FFF000000000000ull | (1ull << (48 - 12)), 0) /* 1 + 2^-12 */).v,
              0x3FF0010000000000ull);
    // Bit 52 of the low word is worth 2^(52 - 112) = 2^-60, below binary64's last fraction bit, so
    // round to odd truncates and then sets that last bit, giving ...0001.
    EXPECT_EQ(f128_to_f64(F(0x3FFF000000000000ull, 1ull << 52) /* 1 + 2^-60 */).v, 0x3FF0000000000001ull);
    // The flags accumulated over both conversions; only the second one was inexact.
    EXPECT_EQ(softfloat_exceptionFlags, rm::NX);
    softfloat_roundingMode = 0;
    softfloat_exceptionFlags = 0;
}

TEST(F128Classify, EveryClass)
{
    // The masks follow the RISC-V FCLASS bits: -inf, negative normal, negative subnormal, -0, +0,
    // positive subnormal, positive normal, +inf, signalling NaN, quiet NaN. Rows include negative
    // NaNs and the all-ones pattern.
    const struct {
        uint64_t hi, lo;
        unsigned mask;
    } rows[] = {
        {0xFFFF000000000000ull, 0, 0x001}, {0xBFFF000000000000ull, 0, 0x002},
        {0x8000000000000000ull, 1, 0x004}, {0x8000000000000000ull, 0, 0x008},
        {0, 0, 0x010},                     {0x0000800000000000ull, 0, 0x020},
        {0x7FFEFFFFFFFFFFFFull, ~0ull, 0x040}, {0x7FFF000000000000ull, 0, 0x080},
        {0xFFFF000000000000ull, 1, 0x100}, {0x7FFF7FFFFFFFFFFFull, 0, 0x100},
        {0x7FFF800000000000ull, 0, 0x200}, {0xFFFFFFFFFFFFFFFFull, ~0ull, 0x200},
    };
    for (const auto& r : rows) {
        softfloat_exceptionFlags = 0;
        EXPECT_EQ(f128_classify(F(r.hi, r.lo)), r.mask) << std::hex << r.hi << "_" << r.lo;
        // Classifying never raises a flag, not even for a signalling NaN.
        EXPECT_EQ(softfloat_exceptionFlags, 0u);
    }
}

// The wide integer helpers against GMP.
mpz_class fromWords(const uint64_t* w, int n)
{
    // w[0] is the least significant word, the order the wide-integer routines use for their
    // arrays.
    mpz_class z = 0;
    for (int i = n - 1; i >= 0; --i) {
        z <<= 64;
        z += (unsigned long) w[i];
    }
    return z;
}

// A right shift that jams: if any bit shifted out was set, bit 0 of the result is set, so the
// result stays inexact-aware when shifted to zero.
mpz_class jamShift(const mpz_class& v, unsigned long dist)
{
    mpz_class q, r;
    mpz_fdiv_q_2exp(q.get_mpz_t(), v.get_mpz_t(), dist);
    mpz_fdiv_r_2exp(r.get_mpz_t(), v.get_mpz_t(), dist);
    if (r != 0) mpz_setbit(q.get_mpz_t(), 0);
    return q;
}

TEST(WideIntegers, AgreeWithGmp)
{
    std::mt19937_64 rng(0x256);
    // Words are biased toward all zeros and all ones, where carries, borrows and sticky bits
    // change the most.
    auto word = [&] {
        switch (rng() % 4) {
        case 0: return uint64_t{0};
        case 1: return ~uint64_t{0};
        default: return (uint64_t) rng();
        }
    };
    mpz_class two256;
    // 2^256, the modulus of the 256-bit add and subtract.
    mpz_setbit(two256.get_mpz_t(), 256);
    for (int i = 0; i < 20000; ++i) {
        uint64_t a[4] = {word(), word(), word(), word()}, b[4] = {word(), word(), word(), word()}, z[4];
        mpz_class A = fromWords(a, 4), B = fromWords(b, 4);
        // The inputs are passed high word first; the product of two 128-bit values fills all four
        // words exactly.
        softfloat_mul128To256M(a[1], a[0], b[1], b[0], z);
        ASSERT_EQ(fromWords(z, 4), fromWords(a, 2) * fromWords(b, 2));
        softfloat_add256M(a, b, z);
        ASSERT_EQ(fromWords(z, 4), mpz_class((A + B) % two256));
        softfloat_sub256M(a, b, z);
        // Adding 2^256 before the remainder keeps the value non-negative, because GMP's % keeps
        // the dividend's sign and A - B can be negative.
        ASSERT_EQ(fromWords(z, 4), mpz_class((A - B + two256) % two256));
        // Shifts up to 299 go beyond 256, where the result is only the sticky bit.
        unsigned dist = (unsigned) (rng() % 300);
        softfloat_shiftRightJam256M(a, dist, z);
        ASSERT_EQ(fromWords(z, 4), jamShift(A, dist)) << dist;
        // 128-bit value with its extra word, as one 192-bit jamming shift.
        struct uint128_extra e = softfloat_shiftRightJam128Extra(a[2], a[1], a[0], dist);
        mpz_class want = jamShift(fromWords(a, 3), dist);
        // Listed lowest word first so that fromWords rebuilds the same 192-bit order for the
        // comparison.
        uint64_t got[3] = {e.extra, e.v.v0, e.v.v64};
        ASSERT_EQ(fromWords(got, 3), want) << dist;
    }
}

}  // namespace
