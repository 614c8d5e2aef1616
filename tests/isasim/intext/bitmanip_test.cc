// Bit manipulation and conditional zero: every register and immediate form
// against a model written here from the ISA definitions (host bit builtins
// for counts, byte swaps and rotations), in both XLENs; the admission of
// each instruction by its extensions, the screening of the generalised
// rows, and the E and logged builds.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <functional>
#include <iterator>

#include "intext_fixture.h"

namespace {

// One ISA string per XLEN with every extension under test, so any refusal seen with it comes from
// the XLEN alone.
constexpr const char* kAll64 = "rv64i_zba_zbb_zbc_zbs_zbkb_zbkc_zbkx_zicond";
constexpr const char* kAll32 = "rv32i_zba_zbb_zbc_zbs_zbkb_zbkc_zbkx_zicond";

// The model: XLEN-bit operands (zero-extended), an XLEN-bit result.
using model_t = std::function<uint64_t(unsigned xlen, uint64_t a, uint64_t b)>;

// All-ones mask of XLEN bits, used to zero-extend operands for the model.
uint64_t mask(unsigned xlen) { return xlen == 64 ? ~0ull : 0xffffffffull; }
// Rotates right within XLEN bits, through a 32-bit type at XLEN 32 so bits wrap at bit 31.
uint64_t rot_r(unsigned xlen, uint64_t v, unsigned n) {
  return xlen == 64 ? std::rotr(v, int(n)) : std::rotr(uint32_t(v), int(n));
}

// rv32 and rv64 tell at which XLENs the instruction exists; at any other it must raise illegal
// instruction.
struct rr_case {
  const char* name;
  uint32_t match;
  bool rv32, rv64;
  model_t model;
};

// The carry-less products as the ISA's loops define them.
uint64_t clmul_m(unsigned xlen, uint64_t a, uint64_t b) {
  // Low XLEN bits of the carry-less product: each set bit i of b adds a << i with XOR.
  uint64_t r = 0;
  for (unsigned i = 0; i < xlen; i++)
    if ((b >> i) & 1) r ^= a << i;
  return r & mask(xlen);
}
uint64_t clmulh_m(unsigned xlen, uint64_t a, uint64_t b) {
  uint64_t r = 0;
  // High half of the product: the bits of a << i that land at XLEN or above are a >> (XLEN - i); i
  // = 0 adds none, and starting at 1 keeps the shift amount below 64.
  for (unsigned i = 1; i < xlen; i++)
    if ((b >> i) & 1) r ^= a >> (xlen - i);
  return r;
}
uint64_t clmulr_m(unsigned xlen, uint64_t a, uint64_t b) {
  uint64_t r = 0;
  for (unsigned i = 0; i < xlen; i++)
    if ((b >> i) & 1) r ^= a >> (xlen - i - 1);
  return r;
}
// Each w-bit lane of b picks a w-bit lane of a by index; for XLEN 32 and w = 8, index 4 starts at
// bit 32, past the register, and gives 0.
uint64_t xperm_m(unsigned xlen, uint64_t a, uint64_t b, unsigned w) {
  uint64_t r = 0;
  for (unsigned i = 0; i < xlen; i += w) {
    const uint64_t idx = (b >> i) & ((1ull << w) - 1);
    const uint64_t lane = idx * w < xlen ? (a >> (idx * w)) & ((1ull << w) - 1) : 0;
    r |= lane << i;
  }
  return r;
}
// Reads an XLEN-bit value as signed, so at XLEN 32 0x80000000 compares below 0.
int64_t sgn(unsigned xlen, uint64_t v) { return xlen == 64 ? int64_t(v) : int64_t(int32_t(v)); }

// Each model receives zero-extended XLEN-bit operands and returns the unsigned result; sign
// extension of the W forms and at XLEN 32 is applied by the test.
const rr_case kRR[] = {
    {"sh1add", INSN_sh1add, true, true, [](unsigned, uint64_t a, uint64_t b) { return (a << 1) + b; }},
    {"sh2add", INSN_sh2add, true, true, [](unsigned, uint64_t a, uint64_t b) { return (a << 2) + b; }},
    {"sh3add", INSN_sh3add, true, true, [](unsigned, uint64_t a, uint64_t b) { return (a << 3) + b; }},
    {"add_uw", INSN_add_uw, false, true, [](unsigned, uint64_t a, uint64_t b) { return uint64_t(uint32_t(a)) + b; }},
    {"sh1add_uw", INSN_sh1add_uw, false, true,
     [](unsigned, uint64_t a, uint64_t b) { return (uint64_t(uint32_t(a)) << 1) + b; }},
    {"sh2add_uw", INSN_sh2add_uw, false, true,
     [](unsigned, uint64_t a, uint64_t b) { return (uint64_t(uint32_t(a)) << 2) + b; }},
    {"sh3add_uw", INSN_sh3add_uw, false, true,
     [](unsigned, uint64_t a, uint64_t b) { return (uint64_t(uint32_t(a)) << 3) + b; }},
    {"andn", INSN_andn, true, true, [](unsigned, uint64_t a, uint64_t b) { return a & ~b; }},
    {"orn", INSN_orn, true, true, [](unsigned, uint64_t a, uint64_t b) { return a | ~b; }},
    {"xnor", INSN_xnor, true, true, [](unsigned, uint64_t a, uint64_t b) { return ~(a ^ b); }},
    {"max", INSN_max, true, true,
     [](unsigned x, uint64_t a, uint64_t b) { return sgn(x, a) > sgn(x, b) ? a : b; }},
    {"min", INSN_min, true, true,
     [](unsigned x, uint64_t a, uint64_t b) { return sgn(x, a) < sgn(x, b) ? a : b; }},
    {"maxu", INSN_maxu, true, true, [](unsigned, uint64_t a, uint64_t b) { return a > b ? a : b; }},
    {"minu", INSN_minu, true, true, [](unsigned, uint64_t a, uint64_t b) { return a < b ? a : b; }},
    {"rol", INSN_rol, true, true,
     [](unsigned x, uint64_t a, uint64_t b) { return rot_r(x, a, unsigned(x - b % x) % x); }},
    {"ror", INSN_ror, true, true, [](unsigned x, uint64_t a, uint64_t b) { return rot_r(x, a, unsigned(b % x)); }},
    {"rolw", INSN_rolw, false, true,
     [](unsigned, uint64_t a, uint64_t b) { return uint64_t(std::rotl(uint32_t(a), int(b % 32))); }},
    {"rorw", INSN_rorw, false, true,
     [](unsigned, uint64_t a, uint64_t b) { return uint64_t(std::rotr(uint32_t(a), int(b % 32))); }},
    {"packh", INSN_packh, true, true, [](unsigned, uint64_t a, uint64_t b) { return ((b & 0xff) << 8) | (a & 0xff); }},
    {"pack", INSN_pack, true, true,
     [](unsigned x, uint64_t a, uint64_t b) {
       // h is half of XLEN; b's bits above the half shifted past XLEN are dropped later, by
       // sign-extension from bit 31 at XLEN 32 or by the 64-bit type at XLEN 64.
       const unsigned h = x / 2;
       return ((b << h) | (a & (mask(x) >> h)));
     }},
    {"packw", INSN_packw, false, true,
     [](unsigned, uint64_t a, uint64_t b) { return ((b & 0xffff) << 16) | (a & 0xffff); }},
    {"clmul", INSN_clmul, true, true, clmul_m},
    {"clmulh", INSN_clmulh, true, true, clmulh_m},
    {"clmulr", INSN_clmulr, true, true, clmulr_m},
    {"bclr", INSN_bclr, true, true, [](unsigned x, uint64_t a, uint64_t b) { return a & ~(1ull << (b % x)); }},
    {"bext", INSN_bext, true, true, [](unsigned x, uint64_t a, uint64_t b) { return (a >> (b % x)) & 1; }},
    {"binv", INSN_binv, true, true, [](unsigned x, uint64_t a, uint64_t b) { return a ^ (1ull << (b % x)); }},
    {"bset", INSN_bset, true, true, [](unsigned x, uint64_t a, uint64_t b) { return a | (1ull << (b % x)); }},
    {"xperm4", INSN_xperm4, true, true, [](unsigned x, uint64_t a, uint64_t b) { return xperm_m(x, a, b, 4); }},
    {"xperm8", INSN_xperm8, true, true, [](unsigned x, uint64_t a, uint64_t b) { return xperm_m(x, a, b, 8); }},
    {"czero_eqz", INSN_czero_eqz, true, true, [](unsigned, uint64_t a, uint64_t b) { return b ? a : 0; }},
    {"czero_nez", INSN_czero_nez, true, true, [](unsigned, uint64_t a, uint64_t b) { return b ? 0 : a; }},
};

// Unary forms (rs2 field part of the encoding) and the immediate forms, with
// the immediate in the shamt field.
struct r_case {
  const char* name;
  // The immediate is already OR-ed into the shamt field by sh(), so the same bits are run at both
  // XLENs.
  uint32_t bits;  // match with the immediate placed
  bool rv32, rv64;
  std::function<uint64_t(unsigned xlen, uint64_t a)> model;
};

// Each byte becomes 0xff if any of its bits is set, otherwise 0.
uint64_t orc_b(unsigned x, uint64_t a) {
  uint64_t r = 0;
  for (unsigned i = 0; i < x; i += 8)
    if ((a >> i) & 0xff) r |= 0xffull << i;
  return r;
}
uint64_t brev8_m(unsigned x, uint64_t a) {
  uint64_t r = 0;
  for (unsigned i = 0; i < x; i++)
    if ((a >> i) & 1) r |= 1ull << ((i & ~7u) + 7 - (i & 7));
  return r;
}
// Interleaves the two halves of a 32-bit value: bit i of the low half goes to bit 2i and bit i of
// the high half to bit 2i + 1.
uint64_t zip_m(uint64_t a) {
  uint64_t r = 0;
  for (unsigned i = 0; i < 16; i++) r |= ((a >> i) & 1) << (2 * i) | ((a >> (i + 16)) & 1) << (2 * i + 1);
  return r;
}
// The inverse of zip_m: even bits gather into the low half and odd bits into the high half.
uint64_t unzip_m(uint64_t a) {
  uint64_t r = 0;
  for (unsigned i = 0; i < 16; i++) r |= ((a >> (2 * i)) & 1) << i | ((a >> (2 * i + 1)) & 1) << (i + 16);
  return r;
}
// Places an immediate in the shamt field, bits 20 and up.
constexpr uint32_t sh(unsigned n) { return n << 20; }

// Rows for orc.b, rev8, brev8, zip and unzip use the generalised encodings with the immediate that
// names them; the bseti, bclri and bexti rows carry an immediate of 32 or more, and at XLEN 32 the
// model keeps only its low five bits, so 33 acts as 1.
const r_case kR[] = {
    {"clz", INSN_clz, true, true, [](unsigned x, uint64_t a) -> uint64_t {
       return x == 64 ? std::countl_zero(a) : std::countl_zero(uint32_t(a));
     }},
    {"ctz", INSN_ctz, true, true, [](unsigned x, uint64_t a) -> uint64_t {
       return x == 64 ? std::countr_zero(a) : std::countr_zero(uint32_t(a));
     }},
    {"cpop", INSN_cpop, true, true, [](unsigned, uint64_t a) -> uint64_t { return std::popcount(a); }},
    {"clzw", INSN_clzw, false, true, [](unsigned, uint64_t a) -> uint64_t { return std::countl_zero(uint32_t(a)); }},
    {"ctzw", INSN_ctzw, false, true, [](unsigned, uint64_t a) -> uint64_t { return std::countr_zero(uint32_t(a)); }},
    {"cpopw", INSN_cpopw, false, true, [](unsigned, uint64_t a) -> uint64_t { return std::popcount(uint32_t(a)); }},
    {"sext_b", INSN_sext_b, true, true, [](unsigned, uint64_t a) { return uint64_t(int64_t(int8_t(a))); }},
    {"sext_h", INSN_sext_h, true, true, [](unsigned, uint64_t a) { return uint64_t(int64_t(int16_t(a))); }},
    {"zext_h_rv32", INSN_pack, true, false, [](unsigned, uint64_t a) { return a & 0xffff; }},
    {"zext_h_rv64", INSN_packw, false, true, [](unsigned, uint64_t a) { return a & 0xffff; }},
    {"orc_b", INSN_gorci | sh(7), true, true, orc_b},
    {"rev8_rv64", INSN_grevi | sh(56), false, true, [](unsigned, uint64_t a) { return __builtin_bswap64(a); }},
    {"rev8_rv32", INSN_grevi | sh(24), true, false,
     [](unsigned, uint64_t a) { return uint64_t(__builtin_bswap32(uint32_t(a))); }},
    {"brev8", INSN_grevi | sh(7), true, true, brev8_m},
    {"zip", INSN_shfli | sh(15), true, false, [](unsigned, uint64_t a) { return zip_m(a); }},
    {"unzip", INSN_unshfli | sh(15), true, false, [](unsigned, uint64_t a) { return unzip_m(a); }},
    {"rori_0", INSN_rori, true, true, [](unsigned x, uint64_t a) { return rot_r(x, a, 0); }},
    {"rori_13", INSN_rori | sh(13), true, true, [](unsigned x, uint64_t a) { return rot_r(x, a, 13); }},
    {"rori_31", INSN_rori | sh(31), true, true, [](unsigned x, uint64_t a) { return rot_r(x, a, 31); }},
    {"rori_63", INSN_rori | sh(63), false, true, [](unsigned x, uint64_t a) { return rot_r(x, a, 63); }},
    {"roriw_5", INSN_roriw | sh(5), false, true,
     [](unsigned, uint64_t a) { return uint64_t(std::rotr(uint32_t(a), 5)); }},
    {"slli_uw_40", INSN_slli_uw | sh(40), false, true, [](unsigned, uint64_t a) { return uint64_t(uint32_t(a)) << 40; }},
    {"bseti_33", INSN_bseti | sh(33), true, true,
     [](unsigned x, uint64_t a) { return a | (1ull << (x == 64 ? 33 : 1)); }},
    {"bclri_63", INSN_bclri | sh(63), true, true,
     [](unsigned x, uint64_t a) { return a & ~(1ull << (x == 64 ? 63 : 31)); }},
    {"binvi_7", INSN_binvi | sh(7), true, true, [](unsigned, uint64_t a) { return a ^ (1ull << 7); }},
    {"bexti_32", INSN_bexti | sh(32), true, true,
     [](unsigned x, uint64_t a) { return (a >> (x == 64 ? 32 : 0)) & 1; }},
};

// Corner values around 0, 31, 32, 63 and the byte and word boundaries, then 12 pseudo-random
// values; the same list comes out on every call, so any failure repeats.
std::vector<uint64_t> operands() {
  std::vector<uint64_t> v = {0,
                             1,
                             2,
                             0x3f,
                             0x40,
                             0xff,
                             0x7fffffff,
                             0x80000000,
                             0xffffffff,
                             0x100000000,
                             0x8000000000000000,
                             0xffffffffffffffff,
                             0x0123456789abcdef,
                             0xfedcba9876543210,
                             0x0706050403020100};
  // Fixed seed for three xorshift steps per value, so the operands are always the same 27.
  uint64_t s = 0x9e3779b97f4a7c15;
  for (int i = 0; i < 12; i++) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    v.push_back(s);
  }
  return v;
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes an underscore.
std::string test_name(std::string n) {
  for (auto& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

class BitmanipRR : public ::testing::TestWithParam<std::tuple<rr_case, unsigned>> {};

TEST_P(BitmanipRR, MatchesTheIsaModel) {
  const auto& [c, xlen] = GetParam();
  intcore_fixture_t f(xlen == 64 ? kAll64 : kAll32);
  const auto ops = operands();
  for (uint64_t a : ops) {
    for (uint64_t b : ops) {
      const uint64_t az = a & mask(xlen), bz = b & mask(xlen);
      // A row that does not exist at this XLEN is checked once for illegal instruction, and the
      // return then ends the whole test, not just this pair.
      if ((xlen == 64 && !c.rv64) || (xlen == 32 && !c.rv32)) {
        // The pc goes back to the start before each try so that the trap is raised from a known
        // place.
        f.st().pc = f.start;
        const auto t = f.try_exec(with_regs(c.match, 12, 10, 11));
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->cause, 2u);
        return;
      }
      // The W forms write their 32-bit result sign-extended.
      uint64_t want = c.model(xlen, az, bz);
      const std::string n = c.name;
      // At XLEN 32 every result is held sign-extended from bit 31, and so is each 32-bit result of
      // rolw, rorw and packw at XLEN 64.
      if (xlen == 32 || n == "rolw" || n == "rorw" || n == "packw") want = sext32(want);
      EXPECT_EQ(run_rr(f, c.match, a, b), want) << c.name << std::hex << " a=0x" << a << " b=0x" << b;
    }
  }
}

// Every row runs at both XLENs, named like sh1add_rv64.
INSTANTIATE_TEST_SUITE_P(Table, BitmanipRR, ::testing::Combine(::testing::ValuesIn(kRR), ::testing::Values(32u, 64u)),
                         [](const auto& info) {
                           return test_name(std::get<0>(info.param).name) + "_rv" +
                                  std::to_string(std::get<1>(info.param));
                         });

class BitmanipR : public ::testing::TestWithParam<std::tuple<r_case, unsigned>> {};

TEST_P(BitmanipR, MatchesTheIsaModel) {
  const auto& [c, xlen] = GetParam();
  intcore_fixture_t f(xlen == 64 ? kAll64 : kAll32);
  const std::string n = c.name;
  if ((xlen == 64 && !c.rv64) || (xlen == 32 && !c.rv32)) {
    // zext.h has one row per XLEN, each with a different encoding, so the row for the other XLEN
    // is skipped rather than expected to trap.
    if (n.rfind("zext_h", 0) == 0) GTEST_SKIP() << "zext.h is the other row at this XLEN";
    const auto t = f.try_exec(with_regs(c.bits, 12, 10));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, 2u);
    EXPECT_EQ(t->tval, with_regs(c.bits, 12, 10));
    return;
  }
  // In this table the names with a w are clzw, ctzw, cpopw, roriw_5 and slli_uw_40; the last is
  // left out of the sign extension below, since its result reaches past bit 31.
  const bool word = n.find('w') != std::string::npos && n != "rev8_rv64";
  for (uint64_t a : operands()) {
    uint64_t want = c.model(xlen, a & mask(xlen));
    // For example clzw of 0 gives 32 and needs no change, while roriw_5 can set bit 31, which must
    // spread into the upper word.
    if (xlen == 32 || (word && n != "slli_uw_40")) want = sext32(want);
    if (n == "zext_h_rv64") want &= 0xffff;
    EXPECT_EQ(run_rr(f, c.bits, a, 0, false), want) << c.name << std::hex << " a=0x" << a;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BitmanipR, ::testing::Combine(::testing::ValuesIn(kR), ::testing::Values(32u, 64u)),
                         [](const auto& info) {
                           return test_name(std::get<0>(info.param).name) + "_rv" +
                                  std::to_string(std::get<1>(info.param));
                         });

// Which extension admits an encoding, and the screening of the generalised
// rows: executes (true) or raises illegal instruction with the bits as trap
// value (false).
struct admit_case {
  const char* isa;
  uint32_t bits;
  bool executes;
};

// Each row names what its encoding is and why it is refused or admitted; a generalised immediate
// other than the named amounts must be refused.
const admit_case kAdmit[] = {
    {"rv64i_zbb", 0x28705013, true},         // orc.b
    {"rv64i_zbb", 0x28605013, false},        // gorci amount 6
    {"rv64i_zbkb", 0x28705013, false},       // orc.b is Zbb only
    {"rv64i_zbkb", 0x6b805013, true},        // rev8
    {"rv64i_zbkb", 0x69805013, false},       // amount 24 at XLEN 64
    {"rv32i_zbkb", 0x69805013, true},        // rev8 at XLEN 32
    {"rv32i_zbb", 0x6b805013, false},        // amount 56 at XLEN 32
    {"rv64i_zbb", 0x68705013, false},        // brev8 needs Zbkb
    {"rv64i_zbkb", 0x68705013, true},        // brev8
    {"rv32i_zbkb", 0x08f01013, true},        // zip
    {"rv32i_zbkb", 0x08e01013, false},       // shfli amount 14
    {"rv64i_zbkb", 0x08f01013, false},       // zip is XLEN 32 only
    {"rv32i_zbkb", 0x08f05013, true},        // unzip
    {"rv32i_zbb", INSN_pack | (10 << 15), true},            // zext.h
    {"rv32i_zbb", INSN_pack | (10 << 15) | (1 << 20), false},  // pack needs Zbkb
    {"rv64i_zbb", INSN_packw | (10 << 15), true},           // zext.h at XLEN 64
    {"rv64i_zbb", INSN_pack | (10 << 15), false},           // pack at XLEN 64: Zbkb only
    {"rv64i_zbb", INSN_packw | (10 << 15) | (1 << 20), false},
    {"rv64i_zbkc", INSN_clmulr, false},
    {"rv64i_zbkc", INSN_clmul, true},
    {"rv64i_zbkc", INSN_clmulh, true},
    {"rv64i_zbc", INSN_clmulr, true},
    {"rv32i_zbs", INSN_bseti | sh(33), true},  // bit 25 ignored
    {"rv32i_zbb", INSN_rori | sh(33), false},  // refused at XLEN 32
    {"rv64i_zbb", INSN_rori | sh(63), true},
    {"rv64i_zbkb", INSN_rolw, true},
    {"rv64i_zbkb", INSN_andn, true},
    {"rv64i_zbb", INSN_packh, false},
    {"rv64i_zba", INSN_clz, false},
    {"rv64i_zbb", INSN_sh1add, false},
    {"rv64i_zbs", INSN_xperm8, false},
    {"rv64i_zbkx", INSN_xperm4, true},
    {"rv64i_zbb", INSN_czero_eqz, false},
    {"rv64i_zicond", INSN_czero_nez, true},
    {"rv64i", INSN_sh1add_uw, false},
    {"rv64i_zba", INSN_sh1add_uw, true},
    {"rv64i_zk", INSN_xperm8, true},    // Zk through Zbkx
};

class BitmanipAdmission : public ::testing::TestWithParam<admit_case> {};

TEST_P(BitmanipAdmission, ExtensionAndScreening) {
  const admit_case& c = GetParam();
  intcore_fixture_t f(c.isa);
  f.x(10) = 0x1234;
  // Placing x5 in rd (bits 11:7) lets a refused encoding be shown to leave x5 at zero.
  const auto t = f.try_exec(c.bits | (5 << 7));
  if (c.executes) {
    EXPECT_FALSE(t.has_value()) << std::hex << c.bits;
  } else {
    ASSERT_TRUE(t.has_value()) << std::hex << c.bits;
    EXPECT_EQ(t->cause, 2u);
    EXPECT_EQ(t->tval, c.bits | (5 << 7));
    EXPECT_EQ(f.x(5), 0u) << "nothing written";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BitmanipAdmission, ::testing::ValuesIn(kAdmit));

TEST(Bitmanip, EdgeValuesWorkedByHand) {
  intcore_fixture_t f64(kAll64);
  intcore_fixture_t f32(kAll32);
  // clz of zero is XLEN, and ctzw looks only at the low word, so 0x100000000 gives 32.
  EXPECT_EQ(run_rr(f64, INSN_clz, 0, 0, false), 64u);
  EXPECT_EQ(run_rr(f32, INSN_clz, 0, 0, false), 32u);
  EXPECT_EQ(run_rr(f64, INSN_ctzw, 0x100000000, 0, false), 32u);
  // rev8 at XLEN 32 moves the byte 0xff to the top, and the result is then sign-extended from bit
  // 31.
  EXPECT_EQ(run_rr(f32, INSN_grevi | sh(24), 0xff, 0, false), 0xffffffffff000000u);
  // bext uses only the low six bits of rs2 at XLEN 64, so 0xffffffff selects bit 63.
  EXPECT_EQ(run_rr(f64, INSN_bext, 0x8000000000000000, 0xffffffff), 1u) << "index 63";
  // Lanes of rs2 from byte 0: indexes 0, 1, 0 and 4 pick 0x11, 0x22, 0x11 and, past the 32-bit
  // register, 0.
  EXPECT_EQ(run_rr(f32, INSN_xperm8, 0x44332211, 0x04000100), 0x00112211u) << "byte index 4 gives 0";
  // Byte 0 of rs2 is 7 and picks 0x88; every other byte is index 0 and picks 0x11.
  EXPECT_EQ(run_rr(f64, INSN_xperm8, 0x8877665544332211, 0x07), 0x1111111111111188u) << "byte 7 is rs1's top byte";
  // czero with rs2 = x0.
  f64.x(6) = 0x77;
  f64.st().pc = f64.start;
  // With rs2 = x0 the condition is always zero: czero.eqz writes 0 and czero.nez passes rs1
  // through.
  f64.exec(with_regs(INSN_czero_eqz, 5, 6, 0));
  EXPECT_EQ(f64.x(5), 0u);
  f64.exec(with_regs(INSN_czero_nez, 5, 6, 0));
  EXPECT_EQ(f64.x(5), 0x77u);
}

TEST(Bitmanip, EBuildsRefuseHighRegistersBeforeAnyEffect) {
  intcore_fixture_t f("rv32e_zbb");
  f.x(1) = 5;
  f.x(2) = 7;
  // Each encoding names one register at x16 or above, in rd, rs1, rs2 or the unary rd; each raises
  // illegal instruction with the word as trap value.
  for (uint32_t bits : {with_regs(INSN_max, 16, 1, 2), with_regs(INSN_max, 3, 17, 2), with_regs(INSN_max, 3, 1, 18),
                        with_regs(INSN_clz, 20, 1)}) {
    const auto t = f.try_exec(bits);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, 2u);
    EXPECT_EQ(t->tval, bits);
  }
  // The legal form still works afterwards: max(5, 7) is 7.
  f.exec(with_regs(INSN_max, 3, 1, 2));
  EXPECT_EQ(f.x(3), 7u);
}

TEST(Bitmanip, LoggedBuildLogsTheWriteAlsoForX0) {
  intcore_fixture_t f(kAll64);
  f.hart->enable_log_commits();
  f.x(1) = 0xf0;
  // cpop of 0xf0 is 4; with rd = x0 the write is logged under key 0 with the value 4, but x0 stays
  // zero.
  f.exec(with_regs(INSN_cpop, 0, 1));
  ASSERT_EQ(f.st().reg_write_log.size(), 1u);
  EXPECT_EQ(f.st().reg_write_log.begin()->first, 0u);
  EXPECT_EQ(f.st().reg_write_log.begin()->second.v[0], 4u);
  EXPECT_EQ(f.x(0), 0u);
  f.st().reg_write_log.clear();
  f.exec(with_regs(INSN_cpop, 7, 1));
  // For a real destination the log key is the register number shifted left by four.
  ASSERT_EQ(f.st().reg_write_log.count(7 << 4), 1u);
  EXPECT_EQ(f.x(7), 4u);
}

// The self-checking program: the hart computes every operation on the
// operand pairs placed in memory; the results are checked here against the
// models above (host bit builtins).
TEST(BitmanipProgram, ResultsMatchHostBuiltins) {
  std::ifstream in(std::string(INTEXT_PROGRAM_DIR) + "/bitmanip.bin", std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(image.empty());
  for (bool logged : {false, true}) {
    intcore_fixture_t f("rv64imac_zba_zbb_zbc_zbs_zbkb_zbkx_zicond");
    memcpy(f.host(RAM), image.data(), image.size());
    const auto ops = operands();
    // The program reads a count at INPUT followed by 16-byte (a, b) pairs, writes one doubleword
    // per operation per pair from OUTPUT on, and sets DONE when it has finished.
    const reg_t INPUT = RAM + 0x10000, OUTPUT = RAM + 0x11000, DONE = RAM + 0x10ff8;
    std::vector<std::pair<uint64_t, uint64_t>> pairs;
    // b is drawn from the same list at index (7i + 3) mod 27, so pair 0 is (0, 0x3f), mixing the
    // corners with the random values.
    for (size_t i = 0; i < ops.size(); i++) pairs.push_back({ops[i], ops[(i * 7 + 3) % ops.size()]});
    f.wr_mem<uint64_t>(INPUT, pairs.size());
    for (size_t i = 0; i < pairs.size(); i++) {
      f.wr_mem<uint64_t>(INPUT + 8 + 16 * i, pairs[i].first);
      f.wr_mem<uint64_t>(INPUT + 16 + 16 * i, pairs[i].second);
    }
    if (logged) f.hart->enable_log_commits();
    // At most 100 batches of 1000 steps, stopping early once DONE is set.
    for (int i = 0; i < 100 && !f.rd_mem<uint32_t>(DONE); i++) f.hart->step(1000);
    ASSERT_EQ(f.rd_mem<uint32_t>(DONE), 1u) << "pc 0x" << std::hex << f.st().pc;
    // This list must stay in the program's output order, since results are matched by position
    // alone.
    const std::vector<std::pair<const char*, std::function<uint64_t(uint64_t, uint64_t)>>> want = {
        {"clz", [](uint64_t a, uint64_t) -> uint64_t { return std::countl_zero(a); }},
        {"ctz", [](uint64_t a, uint64_t) -> uint64_t { return std::countr_zero(a); }},
        {"cpop", [](uint64_t a, uint64_t) -> uint64_t { return std::popcount(a); }},
        {"rev8", [](uint64_t a, uint64_t) { return uint64_t(__builtin_bswap64(a)); }},
        {"orc.b", [](uint64_t a, uint64_t) { return orc_b(64, a); }},
        {"brev8", [](uint64_t a, uint64_t) { return brev8_m(64, a); }},
        {"sext.b", [](uint64_t a, uint64_t) { return uint64_t(int64_t(int8_t(a))); }},
        {"zext.h", [](uint64_t a, uint64_t) { return a & 0xffff; }},
        {"clmul", [](uint64_t a, uint64_t b) { return clmul_m(64, a, b); }},
        {"clmulh", [](uint64_t a, uint64_t b) { return clmulh_m(64, a, b); }},
        {"clmulr", [](uint64_t a, uint64_t b) { return clmulr_m(64, a, b); }},
        {"max", [](uint64_t a, uint64_t b) { return int64_t(a) > int64_t(b) ? a : b; }},
        {"minu", [](uint64_t a, uint64_t b) { return a < b ? a : b; }},
        {"rol", [](uint64_t a, uint64_t b) { return std::rotl(a, int(b % 64)); }},
        {"rorw", [](uint64_t a, uint64_t b) { return sext32(std::rotr(uint32_t(a), int(b % 32))); }},
        {"andn", [](uint64_t a, uint64_t b) { return a & ~b; }},
        {"xnor", [](uint64_t a, uint64_t b) { return ~(a ^ b); }},
        {"bext", [](uint64_t a, uint64_t b) { return (a >> (b % 64)) & 1; }},
        {"binv", [](uint64_t a, uint64_t b) { return a ^ (1ull << (b % 64)); }},
        {"sh2add", [](uint64_t a, uint64_t b) { return (a << 2) + b; }},
        {"add.uw", [](uint64_t a, uint64_t b) { return uint64_t(uint32_t(a)) + b; }},
        {"pack", [](uint64_t a, uint64_t b) { return (b << 32) | uint32_t(a); }},
        {"xperm4", [](uint64_t a, uint64_t b) { return xperm_m(64, a, b, 4); }},
        {"xperm8", [](uint64_t a, uint64_t b) { return xperm_m(64, a, b, 8); }},
        {"czero.eqz", [](uint64_t a, uint64_t b) { return b ? a : 0; }},
        {"czero.nez", [](uint64_t a, uint64_t b) { return b ? 0 : a; }},
    };
    reg_t out = OUTPUT;
    for (const auto& [a, b] : pairs) {
      for (const auto& [name, model] : want) {
        EXPECT_EQ(f.rd_mem<uint64_t>(out), model(a, b)) << name << std::hex << " a=0x" << a << " b=0x" << b;
        // The output address moves eight bytes per operation, so each pair takes one doubleword
        // for every entry of want.
        out += 8;
      }
    }
  }
}

}  // namespace
