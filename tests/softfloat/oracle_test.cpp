// The oracles check themselves first: hand-worked results, the host's
// tininess rule and double rounding, and agreement of the exact rounder with
// the host in the modes both have.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using harness::Gen;
using oracle::Format;
using oracle::kF16;
using oracle::kF32;
using oracle::kF64;
using oracle::Op;
using oracle::Result;
using namespace oracle;  // flag names

struct HandCase {
    const Format *f;
    Op op;
    uint64_t a, b;
    int mode;
    Result want;
};

const HandCase kHandCases[] = {
    // 1/3, rounded down in nearest and toward zero, up toward +inf.
    {&kF64, Op::Div, 0x3FF0000000000000, 0x4008000000000000, 0, {0x3FD5555555555555, NX}},
    {&kF64, Op::Div, 0x3FF0000000000000, 0x4008000000000000, 3, {0x3FD5555555555556, NX}},
    {&kF32, Op::Div, 0x3F800000, 0x40400000, 0, {0x3EAAAAAB, NX}},
    {&kF32, Op::Div, 0x3F800000, 0x40400000, 1, {0x3EAAAAAA, NX}},
    {&kF16, Op::Div, 0x3C00, 0x4200, 0, {0x3555, NX}},
    {&kF16, Op::Div, 0x3C00, 0x4200, 3, {0x3556, NX}},
    // (1 - 2^-52) * 2^-1022 (1 + 2^-52) = 2^-1022 (1 - 2^-104): tiny before
    // rounding, not after; the result is the smallest normal without UF.
    {&kF64, Op::Mul, 0x3FEFFFFFFFFFFFFE, 0x0010000000000001, 0, {0x0010000000000000, NX}},
    {&kF64, Op::Mul, 0x3FEFFFFFFFFFFFFE, 0x0010000000000001, 1, {0x000FFFFFFFFFFFFF, NX | UF}},
    // The same in binary16: (1 - 2^-10) * 2^-14 (1 + 2^-10).
    {&kF16, Op::Mul, 0x3BFE, 0x0401, 0, {0x0400, NX}},
    {&kF16, Op::Mul, 0x3BFE, 0x0401, 1, {0x03FF, NX | UF}},
    // Overflow: infinity in nearest, the largest finite toward zero.
    {&kF32, Op::Add, 0x7F7FFFFF, 0x7F7FFFFF, 0, {0x7F800000, OF | NX}},
    {&kF32, Op::Add, 0x7F7FFFFF, 0x7F7FFFFF, 1, {0x7F7FFFFF, OF | NX}},
    // NaN rules after the RISC-V correction.
    {&kF32, Op::Add, 0x7F800001, 0x3F800000, 0, {0x7FC00000, NV}},
    {&kF32, Op::Add, 0xFFC00001, 0x3F800000, 0, {0x7FC00000, 0}},
    {&kF64, Op::Sqrt, 0xBFF0000000000000, 0, 0, {0x7FF8000000000000, NV}},
    {&kF64, Op::Div, 0x3FF0000000000000, 0x8000000000000000, 0, {0xFFF0000000000000, DZ}},
    // Exact zero sums.
    {&kF32, Op::Add, 0x3F800000, 0xBF800000, 0, {0x00000000, 0}},
    {&kF32, Op::Add, 0x3F800000, 0xBF800000, 2, {0x80000000, 0}},
};

// Every test of this binary runs behind this gate: when an oracle fails a
// hand-worked case (a host that detects tininess before rounding, a
// conversion that rounds twice), nothing is compared against it.
class OracleGate : public ::testing::Environment {
public:
    void SetUp() override
    {
        for (const HandCase &c : kHandCases) {
            Result h = hostArith(*c.f, c.op, c.a, c.b, 0, c.mode);
            Result e = exactArith(*c.f, c.op, c.a, c.b, 0, c.mode);
            if (!(h == c.want) || !(e == c.want))
                GTEST_FAIL() << "oracle fails a hand-worked case: " << c.f->name << " " << opName(c.op) << " mode "
                             << c.mode << " a=" << harness::hex(c.a) << " b=" << harness::hex(c.b) << "; host "
                             << describe(h) << ", exact " << describe(e) << ", want " << describe(c.want);
        }
        Result widened = hostConvert(kF64, kF16, 0x3FF0020000001000, 0);
        if (!(widened == Result{0x3C01, NX}))
            GTEST_FAIL() << "the host rounds binary64 to binary16 twice: " << describe(widened);
    }
};

[[maybe_unused]] ::testing::Environment *const kOracleGate = ::testing::AddGlobalTestEnvironment(new OracleGate);

TEST(OracleSelfCheck, HandWorkedCasesOnBothOracles)
{
    for (const HandCase &c : kHandCases) {
        SCOPED_TRACE(std::string(c.f->name) + " " + opName(c.op) + " mode " + std::to_string(c.mode) + " a="
                     + harness::hex(c.a) + " b=" + harness::hex(c.b));
        EXPECT_EQ(hostArith(*c.f, c.op, c.a, c.b, 0, c.mode), c.want) << describe(hostArith(*c.f, c.op, c.a, c.b, 0, c.mode));
        EXPECT_EQ(exactArith(*c.f, c.op, c.a, c.b, 0, c.mode), c.want) << describe(exactArith(*c.f, c.op, c.a, c.b, 0, c.mode));
    }
}

TEST(OracleSelfCheck, ConversionsWithoutDoubleRounding)
{
    // 1 + 2^-11 + 2^-40: just above half a binary16 unit; through binary32
    // it would become a tie and round to 1.0.
    EXPECT_EQ(hostConvert(kF64, kF16, 0x3FF0020000001000, 0), (Result{0x3C01, NX}));
    EXPECT_EQ(exactConvert(kF64, kF16, 0x3FF0020000001000, 0), (Result{0x3C01, NX}));
    // Ties: 1 + 2^-24 to binary32 is even in RNE, away in RMM, odd in round-to-odd.
    EXPECT_EQ(exactConvert(kF64, kF32, 0x3FF0000010000000, 0), (Result{0x3F800000, NX}));
    EXPECT_EQ(exactConvert(kF64, kF32, 0x3FF0000010000000, 4), (Result{0x3F800001, NX}));
    EXPECT_EQ(exactConvert(kF64, kF32, 0x3FF0000000400000, kOdd), (Result{0x3F800001, NX}));
    EXPECT_EQ(exactConvert(kF64, kF32, 0x3FF0000000400000, 1), (Result{0x3F800000, NX}));
    // Overflow under round-to-odd gives the largest finite number.
    EXPECT_EQ(exactConvert(kF64, kF32, 0x47F0000000000000, kOdd), (Result{0x7F7FFFFF, OF | NX}));
    // Integer to binary16 beyond its range.
    EXPECT_EQ(exactFromInt(kF16, false, 70000, 0), (Result{0x7C00, OF | NX}));
    EXPECT_EQ(exactFromInt(kF16, false, 70000, 1), (Result{0x7BFF, OF | NX}));
}

TEST(OracleSelfCheck, IntegerModel)
{
    // 2.5 and -2.5: ties to even and away; round-to-odd on integers.
    EXPECT_EQ(modelToInt(kF64, 0x4004000000000000, IntTarget::I32, 0, true, false), (Result{2, NX}));
    EXPECT_EQ(modelToInt(kF64, 0x4004000000000000, IntTarget::I32, 4, true, false), (Result{3, NX}));
    EXPECT_EQ(modelToInt(kF64, 0xC004000000000000, IntTarget::I64, 4, false, false),
              (Result{static_cast<uint64_t>(-3), 0}));
    EXPECT_EQ(modelToInt(kF64, 0x4012000000000000, IntTarget::I32, kOdd, true, true),
              (Result{5, NX}));  // 4.5 -> 5
    EXPECT_EQ(modelToInt(kF64, 0x41E0000000000000, IntTarget::I32, 0, true, false),
              (Result{0x7FFFFFFF, NV}));  // 2^31
    EXPECT_EQ(modelToInt(kF64, 0xBFE8000000000000, IntTarget::UI32, 1, true, false), (Result{0, NX}));
    EXPECT_EQ(modelToInt(kF64, 0xBFE8000000000000, IntTarget::UI32, 2, true, false), (Result{0, NV}));
}

// The two oracles agree wherever both exist.
TEST(OracleSelfCheck, ExactRounderAgreesWithHost)
{
    Gen g(0x0AC1E);
    int mismatches = 0;
    for (const Format *f : {&kF16, &kF32, &kF64}) {
        for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Sqrt, Op::MulAdd}) {
            if (op == Op::MulAdd && (f->width == 16 || !hostHasFma()))
                continue;
            for (int mode = 0; mode < 4; ++mode) {
                for (int i = 0; i < 1500 && mismatches < 5; ++i) {
                    uint64_t a = g.operand(*f), b = g.below(2) ? g.near(*f, a) : g.operand(*f), c = g.operand(*f);
                    Result h = hostArith(*f, op, a, b, c, mode), e = exactArith(*f, op, a, b, c, mode);
                    if (!(h == e)) {
                        ++mismatches;
                        ADD_FAILURE() << f->name << " " << opName(op) << " mode " << mode << " a=" << harness::hex(a)
                                      << " b=" << harness::hex(b) << " c=" << harness::hex(c) << "\n  host  "
                                      << describe(h) << "\n  exact " << describe(e);
                    }
                }
            }
        }
        for (const Format *to : {&kF16, &kF32, &kF64}) {
            if (to == f)
                continue;
            for (int mode = 0; mode < 4; ++mode) {
                for (int i = 0; i < 3000 && mismatches < 5; ++i) {
                    uint64_t a = g.operand(*f);
                    Result h = hostConvert(*f, *to, a, mode), e = exactConvert(*f, *to, a, mode);
                    if (!(h == e)) {
                        ++mismatches;
                        ADD_FAILURE() << f->name << " to " << to->name << " mode " << mode << " a=" << harness::hex(a)
                                      << "\n  host  " << describe(h) << "\n  exact " << describe(e);
                    }
                }
            }
        }
    }
}

}  // namespace
