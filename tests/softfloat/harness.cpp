/*
 * Runs single library operations on raw encodings and reports the result bits together with the
 * exception flags they raised. Each Sut method first calls begin to set the global rounding mode
 * and clear the global flags. It then picks the library function by operand width, taking any
 * width other than 16 or 32 as 64. Last, it reads flags(), so the flags belong to that one call
 * alone. wrap packs raw operands into the library's value types, and hex formats encodings for
 * messages.
 */
#include "harness.h"

#include <cstdio>

namespace harness {

// Prints without leading zeros, so 1 gives "0x1". The buffer holds "0x", up to sixteen digits and
// the terminator.
std::string hex(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

namespace {

// Builds a library value from raw bits by assigning its v member. The cast keeps only as many low
// bits as v holds, so a 16-bit v turns 0x13c00 into 0x3c00.
template <class T>
T wrap(uint64_t v)
{
    T t;
    t.v = static_cast<decltype(t.v)>(v);
    return t;
}

}  // namespace

Result Sut::arith(const Format &f, Op op, uint64_t a, uint64_t b, uint64_t c, int mode)
{
    begin(mode);
    uint64_t r = 0;
    // All three operands are always wrapped, but only the binary operations read y and only MulAdd
    // reads z, so callers may pass anything for unused operands.
    if (f.width == 16) {
        float16_t x = wrap<float16_t>(a), y = wrap<float16_t>(b), z = wrap<float16_t>(c);
        switch (op) {
        case Op::Add: r = f16_add(x, y).v; break;
        case Op::Sub: r = f16_sub(x, y).v; break;
        case Op::Mul: r = f16_mul(x, y).v; break;
        case Op::Div: r = f16_div(x, y).v; break;
        case Op::Sqrt: r = f16_sqrt(x).v; break;
        case Op::MulAdd: r = f16_mulAdd(x, y, z).v; break;
        }
    } else if (f.width == 32) {
        float32_t x = wrap<float32_t>(a), y = wrap<float32_t>(b), z = wrap<float32_t>(c);
        switch (op) {
        case Op::Add: r = f32_add(x, y).v; break;
        case Op::Sub: r = f32_sub(x, y).v; break;
        case Op::Mul: r = f32_mul(x, y).v; break;
        case Op::Div: r = f32_div(x, y).v; break;
        case Op::Sqrt: r = f32_sqrt(x).v; break;
        case Op::MulAdd: r = f32_mulAdd(x, y, z).v; break;
        }
    } else {
        float64_t x = wrap<float64_t>(a), y = wrap<float64_t>(b), z = wrap<float64_t>(c);
        switch (op) {
        case Op::Add: r = f64_add(x, y).v; break;
        case Op::Sub: r = f64_sub(x, y).v; break;
        case Op::Mul: r = f64_mul(x, y).v; break;
        case Op::Div: r = f64_div(x, y).v; break;
        case Op::Sqrt: r = f64_sqrt(x).v; break;
        case Op::MulAdd: r = f64_mulAdd(x, y, z).v; break;
        }
    }
    return {r, flags()};
}

Result Sut::convert(const Format &from, const Format &to, uint64_t a, int mode)
{
    begin(mode);
    uint64_t r = 0;
    // The key packs both widths as from*100+to, so 32 to 16 gives 3216. Equal widths and any other
    // pair reach abort.
    switch (from.width * 100 + to.width) {
    case 1632: r = f16_to_f32(wrap<float16_t>(a)).v; break;
    case 1664: r = f16_to_f64(wrap<float16_t>(a)).v; break;
    case 3216: r = f32_to_f16(wrap<float32_t>(a)).v; break;
    case 3264: r = f32_to_f64(wrap<float32_t>(a)).v; break;
    case 6416: r = f64_to_f16(wrap<float64_t>(a)).v; break;
    case 6432: r = f64_to_f32(wrap<float64_t>(a)).v; break;
    default: std::abort();
    }
    return {r, flags()};
}

Result Sut::fromInt(const Format &to, bool isSigned, bool is32, uint64_t value, int mode)
{
    begin(mode);
    uint64_t r = 0;
    // All three narrowed views are made up front, and each case reads only the one that matches
    // its source. A 32-bit signed input therefore uses just the low 32 bits of value, read as
    // two's complement.
    int32_t i32 = static_cast<int32_t>(value);
    uint32_t u32 = static_cast<uint32_t>(value);
    int64_t i64 = static_cast<int64_t>(value);
    // Signedness adds 1000 and a 32-bit source adds 100 to the target width. Signed 32-bit to
    // binary64 gives 1164, and unsigned 64-bit to binary16 gives plain 16.
    int key = (isSigned ? 1000 : 0) + (is32 ? 100 : 0) + to.width;
    switch (key) {
    case 1116: r = i32_to_f16(i32).v; break;
    case 1132: r = i32_to_f32(i32).v; break;
    case 1164: r = i32_to_f64(i32).v; break;
    case 116: r = ui32_to_f16(u32).v; break;
    case 132: r = ui32_to_f32(u32).v; break;
    case 164: r = ui32_to_f64(u32).v; break;
    case 1016: r = i64_to_f16(i64).v; break;
    case 1032: r = i64_to_f32(i64).v; break;
    case 1064: r = i64_to_f64(i64).v; break;
    case 16: r = ui64_to_f16(value).v; break;
    case 32: r = ui64_to_f32(value).v; break;
    case 64: r = ui64_to_f64(value).v; break;
    default: std::abort();
    }
    return {r, flags()};
}

Result Sut::toInt(const Format &f, uint64_t a, oracle::IntTarget t, int mode, bool exact)
{
    // The mode argument is used; the state variable must not matter.
    begin(mode == 0 ? 1 : 0);
    uint64_t r = 0;
    // The mode reaches the library as its explicit rounding argument.
    uint_fast8_t m = static_cast<uint_fast8_t>(mode);
    using oracle::IntTarget;
    if (f.width == 16) {
        float16_t x = wrap<float16_t>(a);
        switch (t) {
        // Signed 32-bit results are sign-extended to 64 bits through int64_t, so -1 comes back as
        // 0xffffffffffffffff, not 0xffffffff. Unsigned 32-bit results are zero-extended.
        case IntTarget::I32: r = static_cast<uint64_t>(static_cast<int64_t>(f16_to_i32(x, m, exact))); break;
        case IntTarget::UI32: r = f16_to_ui32(x, m, exact); break;
        case IntTarget::I64: r = static_cast<uint64_t>(f16_to_i64(x, m, exact)); break;
        case IntTarget::UI64: r = f16_to_ui64(x, m, exact); break;
        }
    } else if (f.width == 32) {
        float32_t x = wrap<float32_t>(a);
        switch (t) {
        case IntTarget::I32: r = static_cast<uint64_t>(static_cast<int64_t>(f32_to_i32(x, m, exact))); break;
        case IntTarget::UI32: r = f32_to_ui32(x, m, exact); break;
        case IntTarget::I64: r = static_cast<uint64_t>(f32_to_i64(x, m, exact)); break;
        case IntTarget::UI64: r = f32_to_ui64(x, m, exact); break;
        }
    } else {
        float64_t x = wrap<float64_t>(a);
        switch (t) {
        case IntTarget::I32: r = static_cast<uint64_t>(static_cast<int64_t>(f64_to_i32(x, m, exact))); break;
        case IntTarget::UI32: r = f64_to_ui32(x, m, exact); break;
        case IntTarget::I64: r = static_cast<uint64_t>(f64_to_i64(x, m, exact)); break;
        case IntTarget::UI64: r = f64_to_ui64(x, m, exact); break;
        }
    }
    return {r, flags()};
}

Result Sut::roundToInt(const Format &f, uint64_t a, int mode, bool exact)
{
    // As in toInt, the global mode is set to a value that differs from mode, so only the explicit
    // argument can produce a matching result.
    begin(mode == 0 ? 1 : 0);
    uint64_t r = 0;
    uint_fast8_t m = static_cast<uint_fast8_t>(mode);
    if (f.width == 16)
        r = f16_roundToInt(wrap<float16_t>(a), m, exact).v;
    else if (f.width == 32)
        r = f32_roundToInt(wrap<float32_t>(a), m, exact).v;
    else
        r = f64_roundToInt(wrap<float64_t>(a), m, exact).v;
    return {r, flags()};
}

Result Sut::compare(const Format &f, oracle::Cmp cmp, bool signalling, uint64_t a, uint64_t b)
{
    // Rounding has no effect on comparisons; begin is called here for its flag clearing.
    begin(0);
    bool r = false;
    using oracle::Cmp;
    if (f.width == 16) {
        float16_t x = wrap<float16_t>(a), y = wrap<float16_t>(b);
        switch (cmp) {
        // Eq uses the same call whatever signalling is.
        case Cmp::Eq: r = f16_eq(x, y); break;
        case Cmp::Lt: r = signalling ? f16_lt(x, y) : f16_lt_quiet(x, y); break;
        case Cmp::Le: r = signalling ? f16_le(x, y) : f16_le_quiet(x, y); break;
        }
    } else if (f.width == 32) {
        float32_t x = wrap<float32_t>(a), y = wrap<float32_t>(b);
        switch (cmp) {
        case Cmp::Eq: r = f32_eq(x, y); break;
        case Cmp::Lt: r = signalling ? f32_lt(x, y) : f32_lt_quiet(x, y); break;
        case Cmp::Le: r = signalling ? f32_le(x, y) : f32_le_quiet(x, y); break;
        }
    } else {
        float64_t x = wrap<float64_t>(a), y = wrap<float64_t>(b);
        switch (cmp) {
        case Cmp::Eq: r = f64_eq(x, y); break;
        case Cmp::Lt: r = signalling ? f64_lt(x, y) : f64_lt_quiet(x, y); break;
        case Cmp::Le: r = signalling ? f64_le(x, y) : f64_le_quiet(x, y); break;
        }
    }
    // The boolean is returned as bits 1 or 0.
    return {r ? 1u : 0u, flags()};
}

}  // namespace harness
