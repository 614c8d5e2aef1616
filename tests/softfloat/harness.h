// Test harness: calls into the library by format and operation on raw
// encodings, and generates edge-weighted operands.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "oracle.h"
#include "softfloat.h"
#include "test_scale.h"

namespace harness {

using oracle::Format;
using oracle::Op;
using oracle::Result;

// The variant under test: round-to-odd value and whether it applies to
// integer results.
inline constexpr int kOddValue = softfloat_round_odd;
inline constexpr bool kOddToInteger = softfloat_round_odd == 6;
inline constexpr int kOtherOddValue = softfloat_round_odd == 6 ? 5 : 6;

// Oracle mode of a library mode value: round-to-odd for the variant's value,
// toward zero for unknown values.
inline int oracleMode(int value)
{
    if (value == kOddValue)
        return oracle::kOdd;
    return (value >= 0 && value <= 4) ? value : 1;
}

// Oracle mode of an integer rounding under a library mode value.
inline int oracleIntMode(int value)
{
    if (value == kOddValue)
        return kOddToInteger ? oracle::kOdd : 1;
    return (value >= 0 && value <= 4) ? value : 1;
}

using test_scale::cases;
using test_scale::scale;

class Sut {
public:
    static void begin(int mode)
    {
        softfloat_roundingMode = static_cast<uint8_t>(mode);
        softfloat_exceptionFlags = 0;
    }
    static uint8_t flags() { return softfloat_exceptionFlags; }

    static Result arith(const Format &f, Op op, uint64_t a, uint64_t b, uint64_t c, int mode);
    static Result convert(const Format &from, const Format &to, uint64_t a, int mode);
    static Result fromInt(const Format &to, bool isSigned, bool is32, uint64_t value, int mode);
    static Result toInt(const Format &f, uint64_t a, oracle::IntTarget t, int mode, bool exact);
    static Result roundToInt(const Format &f, uint64_t a, int mode, bool exact);
    static Result compare(const Format &f, oracle::Cmp cmp, bool signalling, uint64_t a, uint64_t b);
};

// Edge-weighted operands of a format.
class Gen {
public:
    explicit Gen(uint64_t seed) : rng_(seed) {}

    uint64_t bits(int width)
    {
        uint64_t v = rng_();
        return width == 64 ? v : v & ((uint64_t(1) << width) - 1);
    }
    uint64_t below(uint64_t n) { return rng_() % n; }

    // A value with the given biased exponent and a fraction of a random kind.
    uint64_t withExp(const Format &f, bool sign, uint64_t exp)
    {
        return (sign ? f.signBit() : 0) | (exp << f.fracBits) | fraction(f);
    }

    uint64_t fraction(const Format &f)
    {
        uint64_t frac = f.fracMask();
        switch (below(6)) {
        case 0: return bits(64) & frac;
        case 1: return 0;
        case 2: return frac;                          // all ones
        case 3: return (bits(64) & frac) >> below(f.fracBits + 1);  // few high bits set
        case 4: return uint64_t(1) << below(f.fracBits);          // one bit
        default: return frac & ~(uint64_t(1) << below(f.fracBits));  // all but one
        }
    }

    uint64_t operand(const Format &f)
    {
        bool sign = below(2);
        uint64_t s = sign ? f.signBit() : 0;
        uint64_t maxExp = (uint64_t(1) << f.expBits) - 1;
        switch (below(16)) {
        case 0: return s;                                             // zero
        case 1: return s | f.expMask();                               // infinity
        case 2: return f.expMask() | (uint64_t(1) << (f.fracBits - 1)) | (bits(64) & f.fracMask() & (below(2) ? ~0ull : 0));  // quiet NaN
        case 3: return s | f.expMask() | ((bits(64) & (f.fracMask() >> 1)) | 1);  // signalling NaN
        case 4: return s | (fraction(f) | 1);                         // subnormal
        case 5: return withExp(f, sign, 1 + below(2));                // near the smallest normal
        case 6: return withExp(f, sign, maxExp - 1 - below(2));       // near the largest finite
        case 7: return withExp(f, sign, uint64_t(f.bias) - 2 + below(5));  // near 1
        case 8: return s | (uint64_t(f.bias) << f.fracBits);          // +-1
        default: return bits(f.width);                                // any encoding
        }
    }

    // A finite operand whose exponent lies within a few steps of the
    // other's, for cancellation and carries.
    uint64_t near(const Format &f, uint64_t other)
    {
        uint64_t maxExp = (uint64_t(1) << f.expBits) - 1;
        int64_t e = static_cast<int64_t>((other & f.expMask()) >> f.fracBits);
        e += static_cast<int64_t>(below(2 * (f.fracBits + 3))) - (f.fracBits + 3);
        if (below(2))
            e = static_cast<int64_t>((other & f.expMask()) >> f.fracBits) - static_cast<int64_t>(below(3));
        if (e < 0) e = 0;
        if (e >= static_cast<int64_t>(maxExp)) e = static_cast<int64_t>(maxExp) - 1;
        uint64_t v = withExp(f, below(2), static_cast<uint64_t>(e));
        if (below(4) == 0)  // share the leading fraction bits
            v = (v & ~(f.fracMask() >> 3)) | ((other & (f.fracMask() >> 3)) ^ uint64_t(below(4)));
        return v;
    }

private:
    std::mt19937_64 rng_;
};

std::string hex(uint64_t v);

}  // namespace harness
