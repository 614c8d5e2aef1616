// Operations per second of the main binary64 routines over a fixed mix of
// operands (normal values of varied magnitude, a few subnormals and
// specials), in round-to-nearest-even.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "softfloat.h"

namespace {

// Being a power of two lets indices wrap with a mask of kOperands - 1 (4095) instead of a modulo.
constexpr size_t kOperands = 4096;  // a power of two

const std::vector<float64_t> &operands()
{
    // Built once on the first call and seeded with 42, so every benchmark and every run sees the
    // same operands. The sign bit always comes from the generator. Every 64th value has its
    // exponent field cleared, which makes it subnormal or zero. Other multiples of 97, such as 97
    // and 194, get an all-ones exponent, which makes them infinity or NaN.
    static const std::vector<float64_t> values = [] {
        std::mt19937_64 rng(42);
        std::vector<float64_t> v(kOperands);
        for (size_t i = 0; i < kOperands; ++i) {
            uint64_t bits = rng();
            if (i % 64 == 0)
                bits &= 0x800FFFFFFFFFFFFF;  // subnormal
            else if (i % 97 == 0)
                bits |= 0x7FF0000000000000;  // infinity or NaN
            else  // exponent within 2^-60..2^60
                bits = (bits & 0x800FFFFFFFFFFFFF) | ((0x3FF - 60 + (bits >> 52) % 120) << 52);
            v[i].v = bits;
        }
        return v;
    }();
    return values;
}

template <class Fn>
void run(benchmark::State &state, Fn fn)
{
    const std::vector<float64_t> &v = operands();
    // The rounding mode is global softfloat state, so it is set before the timed loop.
    softfloat_roundingMode = softfloat_round_near_even;
    size_t i = 0;
    for (auto _ : state) {
        // Strides 1, 7 and 13 with different offsets keep the three operands apart: i=2 picks 2,
        // 15 and 31, and all three wrap through the mask.
        benchmark::DoNotOptimize(fn(v[i & (kOperands - 1)], v[(i * 7 + 1) & (kOperands - 1)],
                                    v[(i * 13 + 5) & (kOperands - 1)]));
        ++i;
    }
    // Exception flags raised in the loop are sticky, so they are cleared before the next benchmark
    // runs.
    softfloat_exceptionFlags = 0;
    state.SetItemsProcessed(state.iterations());
}

void BM_f64_add(benchmark::State &s) { run(s, [](float64_t a, float64_t b, float64_t) { return f64_add(a, b); }); }
void BM_f64_sub(benchmark::State &s) { run(s, [](float64_t a, float64_t b, float64_t) { return f64_sub(a, b); }); }
void BM_f64_mul(benchmark::State &s) { run(s, [](float64_t a, float64_t b, float64_t) { return f64_mul(a, b); }); }
void BM_f64_mulAdd(benchmark::State &s)
{
    run(s, [](float64_t a, float64_t b, float64_t c) { return f64_mulAdd(a, b, c); });
}
void BM_f64_div(benchmark::State &s) { run(s, [](float64_t a, float64_t b, float64_t) { return f64_div(a, b); }); }
void BM_f64_sqrt(benchmark::State &s) { run(s, [](float64_t a, float64_t, float64_t) { return f64_sqrt(a); }); }
void BM_f64_lt(benchmark::State &s) { run(s, [](float64_t a, float64_t b, float64_t) { return f64_lt(a, b); }); }
void BM_f64_to_i64(benchmark::State &s)
{
    // Rounds toward zero, with the exact flag set to true.
    run(s, [](float64_t a, float64_t, float64_t) { return f64_to_i64(a, softfloat_round_minMag, true); });
}
void BM_i64_to_f64(benchmark::State &s)
{
    // Uses the operand's raw bit pattern as the signed integer, not its floating-point value.
    run(s, [](float64_t a, float64_t, float64_t) { return i64_to_f64(static_cast<int64_t>(a.v)); });
}
void BM_f64_to_f32(benchmark::State &s) { run(s, [](float64_t a, float64_t, float64_t) { return f64_to_f32(a); }); }
void BM_f64_roundToInt(benchmark::State &s)
{
    run(s, [](float64_t a, float64_t, float64_t) { return f64_roundToInt(a, softfloat_round_near_even, true); });
}

BENCHMARK(BM_f64_add);
BENCHMARK(BM_f64_sub);
BENCHMARK(BM_f64_mul);
BENCHMARK(BM_f64_mulAdd);
BENCHMARK(BM_f64_div);
BENCHMARK(BM_f64_sqrt);
BENCHMARK(BM_f64_lt);
BENCHMARK(BM_f64_to_i64);
BENCHMARK(BM_i64_to_f64);
BENCHMARK(BM_f64_to_f32);
BENCHMARK(BM_f64_roundToInt);

}  // namespace
