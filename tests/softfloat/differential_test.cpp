// Differential tests: the library against the host CPU (binary32/64), the
// compiler's _Float16 (binary16) and the exact MPFR/GMP rounder, in every
// rounding mode, with edge-weighted random operands and exhaustive binary16
// sweeps of the unary operations.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"

namespace {

using harness::Gen;
using harness::hex;
using harness::Sut;
using oracle::Format;
using oracle::Op;
using oracle::Result;

// The format list shared by opCases and the conversion and comparison loops.
const Format *const kFormats[] = {&oracle::kF16, &oracle::kF32, &oracle::kF64};
const Op kOps[] = {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Sqrt, Op::MulAdd};

// b and c default to 0, so unary and conversion failures print zeros for the unused operands.
std::string caseText(const Format &f, const char *what, int mode, uint64_t a, uint64_t b = 0, uint64_t c = 0)
{
    return std::string(f.name) + " " + what + " mode " + std::to_string(mode) + " a=" + hex(a) + " b=" + hex(b)
           + " c=" + hex(c);
}

// Stops a loop after a handful of reported mismatches.
struct Failures {
    // Counts mismatches, not cases; one counter spans all the loops of a test, so after five
    // failures every remaining mode and format pair runs zero iterations.
    int count = 0;
    bool tooMany() const { return count >= 5; }
};

// Reports through ADD_FAILURE, which is non-fatal, so the loop goes on until Failures caps it.
void expectSame(Failures &fails, const Result &got, const Result &want, const std::string &text)
{
    if (got == want)
        return;
    ++fails.count;
    ADD_FAILURE() << text << "\n  library " << oracle::describe(got) << "\n  oracle  " << oracle::describe(want);
}

// Add, Sub and MulAdd take a nearby b half the time so that exponent alignment and cancellation
// are exercised; every other op gets independent operands. c is drawn for every op.
void operands(Gen &g, const Format &f, Op op, uint64_t &a, uint64_t &b, uint64_t &c)
{
    a = g.operand(f);
    b = (op == Op::Add || op == Op::Sub || op == Op::MulAdd) && g.below(2) ? g.near(f, a) : g.operand(f);
    c = g.operand(f);
    if (op == Op::MulAdd) {
        switch (g.below(4)) {
        case 0:  // an addend close to -(a*b): massive cancellation
            // The product computed by the host in mode 0 with its sign flipped, then moved by
            // g.below(5) - 2 encodings, so c lands within two units of -(a*b).
            c = (oracle::hostArith(f, Op::Mul, a, b, 0, 0).bits ^ f.signBit()) + g.below(5) - 2;
            break;
        case 1:  // an addend of about the product's size, either sign
            c = g.near(f, oracle::hostArith(f, Op::Mul, a, b, 0, 0).bits) ^ (g.below(2) ? f.signBit() : 0);
            break;
        // The other two of the four draws keep the independent c.
        default:
            break;
        }
    }
}

// One parameter of the value-parameterised suites: a format and an operation.
struct OpCase {
    const Format *f;
    Op op;
};

// Lets googletest print the parameter readably in failure output.
void PrintTo(const OpCase &c, std::ostream *os) { *os << c.f->name << " " << oracle::opName(c.op); }

// Gives each instance a name of the form format_op.
std::string opCaseName(const ::testing::TestParamInfo<OpCase> &info)
{
    return std::string(info.param.f->name) + "_" + oracle::opName(info.param.op);
}

// All three formats with all six ops (18 cases), minus binary16 MulAdd when withF16MulAdd is false
// (17), since the host cannot supply that reference.
std::vector<OpCase> opCases(bool withF16MulAdd)
{
    std::vector<OpCase> v;
    for (const Format *f : kFormats)
        for (Op op : kOps)
            if (withF16MulAdd || !(f->width == 16 && op == Op::MulAdd))
                v.push_back({f, op});
    return v;
}

// The host-covered modes 0-3 in volume (the host has no binary16 fused
// multiply-add; the exact oracle covers it in every mode).
class HostDifferential : public ::testing::TestWithParam<OpCase> {};

TEST_P(HostDifferential, MatchesHost)
{
    const Format &f = *GetParam().f;
    const Op op = GetParam().op;
    if (op == Op::MulAdd && !oracle::hostHasFma())
        GTEST_SKIP() << "no host fused multiply-add; the exact oracle covers it";
    // The seed mixes width and op so each instance draws its own reproducible stream.
    Gen g(0x5EED0000 + f.width * 16 + static_cast<int>(op));
    // harness::cases scales the base count; binary16 gets a smaller base.
    const long n = harness::cases(f.width == 16 ? 150000 : 250000);
    Failures fails;
    for (int mode = 0; mode < 4 && !fails.tooMany(); ++mode) {
        for (long i = 0; i < n && !fails.tooMany(); ++i) {
            uint64_t a, b, c;
            operands(g, f, op, a, b, c);
            // The host computes the reference in the same mode the library is given.
            Result want = oracle::hostArith(f, op, a, b, c, mode);
            Result got = Sut::arith(f, op, a, b, c, mode);
            expectSame(fails, got, want, caseText(f, oracle::opName(op), mode, a, b, c));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllOps, HostDifferential, ::testing::ValuesIn(opCases(false)), opCaseName);

// Every mode against the exact rounder: nearest-maxMag, round-to-odd and
// unknown mode values, plus all host modes for what the host lacks.
class ExactDifferential : public ::testing::TestWithParam<OpCase> {};

TEST_P(ExactDifferential, MatchesExactRounder)
{
    const Format &f = *GetParam().f;
    const Op op = GetParam().op;
    Gen g(0xE8AC7000 + f.width * 16 + static_cast<int>(op));
    // Modes the host cannot provide: 4, the two odd-rounding values and 7.
    std::vector<int> modes = {4, harness::kOddValue, harness::kOtherOddValue, 7};
    // When the host cannot check MulAdd (binary16, or no host FMA), the host modes 0-3 also come
    // from the exact rounder, so that op still sees every mode.
    if (op == Op::MulAdd && (f.width == 16 || !oracle::hostHasFma()))
        modes.insert(modes.end(), {0, 1, 2, 3});
    const long n = harness::cases(op == Op::MulAdd ? 12000 : 25000);
    Failures fails;
    for (int mode : modes) {
        for (long i = 0; i < n && !fails.tooMany(); ++i) {
            uint64_t a, b, c;
            operands(g, f, op, a, b, c);
            // oracleMode translates the library's mode value into the oracle's numbering.
            Result want = oracle::exactArith(f, op, a, b, c, harness::oracleMode(mode));
            Result got = Sut::arith(f, op, a, b, c, mode);
            expectSame(fails, got, want, caseText(f, oracle::opName(op), mode, a, b, c));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllOps, ExactDifferential, ::testing::ValuesIn(opCases(true)), opCaseName);

// Conversions between formats in every mode: the host for modes 0-3, the
// exact rounder for the rest.
TEST(Conversions, BetweenFormats)
{
    Gen g(0xC0DE);
    Failures fails;
    const long n = harness::cases(60000);
    for (const Format *from : kFormats) {
        for (const Format *to : kFormats) {
            if (from == to)
                continue;
            // The same eight mode values used by every conversion and unary test.
            for (int mode : {0, 1, 2, 3, 4, harness::kOddValue, harness::kOtherOddValue, 7}) {
                for (long i = 0; i < n && !fails.tooMany(); ++i) {
                    uint64_t a = g.operand(*from);
                    // For narrowing, half the operands get an exponent e whose target-biased
                    // value, e - (from.bias - to.bias), runs from -fracBits-2 up to 2^expBits+1,
                    // covering below the smallest subnormal through past the largest finite
                    // exponent.
                    if (from->width > to->width && g.below(2)) {
                        // Around the target's normal and subnormal range.
                        int64_t e = static_cast<int64_t>(from->bias - to->bias)
                                    + static_cast<int64_t>(g.below((uint64_t(1) << to->expBits) + to->fracBits + 4))
                                    - to->fracBits - 2;
                        a = g.withExp(*from, g.below(2), static_cast<uint64_t>(e));
                    }
                    // Modes 0-3 use the host, the rest use the exact rounder.
                    Result want = mode <= 3 ? oracle::hostConvert(*from, *to, a, mode)
                                            : oracle::exactConvert(*from, *to, a, harness::oracleMode(mode));
                    Result got = Sut::convert(*from, *to, a, mode);
                    expectSame(fails, got, want, caseText(*from, (std::string("to ") + to->name).c_str(), mode, a));
                }
            }
        }
    }
}

TEST(Conversions, FromIntegers)
{
    Gen g(0x1A7E);
    Failures fails;
    const long n = harness::cases(40000);
    for (const Format *to : kFormats) {
        for (bool isSigned : {true, false}) {
            for (bool is32 : {true, false}) {
                for (int mode : {0, 1, 2, 3, 4, harness::kOddValue, harness::kOtherOddValue, 7}) {
                    for (long i = 0; i < n && !fails.tooMany(); ++i) {
                        // Shifting 64 random bits right by 0 to 63 spreads magnitudes over every
                        // width; a quarter are then inverted, which gives large unsigned and
                        // negative signed values.
                        uint64_t v = g.bits(64) >> g.below(64);
                        if (g.below(4) == 0)
                            v = ~v;
                        // For 32-bit sources the low half is sign- or zero-extended, so v holds
                        // the 64-bit value that the 32-bit input denotes.
                        if (is32)
                            v = isSigned ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)))
                                         : static_cast<uint32_t>(v);
                        // The host is used only for modes 0-3 into binary32 or binary64; binary16
                        // always uses the exact oracle.
                        Result want = (mode <= 3 && to->width != 16)
                                          ? oracle::hostFromInt(*to, isSigned, v, mode)
                                          : oracle::exactFromInt(*to, isSigned, v, harness::oracleMode(mode));
                        Result got = Sut::fromInt(*to, isSigned, is32, v, mode);
                        expectSame(fails, got, want,
                                   caseText(*to, isSigned ? (is32 ? "from i32" : "from i64") : (is32 ? "from ui32" : "from ui64"),
                                            mode, v));
                    }
                }
            }
        }
    }
}

// kTargets and kTargetNames are parallel, both indexed by t.
const oracle::IntTarget kTargets[] = {oracle::IntTarget::I32, oracle::IntTarget::UI32, oracle::IntTarget::I64,
                                      oracle::IntTarget::UI64};
const char *const kTargetNames[] = {"to i32", "to ui32", "to i64", "to ui64"};

TEST(Conversions, ToIntegersAndRoundToInt)
{
    Gen g(0x7017);
    Failures fails;
    const long n = harness::cases(30000);
    for (const Format *f : {&oracle::kF32, &oracle::kF64}) {
        for (int mode : {0, 1, 2, 3, 4, harness::kOddValue, harness::kOtherOddValue, 7}) {
            // Integer results use a separate mode mapping, oracleIntMode.
            int om = harness::oracleIntMode(mode);
            for (long i = 0; i < n && !fails.tooMany(); ++i) {
                uint64_t a = g.operand(*f);
                if (g.below(2))  // magnitudes from below one half to beyond 2^64
                    a = g.withExp(*f, g.below(2), static_cast<uint64_t>(f->bias - 3) + g.below(70));
                // exact is passed to caseText in the b slot so failures show it.
                bool exact = g.below(2);
                for (int t = 0; t < 4; ++t) {
                    Result want = oracle::modelToInt(*f, a, kTargets[t], om, exact, harness::kOddToInteger);
                    Result got = Sut::toInt(*f, a, kTargets[t], mode, exact);
                    expectSame(fails, got, want, caseText(*f, kTargetNames[t], mode, a, exact));
                }
                Result want = oracle::modelRoundToInt(*f, a, om, exact, harness::kOddToInteger);
                Result got = Sut::roundToInt(*f, a, mode, exact);
                expectSame(fails, got, want, caseText(*f, "roundToInt", mode, a, exact));
            }
        }
    }
}

TEST(Comparisons, MatchHost)
{
    Gen g(0xC0A4);
    Failures fails;
    const long n = harness::cases(40000);
    using oracle::Cmp;
    for (const Format *f : kFormats) {
        for (long i = 0; i < n && !fails.tooMany(); ++i) {
            uint64_t a = g.operand(*f);
            // A quarter of pairs use a or a with its sign bit possibly flipped (equal and
            // opposite-sign pairs); the rest are split between a nearby b and an independent one.
            uint64_t b = g.below(4) == 0 ? a ^ (g.below(2) ? f->signBit() : 0) : g.below(2) ? g.near(*f, a) : g.operand(*f);
            for (auto [cmp, signalling, name] :
                 {std::tuple{Cmp::Eq, false, "eq"}, std::tuple{Cmp::Lt, true, "lt"}, std::tuple{Cmp::Le, true, "le"},
                  std::tuple{Cmp::Lt, false, "lt_quiet"}, std::tuple{Cmp::Le, false, "le_quiet"}}) {
                Result want = oracle::hostCompare(*f, cmp, signalling, a, b);
                Result got = Sut::compare(*f, cmp, signalling, a, b);
                // Mode 0 is printed only as a placeholder, since comparisons take no mode.
                expectSame(fails, got, want, caseText(*f, name, 0, a, b));
            }
        }
    }
}

// Every binary16 encoding through every unary operation, in every mode.
TEST(Binary16Exhaustive, UnaryOperations)
{
    const Format &f = oracle::kF16;
    Failures fails;
    for (int mode : {0, 1, 2, 3, 4, harness::kOddValue, harness::kOtherOddValue, 7}) {
        int om = harness::oracleMode(mode);
        int im = harness::oracleIntMode(mode);
        // All 65536 encodings in each of the eight modes.
        for (uint64_t a = 0; a < 0x10000 && !fails.tooMany(); ++a) {
            Result want = mode <= 3 ? oracle::hostArith(f, Op::Sqrt, a, 0, 0, mode)
                                    : oracle::exactArith(f, Op::Sqrt, a, 0, 0, om);
            expectSame(fails, Sut::arith(f, Op::Sqrt, a, 0, 0, mode), want, caseText(f, "sqrt", mode, a));
            for (const Format *to : {&oracle::kF32, &oracle::kF64}) {
                // Widening is checked against the exact rounder in every mode, including 0-3.
                expectSame(fails, Sut::convert(f, *to, a, mode), oracle::exactConvert(f, *to, a, om),
                           caseText(f, "widen", mode, a));
            }
            for (bool exact : {false, true}) {
                expectSame(fails, Sut::roundToInt(f, a, mode, exact),
                           oracle::modelRoundToInt(f, a, im, exact, harness::kOddToInteger),
                           caseText(f, "roundToInt", mode, a, exact));
                for (int t = 0; t < 4; ++t)
                    expectSame(fails, Sut::toInt(f, a, kTargets[t], mode, exact),
                               oracle::modelToInt(f, a, kTargets[t], im, exact, harness::kOddToInteger),
                               caseText(f, kTargetNames[t], mode, a, exact));
            }
        }
    }
}

// Every binary16 value against a fixed set of partners, all binary ops.
TEST(Binary16Exhaustive, BinaryOperationsAgainstPartners)
{
    const Format &f = oracle::kF16;
    Failures fails;
    const uint64_t partners[] = {0x0000, 0x8000, 0x0001, 0x03FF, 0x0400, 0x3C00, 0xBC00, 0x3C01,
                                 0x3BFF, 0x7BFF, 0x7C00, 0xFC00, 0x7E00, 0x7D00, 0x5640, 0x1234};
    for (int mode : {0, 2, 4, harness::kOddValue}) {
        // When harness::scale() is above 1 every encoding is used; otherwise every third one (0,
        // 3, 6, ...), about 21846 values.
        for (uint64_t a = 0; a < 0x10000 && !fails.tooMany(); a += 1 + (harness::scale() > 1 ? 0 : 2)) {
            for (uint64_t b : partners) {
                for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div}) {
                    // Of the four modes, 0 and 2 use the host reference; 4 and the odd value use
                    // the exact rounder.
                    Result want = mode <= 3 ? oracle::hostArith(f, op, a, b, 0, mode)
                                            : oracle::exactArith(f, op, a, b, 0, harness::oracleMode(mode));
                    expectSame(fails, Sut::arith(f, op, a, b, 0, mode), want, caseText(f, oracle::opName(op), mode, a, b));
                }
            }
        }
    }
}

}  // namespace
