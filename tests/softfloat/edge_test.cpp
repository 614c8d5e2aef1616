// Edge cases of the library's rules, as one table, worked by hand from the
// RISC-V and IEEE 754 rules; plus the state and variant behaviour.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "harness.h"

namespace {

using namespace oracle;  // flag names

// Harness constants for the variant under test: kOdd is the mode value that rows expect to round
// to odd, kOther is a value that rows expect to truncate, and kInterp selects the expectations of
// the interpreter variant.
constexpr int kOdd = harness::kOddValue;
constexpr int kOther = harness::kOtherOddValue;
constexpr bool kInterp = harness::kOddToInteger;

// Each wrapper puts the raw bit pattern into the struct unchanged, with no numeric conversion, so
// table entries can name exact encodings.
float16_t h(uint16_t v) { return float16_t{v}; }
float32_t s(uint32_t v) { return float32_t{v}; }
float64_t d(uint64_t v) { return float64_t{v}; }

// One table row. The call's raw result is widened to 64 bits, and comparisons yield 0 or 1, so a
// single integer compare covers every result type.
struct Edge {
    const char *what;
    int mode;  // stored in softfloat_roundingMode before the call
    std::function<uint64_t()> call;
    // Bit pattern expected from call, widened the same way as the result.
    uint64_t want;
    // Exact flag set expected after the call; extra or missing flags both fail the row.
    uint8_t flags;
};

// kSNaN32 has the quiet bit clear and a nonzero fraction. kQNaN32 is the default NaN that
// NaN-producing rows expect.
const uint32_t kQNaN32 = 0x7FC00000, kSNaN32 = 0x7F800001, kOne32 = 0x3F800000;
const uint64_t kOne64 = 0x3FF0000000000000;

// Rows are worked by hand. For example, -0.75 to ui32 toward zero rounds to 0, which is in range,
// so only NX is raised; rounding down gives -1, which is out of range, so the result saturates to
// 0 with NV and no NX. 2147483647.5 ties to even at 2^31 under nearest, which overflows i32 to
// 0x7FFFFFFF with NV, while toward zero gives the in-range 2147483647 with NX. Rows whose
// expectation differs between variants pick it through kInterp.
const Edge kEdges[] = {
    // NaNs: the default NaN, invalid only for a signalling operand.
    {"sNaN + 1", 0, [] { return f32_add(s(kSNaN32), s(kOne32)).v; }, kQNaN32, NV},
    {"qNaN + 1", 0, [] { return f32_add(s(0xFFC00001), s(kOne32)).v; }, kQNaN32, 0},
    {"f64 NaN payload dropped", 0, [] { return f64_mul(d(0x7FF800000000ABCD), d(kOne64)).v; }, 0x7FF8000000000000, 0},
    {"f16 sNaN to f32", 0, [] { return f16_to_f32(h(0x7C01)).v; }, kQNaN32, NV},
    {"f32 -inf to f16 keeps sign", 0, [] { return f32_to_f16(s(0xFF800000)).v; }, 0xFC00, 0},
    {"fma: sNaN addend, NaN product", 0, [] { return f32_mulAdd(s(kQNaN32), s(kOne32), s(kSNaN32)).v; }, kQNaN32, NV},
    {"fma: inf * 0 + qNaN", 0, [] { return f32_mulAdd(s(0x7F800000), s(0), s(kQNaN32)).v; }, kQNaN32, NV},
    {"fma: inf * 1 - inf", 0, [] { return f32_mulAdd(s(0x7F800000), s(kOne32), s(0xFF800000)).v; }, kQNaN32, NV},
    // Invalid integer conversions.
    {"-NaN to i32", 0, [] { return uint64_t(f32_to_i32(s(0xFFC00001), 0, true)); }, 0x7FFFFFFF, NV},
    {"-inf to i32", 0, [] { return uint64_t(f32_to_i32(s(0xFF800000), 0, true)); }, uint64_t(int64_t(-0x80000000LL)), NV},
    {"-NaN to ui32", 0, [] { return uint64_t(f32_to_ui32(s(0xFFC00001), 0, true)); }, 0xFFFFFFFF, NV},
    {"-inf to ui32", 0, [] { return uint64_t(f32_to_ui32(s(0xFF800000), 0, true)); }, 0, NV},
    {"-0.75 to ui32 toward zero", 0, [] { return uint64_t(f32_to_ui32(s(0xBF400000), 1, true)); }, 0, NX},
    {"-0.75 to ui32 down", 0, [] { return uint64_t(f32_to_ui32(s(0xBF400000), 2, true)); }, 0, NV},
    {"2147483647.5 to i32 nearest", 0, [] { return uint64_t(f64_to_i32(d(0x41DFFFFFFFE00000), 0, true)); }, 0x7FFFFFFF, NV},
    {"2147483647.5 to i32 toward zero", 0, [] { return uint64_t(f64_to_i32(d(0x41DFFFFFFFE00000), 1, true)); }, 0x7FFFFFFF, NX},
    {"-0.5 to ui64 nearest", 0, [] { return f32_to_ui64(s(0xBF000000), 0, true); }, 0, NX},
    {"-2^63 to i64", 0, [] { return uint64_t(f64_to_i64(d(0xC3E0000000000000), 0, true)); }, uint64_t(1) << 63, 0},
    {"2^63 to i64", 0, [] { return uint64_t(f64_to_i64(d(0x43E0000000000000), 0, true)); }, 0x7FFFFFFFFFFFFFFF, NV},
    {"2^64 to ui64", 0, [] { return f64_to_ui64(d(0x43F0000000000000), 0, true); }, ~uint64_t(0), NV},
    {"f16 65504 to ui64", 0, [] { return f16_to_ui64(h(0x7BFF), 0, true); }, 65504, 0},
    {"f16 -inf to i64", 0, [] { return uint64_t(f16_to_i64(h(0xFC00), 0, true)); }, uint64_t(1) << 63, NV},
    {"2.5 to i32 exact false", 0, [] { return uint64_t(f32_to_i32(s(0x40200000), 0, false)); }, 2, 0},
    // Rounding, round-to-odd and overflow.
    {"f64 1+2^-30 to f32 odd", kOdd, [] { return uint64_t(f64_to_f32(d(0x3FF0000000400000)).v); }, 0x3F800001, NX},
    {"f64 1+2^-30 to f32 toward zero", 1, [] { return uint64_t(f64_to_f32(d(0x3FF0000000400000)).v); }, 0x3F800000, NX},
    {"the other variant's odd value truncates", kOther, [] { return uint64_t(f64_to_f32(d(0x3FF0000000400000)).v); }, 0x3F800000, NX},
    {"mode 7 truncates", 7, [] { return uint64_t(f32_div(s(kOne32), s(0x40400000)).v); }, 0x3EAAAAAA, NX},
    {"overflow odd", kOdd, [] { return uint64_t(f32_mul(s(0x7F7FFFFF), s(0x40000000)).v); }, 0x7F7FFFFF, OF | NX},
    {"max + max toward zero", 1, [] { return uint64_t(f32_add(s(0x7F7FFFFF), s(0x7F7FFFFF)).v); }, 0x7F7FFFFF, OF | NX},
    {"max + max nearest", 0, [] { return uint64_t(f32_add(s(0x7F7FFFFF), s(0x7F7FFFFF)).v); }, 0x7F800000, OF | NX},
    {"-max - max up", 3, [] { return uint64_t(f32_sub(s(0xFF7FFFFF), s(0x7F7FFFFF)).v); }, 0xFF7FFFFF, OF | NX},
    {"f32 65520 to f16 nearest", 0, [] { return uint64_t(f32_to_f16(s(0x477FF000)).v); }, 0x7C00, OF | NX},
    {"f32 65520 to f16 toward zero (no overflow)", 1, [] { return uint64_t(f32_to_f16(s(0x477FF000)).v); }, 0x7BFF, NX},
    {"f32 65536 to f16 toward zero", 1, [] { return uint64_t(f32_to_f16(s(0x47800000)).v); }, 0x7BFF, OF | NX},
    {"i64 2^63-1 to f32", 0, [] { return uint64_t(i64_to_f32(INT64_MAX).v); }, 0x5F000000, NX},
    {"i64 min to f64", 0, [] { return i64_to_f64(INT64_MIN).v; }, 0xC3E0000000000000, 0},
    {"ui32 70000 to f16 up", 3, [] { return uint64_t(ui32_to_f16(70000).v); }, 0x7C00, OF | NX},
    {"i32 -70000 to f16 up", 3, [] { return uint64_t(i32_to_f16(-70000).v); }, 0xFBFF, OF | NX},
    {"i32 0 to f32", 2, [] { return uint64_t(i32_to_f32(0).v); }, 0, 0},
    // Binary16 tiny-operand cases of addition and subtraction.
    {"f16 max + tiny up", 3, [] { return uint64_t(f16_add(h(0x7BFF), h(0x0001)).v); }, 0x7C00, OF | NX},
    {"f16 max + tiny nearest", 0, [] { return uint64_t(f16_add(h(0x7BFF), h(0x0001)).v); }, 0x7BFF, NX},
    {"f16 1 - tiny toward zero", 1, [] { return uint64_t(f16_sub(h(0x3C00), h(0x0001)).v); }, 0x3BFF, NX},
    {"f16 1 + tiny odd", kOdd, [] { return uint64_t(f16_add(h(0x3C00), h(0x0001)).v); }, 0x3C01, NX},
    {"f16 1 - tiny odd", kOdd, [] { return uint64_t(f16_sub(h(0x3C00), h(0x0001)).v); }, 0x3BFF, NX},
    {"f16 subnormals add to a normal", 0, [] { return uint64_t(f16_add(h(0x0200), h(0x0200)).v); }, 0x0400, 0},
    // Underflow is decided after rounding.
    {"f16 tiny before rounding only", 0, [] { return uint64_t(f16_mul(h(0x3BFE), h(0x0401)).v); }, 0x0400, NX},
    {"f16 tiny after rounding", 1, [] { return uint64_t(f16_mul(h(0x3BFE), h(0x0401)).v); }, 0x03FF, UF | NX},
    {"f64 smallest subnormal / 2 odd", kOdd, [] { return f64_div(d(1), d(0x4000000000000000)).v; }, 1, UF | NX},
    // Exact zeros.
    {"1 + -1 nearest", 0, [] { return uint64_t(f32_add(s(kOne32), s(0xBF800000)).v); }, 0, 0},
    {"1 + -1 toward zero", 1, [] { return uint64_t(f32_add(s(kOne32), s(0xBF800000)).v); }, 0, 0},
    {"1 + -1 down", 2, [] { return uint64_t(f32_add(s(kOne32), s(0xBF800000)).v); }, 0x80000000, 0},
    {"1 + -1 up", 3, [] { return uint64_t(f32_add(s(kOne32), s(0xBF800000)).v); }, 0, 0},
    {"1 + -1 maxMag", 4, [] { return uint64_t(f32_add(s(kOne32), s(0xBF800000)).v); }, 0, 0},
    {"1 + -1 odd", kOdd, [] { return uint64_t(f32_add(s(kOne32), s(0xBF800000)).v); }, 0, 0},
    {"1 - 1 down", 2, [] { return f64_sub(d(kOne64), d(kOne64)).v; }, 0x8000000000000000, 0},
    {"fma 1*1-1 down", 2, [] { return uint64_t(f32_mulAdd(s(kOne32), s(kOne32), s(0xBF800000)).v); }, 0x80000000, 0},
    {"fma 0*5 + -0", 0, [] { return f64_mulAdd(d(0), d(0x4014000000000000), d(0x8000000000000000)).v; }, 0, 0},
    {"fma -0*5 + -0", 0, [] { return f64_mulAdd(d(0x8000000000000000), d(0x4014000000000000), d(0x8000000000000000)).v; }, 0x8000000000000000, 0},
    {"fma 0*5 + tiny unchanged", 3, [] { return f64_mulAdd(d(0), d(0x4014000000000000), d(0x8000000000000001)).v; }, 0x8000000000000001, 0},
    // Division and square root specials.
    {"1 / +0", 0, [] { return uint64_t(f32_div(s(kOne32), s(0)).v); }, 0x7F800000, DZ},
    {"1 / -0", 0, [] { return uint64_t(f32_div(s(kOne32), s(0x80000000)).v); }, 0xFF800000, DZ},
    {"0 / 0", 0, [] { return uint64_t(f32_div(s(0), s(0)).v); }, kQNaN32, NV},
    {"inf / inf", 0, [] { return uint64_t(f32_div(s(0x7F800000), s(0xFF800000)).v); }, kQNaN32, NV},
    {"-0 / 5", 0, [] { return uint64_t(f32_div(s(0x80000000), s(0x40A00000)).v); }, 0x80000000, 0},
    {"sqrt -0", 0, [] { return f64_sqrt(d(0x8000000000000000)).v; }, 0x8000000000000000, 0},
    {"sqrt -1", 0, [] { return f64_sqrt(d(0xBFF0000000000000)).v; }, 0x7FF8000000000000, NV},
    {"sqrt -inf", 0, [] { return uint64_t(f16_sqrt(h(0xFC00)).v); }, 0x7E00, NV},
    {"sqrt +inf", 0, [] { return uint64_t(f16_sqrt(h(0x7C00)).v); }, 0x7C00, 0},
    {"inf * -0", 0, [] { return f64_mul(d(0x7FF0000000000000), d(0x8000000000000000)).v; }, 0x7FF8000000000000, NV},
    {"inf - inf", 0, [] { return f64_sub(d(0x7FF0000000000000), d(0x7FF0000000000000)).v; }, 0x7FF8000000000000, NV},
    // Round to integral values.
    {"f16 0.5 nearest", 0, [] { return uint64_t(f16_roundToInt(h(0x3800), 0, true).v); }, 0, NX},
    {"f16 0.5 maxMag", 0, [] { return uint64_t(f16_roundToInt(h(0x3800), 4, true).v); }, 0x3C00, NX},
    {"f16 -0.25 down", 0, [] { return uint64_t(f16_roundToInt(h(0xB400), 2, true).v); }, 0xBC00, NX},
    {"f16 -0.25 down, exact false", 0, [] { return uint64_t(f16_roundToInt(h(0xB400), 2, false).v); }, 0xBC00, 0},
    {"f32 -0.25 up", 0, [] { return uint64_t(f32_roundToInt(s(0xBE800000), 3, true).v); }, 0x80000000, NX},
    {"f64 2.5 nearest", 0, [] { return f64_roundToInt(d(0x4004000000000000), 0, true).v; }, 0x4000000000000000, NX},
    {"f64 -2.5 maxMag", 0, [] { return f64_roundToInt(d(0xC004000000000000), 4, true).v; }, 0xC008000000000000, NX},
    {"f64 sNaN", 0, [] { return f64_roundToInt(d(0x7FF0000000000001), 0, true).v; }, 0x7FF8000000000000, NV},
    {"f32 2^23 + 1 integral", 0, [] { return uint64_t(f32_roundToInt(s(0x4B000001), 2, true).v); }, 0x4B000001, 0},
    // Round-to-odd on integers: the interpreter variant's own rule.
    {"f64 0.25 roundToInt odd", 0, [] { return f64_roundToInt(d(0x3FD0000000000000), kOdd, true).v; },
     kInterp ? kOne64 : 0, NX},
    {"f32 -4.5 roundToInt odd", 0, [] { return uint64_t(f32_roundToInt(s(0xC0900000), kOdd, true).v); },
     kInterp ? 0xC0A00000u : 0xC0800000u, NX},
    {"f32 2.5 to i32 odd", 0, [] { return uint64_t(f32_to_i32(s(0x40200000), kOdd, true)); }, kInterp ? 3u : 2u, NX},
    {"f32 3.5 to ui64 odd", 0, [] { return f32_to_ui64(s(0x40600000), kOdd, true); }, 3, NX},
    {"f32 -0.5 to ui32 odd", 0, [] { return uint64_t(f32_to_ui32(s(0xBF000000), kOdd, true)); }, 0, uint8_t(kInterp ? NV : NX)},
    {"f64 2.5 to i64 other odd value", 0, [] { return uint64_t(f64_to_i64(d(0x4004000000000000), kOther, true)); }, 2, NX},
    // Comparisons.
    {"f16 -0 < +0", 0, [] { return uint64_t(f16_lt(h(0x8000), h(0))); }, 0, 0},
    {"f16 -0 <= +0", 0, [] { return uint64_t(f16_le(h(0x8000), h(0))); }, 1, 0},
    {"f16 +0 == -0", 0, [] { return uint64_t(f16_eq(h(0), h(0x8000))); }, 1, 0},
    {"f16 sNaN == sNaN", 0, [] { return uint64_t(f16_eq(h(0x7C01), h(0x7C01))); }, 0, NV},
    {"f32 qNaN == qNaN", 0, [] { return uint64_t(f32_eq(s(kQNaN32), s(kQNaN32))); }, 0, 0},
    {"f32 qNaN < 1", 0, [] { return uint64_t(f32_lt(s(kQNaN32), s(kOne32))); }, 0, NV},
    {"f32 qNaN < 1 quiet", 0, [] { return uint64_t(f32_lt_quiet(s(kQNaN32), s(kOne32))); }, 0, 0},
    {"f32 sNaN <= 1 quiet", 0, [] { return uint64_t(f32_le_quiet(s(kSNaN32), s(kOne32))); }, 0, NV},
    {"f64 -2 < -1", 0, [] { return uint64_t(f64_lt(d(0xC000000000000000), d(0xBFF0000000000000))); }, 1, 0},
};

// Runs every row in one test and keeps going after a failure, because EXPECT_EQ does not abort, so
// one run reports every failing row by its name.
TEST(EdgeTable, EveryRow)
{
    for (const Edge &e : kEdges) {
        // The rounding mode must be in place before the call, since the table routines read it
        // from the global state; only the integer conversions and roundToInt take their mode as an
        // argument.
        harness::Sut::begin(e.mode);
        uint64_t got = e.call();
        // Flags are read right after the call, before the next row's begin can change them.
        uint8_t flags = harness::Sut::flags();
        // Both values are printed in hex so a wrong encoding can be read bit by bit.
        EXPECT_EQ(got, e.want) << e.what << " (mode " << e.mode << "): got " << harness::hex(got) << ", want "
                               << harness::hex(e.want);
        EXPECT_EQ(flags, e.flags) << e.what << " (mode " << e.mode << ")";
    }
}

// Routines only OR flags in: earlier flags survive every operation.
TEST(EdgeTable, FlagsAccumulate)
{
    // Mode 0 is round to nearest even, so 1/3 below is inexact.
    harness::Sut::begin(0);
    // A flag set by hand first, so the test shows that later operations do not clear it.
    softfloat_exceptionFlags = DZ;
    // 1 + 1 = 2 is exact and raises nothing, so the flags must still be DZ alone.
    f32_add(s(kOne32), s(kOne32));
    EXPECT_EQ(softfloat_exceptionFlags, DZ);
    // 1/3 is inexact, so NX is ORed onto the DZ that is already there.
    f32_div(s(kOne32), s(0x40400000));
    EXPECT_EQ(softfloat_exceptionFlags, DZ | NX);
    // softfloat_raiseFlags also ORs rather than replacing.
    softfloat_raiseFlags(NV);
    EXPECT_EQ(softfloat_exceptionFlags, DZ | NX | NV);
}

// The initial state, and where it lives: per thread in the ISA-simulator
// variant, one process-wide copy in the interpreter variant.
TEST(State, InitialValuesAndStorage)
{
    // 0xFF is not a valid mode, flag set or tininess value, so a field the thread never wrote
    // cannot pass for a real reading.
    uint8_t mode = 0xFF, flags = 0xFF, tininess = 0xFF;
    // Started before this thread changes the state. In the per-thread variant it therefore sees
    // the initial values of a new thread's copy.
    std::thread fresh([&] {
        mode = softfloat_roundingMode;
        flags = softfloat_exceptionFlags;
        tininess = softfloat_detectTininess;
    });
    // Mode 3 (round up) and NV are distinctive values for the other threads to look for.
    harness::Sut::begin(3);
    softfloat_exceptionFlags = NV;
    // In the shared variant, fresh may run before or after the writes above, so its readings are
    // discarded. The thread started after the writes must see mode 3 and NV.
    if (kInterp) {
        fresh.join();
        std::thread other([&] {
            mode = softfloat_roundingMode;
            flags = softfloat_exceptionFlags;
        });
        other.join();
        EXPECT_EQ(mode, 3);
        EXPECT_EQ(flags, NV);
    } else {
        fresh.join();
        // A new thread's copy starts at mode 0 with no flags and tininess detected after rounding.
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(tininess, softfloat_tininess_afterRounding);
        // Work on another thread leaves this thread's flags alone.
        std::thread worker([] { f32_div(s(kOne32), s(0)); });
        worker.join();
        // NV alone shows that the worker's DZ did not reach this thread.
        EXPECT_EQ(softfloat_exceptionFlags, NV);
    }
    // Both variants detect tininess after rounding; the f16 underflow rows depend on this.
    EXPECT_EQ(softfloat_detectTininess, softfloat_tininess_afterRounding);
    // The round-to-odd enumerator differs between variants, which is why the table uses kOdd and
    // kOther rather than a literal.
    EXPECT_EQ(int(softfloat_round_odd), kInterp ? 6 : 5);
}

}  // namespace
