// ISA-string and privilege-string parsing: accepted strings with their misa
// value and extension set, rejected strings with their exact error line.
//
// The misa values are worked out by hand from the ISA: MXL in bits 31:30
// (RV32, value 1) or 63:62 (RV64, value 2), and bit n for letter 'A' + n:
//   A 0x1  B 0x2  C 0x4  D 0x8  E 0x10  F 0x20  H 0x80  I 0x100  M 0x1000
//   P 0x8000  Q 0x10000  S 0x40000  U 0x100000  V 0x200000  X 0x800000
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "riscv/isa_parser.h"

namespace {

constexpr reg_t RV32 = reg_t(1) << 30;
constexpr reg_t RV64 = reg_t(2) << 62;

struct accepted_case {
  const char* isa;
  const char* priv;
  reg_t misa;
  std::vector<isa_extension_t> multi;  // every multi-letter id that must be set
  reg_t vlen = 0;
  reg_t elen = 0;
  bool zvf = false;
  bool zvd = false;
  const char* stored = nullptr;  // the stored ISA string when not the input lower-cased
  std::set<std::string> custom = {};
};

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return s;
}

// The extension table a case must produce: its letters (read off the
// expected misa value) and its multi-letter ids, nothing else.
isa_extension_table_t expected_table(const accepted_case& c) {
  isa_extension_table_t t;
  for (unsigned n = 0; n < 26; n++)
    if (c.misa & (reg_t(1) << n))
      t['A' + n] = true;
  for (isa_extension_t id : c.multi)
    t[id] = true;
  // A vector unit (V or a Zve subset) admits the vector instructions.
  if (c.vlen)
    t[EXT_INTERNAL_ZVE] = true;
  return t;
}

std::string names(const isa_extension_table_t& t) {
  std::string out;
  for (unsigned i = 0; i < NUM_ISA_EXTENSIONS; i++)
    if (t[i])
      out += (i >= 'A' && i <= 'Z' ? std::string(1, char(i)) : std::to_string(i)) + " ";
  return out;
}

const std::vector<accepted_case> accepted = {
    // The REF's own configuration.
    {"rv64imaczicsr_zifencei", "MSU", RV64 | 0x141105, {EXT_ZCA, EXT_ZAAMO, EXT_ZALRSC}},
    // The default configuration: Zcd through C and D, no Zcf on RV64.
    {"rv64imafdc_zicntr_zihpm", "MSU", RV64 | 0x14112d,
     {EXT_ZCA, EXT_ZCD, EXT_ZAAMO, EXT_ZALRSC, EXT_ZICNTR, EXT_ZIHPM}},
    // G expands to imafd; upper case is accepted and stored lower-cased.
    {"RV64GC", "MSU", RV64 | 0x14112d, {EXT_ZCA, EXT_ZCD, EXT_ZAAMO, EXT_ZALRSC}, 0, 0, false,
     false, "rv64imafdc"},
    {"rv64g", "msu", RV64 | 0x141129, {EXT_ZAAMO, EXT_ZALRSC}, 0, 0, false, false,
     "rv64imafd"},
    // RV32 with F and C gets Zcf.
    {"rv32imafc", "MSU", RV32 | 0x141125, {EXT_ZCA, EXT_ZCF, EXT_ZAAMO, EXT_ZALRSC}},
    // A repeated letter; versions; one '_' between letters; a trailing '_'.
    {"rv64imm", "MSU", RV64 | 0x141100, {}},
    {"rv64im2p0a2", "MSU", RV64 | 0x141101, {EXT_ZAAMO, EXT_ZALRSC}},
    {"rv64im_", "MSU", RV64 | 0x141100, {}},
    {"rv64i_zba_", "MSU", RV64 | 0x140100, {EXT_ZBA}},
    {"rv64i_", "MSU", RV64 | 0x140100, {}},
    {"rv64im__zba", "MSU", RV64 | 0x141100, {EXT_ZBA}},
    // Every letter the canonical order allows; Q brings D and F, V the vector unit.
    {"rv64imafdqcbpvh", "MSU", RV64 | 0x3591af,
     {EXT_ZCA, EXT_ZCD, EXT_ZAAMO, EXT_ZALRSC, EXT_ZBA, EXT_ZBB, EXT_ZBS}, 128, 64, true, true},
    {"rv64iq", "MSU", RV64 | 0x150128, {}},
    {"rv64iv", "MSU", RV64 | 0x340128, {}, 128, 64, true, true},
    // Base E; privilege strings without S or U.
    {"rv64e", "M", RV64 | 0x10, {}},
    {"rv32ec", "mu", RV32 | 0x100014, {EXT_ZCA}},
    // B and its three parts, both ways; A and its two parts, both ways.
    {"rv64ib", "MSU", RV64 | 0x140102, {EXT_ZBA, EXT_ZBB, EXT_ZBS}},
    {"rv64i_zbs_zbb_zba", "MSU", RV64 | 0x140102, {EXT_ZBA, EXT_ZBB, EXT_ZBS}},
    {"rv64i_zba_zbb", "MSU", RV64 | 0x140100, {EXT_ZBA, EXT_ZBB}},
    {"rv64i_zaamo_zalrsc", "MSU", RV64 | 0x140101, {EXT_ZAAMO, EXT_ZALRSC}},
    {"rv64i_zaamo_zacas_zabha", "MSU", RV64 | 0x140100, {EXT_ZAAMO, EXT_ZACAS, EXT_ZABHA}},
    {"rv64ia_zawrs", "MSU", RV64 | 0x140101, {EXT_ZAAMO, EXT_ZALRSC, EXT_ZAWRS}},
    // Names that set no id.
    {"rv64i_zicsr_zifencei_zihintpause_zihintntl_zicbop_zkt_zvkt", "MSU", RV64 | 0x140100, {}},
    // Half precision and the half-precision moves.
    {"rv64if_zfh", "MSU", RV64 | 0x140120, {EXT_ZFH, EXT_ZFHMIN, EXT_INTERNAL_ZFH_MOVE}},
    {"rv64if_zfhmin", "MSU", RV64 | 0x140120, {EXT_ZFHMIN, EXT_INTERNAL_ZFH_MOVE}},
    {"rv64if_zfbfmin", "MSU", RV64 | 0x140120, {EXT_ZFBFMIN, EXT_INTERNAL_ZFH_MOVE}},
    {"rv64iv_zvfh", "MSU", RV64 | 0x340128,
     {EXT_ZVFH, EXT_ZVFHMIN, EXT_ZFHMIN, EXT_INTERNAL_ZFH_MOVE}, 128, 64, true, true},
    {"rv64iv_zvfbfmin_zvfbfwma", "MSU", RV64 | 0x340128,
     {EXT_ZVFBFMIN, EXT_ZVFBFWMA, EXT_INTERNAL_ZFH_MOVE}, 128, 64, true, true},
    // Compressed groups.
    {"rv32if_zce", "MSU", RV32 | 0x140120, {EXT_ZCA, EXT_ZCB, EXT_ZCMP, EXT_ZCMT, EXT_ZCF}},
    {"rv64if_zce", "MSU", RV64 | 0x140120, {EXT_ZCA, EXT_ZCB, EXT_ZCMP, EXT_ZCMT}},
    {"rv32if_zca_zcf", "MSU", RV32 | 0x140120, {EXT_ZCA, EXT_ZCF}},
    {"rv32ic_zilsd_zclsd", "MSU", RV32 | 0x140104, {EXT_ZCA, EXT_ZILSD, EXT_ZCLSD}},
    // Finx family.
    {"rv64i_zdinx", "MSU", RV64 | 0x140100, {EXT_ZDINX, EXT_ZFINX}},
    {"rv64i_zhinx", "MSU", RV64 | 0x140100, {EXT_ZHINX, EXT_ZHINXMIN, EXT_ZFINX}},
    {"rv64i_zhinxmin", "MSU", RV64 | 0x140100, {EXT_ZHINXMIN, EXT_ZFINX}},
    // Scalar and vector crypto groups.
    {"rv64i_zk", "MSU", RV64 | 0x140100,
     {EXT_ZBKB, EXT_ZBKC, EXT_ZBKX, EXT_ZKND, EXT_ZKNE, EXT_ZKNH, EXT_ZKR}},
    {"rv64i_zkn", "MSU", RV64 | 0x140100,
     {EXT_ZBKB, EXT_ZBKC, EXT_ZBKX, EXT_ZKND, EXT_ZKNE, EXT_ZKNH}},
    {"rv64i_zks", "MSU", RV64 | 0x140100, {EXT_ZBKB, EXT_ZBKC, EXT_ZBKX, EXT_ZKSED, EXT_ZKSH}},
    {"rv64iv_zvkn", "MSU", RV64 | 0x340128, {EXT_ZVKNED, EXT_ZVKNHB, EXT_ZVBB}, 128, 64, true,
     true},
    {"rv64iv_zvknc_zvksg", "MSU", RV64 | 0x340128,
     {EXT_ZVKNED, EXT_ZVKNHB, EXT_ZVBB, EXT_ZVBC, EXT_ZVKSED, EXT_ZVKSH, EXT_ZVKG}, 128, 64,
     true, true},
    {"rv64iv_zvkng", "MSU", RV64 | 0x340128, {EXT_ZVKNED, EXT_ZVKNHB, EXT_ZVBB, EXT_ZVKG}, 128,
     64, true, true},
    {"rv64iv_zvks", "MSU", RV64 | 0x340128, {EXT_ZVKSED, EXT_ZVKSH, EXT_ZVBB}, 128, 64, true,
     true},
    {"rv64iv_zvksc", "MSU", RV64 | 0x340128, {EXT_ZVKSED, EXT_ZVKSH, EXT_ZVBB, EXT_ZVBC}, 128,
     64, true, true},
    // Vector length and element width names.
    {"rv64i_zve32x_zvl64b", "MSU", RV64 | 0x140100, {}, 64, 32},
    {"rv64i_zvl32b_zve32x", "MSU", RV64 | 0x140100, {}, 32, 32},
    {"rv64i_zve64x_zvl4096b", "MSU", RV64 | 0x140100, {}, 4096, 64},
    {"rv64if_zve32f_zvl128b_zvl64b", "MSU", RV64 | 0x140120, {}, 128, 32, true},
    {"rv64if_zve64d_zvl128b", "MSU", RV64 | 0x140120, {}, 128, 64, true, true},
    {"rv64if_zve32f_zve64x_zvl128b", "MSU", RV64 | 0x140120, {}, 128, 64, true},
    {"rv64iv_zvl256b", "MSU", RV64 | 0x340128, {}, 256, 64, true, true},
    {"rv64if_zve32f_zvl128b_zvfhmin", "MSU", RV64 | 0x140120,
     {EXT_ZVFHMIN}, 128, 32, true},
    // Custom extensions.
    {"rv64i_xfoo_xbar", "MSU", RV64 | 0x940100, {}, 0, 0, false, false, nullptr, {"bar", "foo"}},
    {"rv64i_xdummy", "MSU", RV64 | 0x940100, {}},
    {"rv64i_xfoo_xfoo", "MSU", RV64 | 0x940100, {}, 0, 0, false, false, nullptr, {"foo"}},
    // Shadow stacks; the double-trap names; H with S mode.
    {"rv64ic_zimop_zcmop_zicfiss_zicfilp", "MSU", RV64 | 0x140104,
     {EXT_ZCA, EXT_ZIMOP, EXT_ZCMOP, EXT_ZICFISS, EXT_ZICFILP}},
    {"rv64i_zimop_zicfiss", "MSU", RV64 | 0x140100, {EXT_ZIMOP, EXT_ZICFISS}},
    {"rv64i_ssdbltrp_smdbltrp", "MSU", RV64 | 0x140100, {EXT_SSDBLTRP, EXT_SMDBLTRP}},
    {"rv64ih", "MSU", RV64 | 0x140180, {}},
    // Single-id names, a sample across the table.
    {"rv64i_zicond_zicbom_zicboz_sstc_svinval_svnapot_svpbmt_svadu_smstateen_smrnmi", "MSU",
     RV64 | 0x140100,
     {EXT_ZICOND, EXT_ZICBOM, EXT_ZICBOZ, EXT_SSTC, EXT_SVINVAL, EXT_SVNAPOT, EXT_SVPBMT,
      EXT_SVADU, EXT_SMSTATEEN, EXT_SMRNMI}},
    {"rv64i_zmmul_zfa_sdtrig_smepmp_sscofpmf_smcsrind_sscsrind_smcntrpmf_zalasr_ssqosid", "MSU",
     RV64 | 0x140100,
     {EXT_ZMMUL, EXT_ZFA, EXT_SDTRIG, EXT_SMEPMP, EXT_SSCOFPMF, EXT_SMCSRIND, EXT_SSCSRIND,
      EXT_SMCNTRPMF, EXT_ZALASR, EXT_SSQOSID}},
    {"rv64i_smmpm_smnpm_ssnpm_zbc_zknh_zkr_zca_zcb", "MSU", RV64 | 0x140100,
     {EXT_SMMPM, EXT_SMNPM, EXT_SSNPM, EXT_ZBC, EXT_ZKNH, EXT_ZKR, EXT_ZCA, EXT_ZCB}},
};

TEST(IsaParser, AcceptedStrings) {
  for (const accepted_case& c : accepted) {
    SCOPED_TRACE(std::string(c.isa) + " / " + c.priv);
    isa_parser_t p(c.isa, c.priv);
    EXPECT_EQ(p.get_max_xlen(), (c.misa >> 62) == 2 ? 64u : 32u);
    EXPECT_EQ(p.get_max_isa(), c.misa) << std::hex << p.get_max_isa();
    isa_extension_table_t want = expected_table(c);
    EXPECT_EQ(p.get_extension_table(), want)
        << "got  " << names(p.get_extension_table()) << "\nwant " << names(want);
    EXPECT_EQ(p.get_vlen(), c.vlen);
    EXPECT_EQ(p.get_elen(), c.elen);
    EXPECT_EQ(p.get_zvf(), c.zvf);
    EXPECT_EQ(p.get_zvd(), c.zvd);
    EXPECT_EQ(p.get_isa_string(), c.stored ? std::string(c.stored) : lower(c.isa));
    EXPECT_EQ(p.get_extensions(), c.custom);
  }
}

TEST(IsaParser, QueriesByLetterAndId) {
  isa_parser_t p("rv64imaczicsr_zifencei", "MSU");
  EXPECT_TRUE(p.extension_enabled('M'));
  EXPECT_TRUE(p.extension_enabled(isa_extension_t('C')));
  EXPECT_FALSE(p.extension_enabled('F'));
  EXPECT_TRUE(p.extension_enabled(EXT_ZCA));
  EXPECT_TRUE(p.extension_enabled((unsigned char)EXT_ZCA));
  EXPECT_FALSE(p.extension_enabled(EXT_ZCD));
  // 'c' (99) is the id of Zbkx, not the letter C.
  EXPECT_FALSE(p.extension_enabled((unsigned char)'c'));
  EXPECT_FALSE(p.extension_enabled((unsigned char)255));
}

// A successful zvl/zve conversion leaves the caller's errno alone.
TEST(IsaParser, NumberConversionKeepsErrno) {
  errno = 1234;
  isa_parser_t p("rv64i_zvl128b_zve64x", "MSU");
  EXPECT_EQ(errno, 1234);
  EXPECT_EQ(p.get_vlen(), 128u);
}

TEST(IsaParser, PrivilegeStrings) {
  struct {
    const char* priv;
    bool s, u;
  } cases[] = {
      {"m", false, false}, {"M", false, false}, {"mu", false, true},
      {"MU", false, true}, {"msu", true, true}, {"mSu", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.priv);
    isa_parser_t p("rv64i", c.priv);
    EXPECT_EQ(p.extension_enabled('S'), c.s);
    EXPECT_EQ(p.extension_enabled('U'), c.u);
    EXPECT_EQ(p.get_max_isa(), RV64 | 0x100 | (c.s ? 0x40000 : 0) | (c.u ? 0x100000 : 0));
  }
}

// ---- rejected strings -----------------------------------------------------

// The regular expression matching exactly the text s.
std::string literal(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      out += '\\';
    out += c;
  }
  return out;
}

// The whole of standard error: the one error line.
std::string isa_error(const std::string& isa, const std::string& msg) {
  return "^" + literal("error: bad --isa option '" + isa + "'. " + msg) + "\n$";
}

struct rejected_case {
  const char* isa;
  const char* priv;
  const char* message;
};

const rejected_case rejected[] = {
    // Prefix and base.
    {"", "MSU", "ISA strings must begin with RV32 or RV64"},
    {"rv6", "MSU", "ISA strings must begin with RV32 or RV64"},
    {"rv128i", "MSU", "ISA strings must begin with RV32 or RV64"},
    {"rv64", "MSU", "'rv64' must be followed by I, E, or G"},
    {"RV32X", "MSU", "'rv32' must be followed by I, E, or G"},
    // Single letters.
    {"rv64imam", "MSU", "Extension 'm' appears too late in ISA string"},
    {"rv64ica", "MSU", "Extension 'a' appears too late in ISA string"},
    {"rv64ik", "MSU", "Unsupported extension 'k'"},
    {"rv64ig", "MSU", "Unsupported extension 'g'"},
    {"rv64imu", "MSU", "Unsupported extension 'u'"},
    // Layout.
    {"rv64i_m", "MSU", "unsupported extension: m"},
    {"rv64i2p0", "MSU", "can't parse: 2p0"},
    {"rv64i2p1m_a", "MSU", "can't parse: 2p1m_a"},
    {"rv64im-a", "MSU", "can't parse: -a"},
    {"rv64i_zba__zbb", "MSU", "unsupported extension: "},
    {"rv64i_foo", "MSU", "unsupported extension: foo"},
    {"rv64i_zbaa", "MSU", "unsupported extension: zbaa"},
    // Names with conditions.
    {"rv64ima_zfh", "MSU", "'zfh' extension requires 'F'"},
    {"rv64i_zfhmin_f", "MSU", "'zfhmin' extension requires 'F'"},
    {"rv64if_zcf", "MSU", "'Zcf' requires RV32"},
    {"rv64i_zilsd", "MSU", "'Zilsd' requires RV32"},
    {"rv64i_x", "MSU", "single 'X' is not a proper name"},
    // Vector length and element width names.
    {"rv64i_zvl", "MSU", "Invalid Zvl string: zvl"},
    {"rv64i_zvlb", "MSU", "Invalid Zvl string: zvlb"},
    {"rv64i_zvl16b_zve32x", "MSU", "Invalid Zvl string: zvl16b"},
    {"rv64i_zvl96b_zve32x", "MSU", "Invalid Zvl string: zvl96b"},
    {"rv64i_zvl128_zve32x", "MSU", "Invalid Zvl string: zvl128"},
    {"rv64i_zvl12ab", "MSU", "Invalid Zvl string: zvl12ab"},
    {"rv64i_zvl99999999999999999999999b", "MSU",
     "Invalid Zvl string: zvl99999999999999999999999b"},
    {"rv64i_zve", "MSU", "Invalid Zve string: zve"},
    {"rv64i_zve32", "MSU", "Invalid Zve string: zve32"},
    {"rv64i_zve16x", "MSU", "Invalid Zve string: zve16x"},
    {"rv64i_zve32y", "MSU", "Invalid Zve string: zve32y"},
    {"rv64i_zve320x", "MSU", "Invalid Zve string: zve320x"},
    {"rv64i_zvex", "MSU", "Invalid Zve string: zvex"},
    // Derived extensions and consistency checks, in their order.
    {"rv32ifc_zilsd_zclsd", "MSU", "'Zclsd' extension conflicts with 'Zcf' extensions"},
    {"rv32i_zilsd_zclsd", "MSU", "'Zclsd' extension requires 'Zca' and 'Zilsd' extensions"},
    {"rv32ic_zclsd", "MSU", "'Zclsd' extension requires 'Zca' and 'Zilsd' extensions"},
    {"rv64i_zfbfmin", "MSU", "'Zfbfmin' extension requires 'F' extension"},
    {"rv64if_zvfbfmin", "MSU", "'Zvfbfmin/Zvfbfwma' extension requires 'V' extension"},
    {"rv64if_zvfbfwma", "MSU", "'Zvfbfmin/Zvfbfwma' extension requires 'V' extension"},
    {"rv64if_zfinx", "MSU",
     "Zfinx/Zdinx/Zhinx{min} extensions conflict with 'F/D/Q/Zfh{min}' extensions"},
    {"rv64id_zhinxmin", "MSU",
     "Zfinx/Zdinx/Zhinx{min} extensions conflict with 'F/D/Q/Zfh{min}' extensions"},
    {"rv32i_zcf", "MSU", "'Zcf' extension requires 'F' extension"},
    {"rv64i_zcd", "MSU", "'Zcd' extension requires 'D' extension"},
    {"rv64idc_zcmp", "MSU", "Zcmp' and 'Zcmt' extensions are incompatible with 'Zcd' extension"},
    {"rv64id_zcd_zcmt", "MSU",
     "Zcmp' and 'Zcmt' extensions are incompatible with 'Zcd' extension"},
    {"rv32if_zcf", "MSU", "'Zcf/Zcd/Zcb/Zcmp/Zcmt' extensions require 'Zca' extension"},
    {"rv64i_zcb", "MSU", "'Zcf/Zcd/Zcb/Zcmp/Zcmt' extensions require 'Zca' extension"},
    {"rv64i_zacas", "MSU", "'Zacas' extension requires either the 'A' or the 'Zaamo' extension"},
    {"rv64i_zalrsc_zabha", "MSU",
     "'Zabha' extension requires either the 'A' or the 'Zaamo' extension"},
    {"rv64i_zawrs", "MSU", "'Zawrs' extension requires either the 'A' or the 'Zalrsc' extension"},
    {"rv64i_zawrs_zacas", "MSU",
     "'Zacas' extension requires either the 'A' or the 'Zaamo' extension"},
    {"rv64i_zicfiss", "MSU", "'Zicfiss' extension requires 'Zimop' extension"},
    {"rv64ic_zimop_zicfiss", "MSU",
     "'Zicfiss' extension requires 'Zcmop' extension when `Zca` is supported"},
    {"rv64i_zvl8192b_zve64x", "MSU", "Kestin does not currently support VLEN > 4096b"},
    {"rv64iv_zvl8192b", "MSU", "Kestin does not currently support VLEN > 4096b"},
    {"rv64i_zve32x", "MSU", "Invalid Zvl/Zve configuration"},
    {"rv64i_zvl128b", "MSU", "Invalid Zvl/Zve configuration"},
    {"rv64i_zvfhmin", "MSU", "'Zvfhmin' extension requires Zve32f"},
    {"rv64i_zve32x_zvl128b_zvfhmin", "MSU", "'Zvfhmin' extension requires Zve32f"},
    {"rv64i_zvfh", "MSU", "'Zvfhmin' extension requires Zve32f"},
    {"rv64if_zve32d_zvl128b", "MSU", "'ZveXXd' extension requires D"},
    {"rv64i_zve64d_zvl128b", "MSU", "'ZveXXf' extension requires F"},
    {"rv64i_zve32f_zvl128b", "MSU", "'ZveXXf' extension requires F"},
    // H needs S mode.
    {"rv64ih", "MU", "'H' extension requires S mode"},
    {"rv64ih", "m", "'H' extension requires S mode"},
};

void PrintTo(const rejected_case& c, std::ostream* os) { *os << '"' << c.isa << "\" / " << c.priv; }

class IsaParserRejectsDeathTest : public testing::TestWithParam<rejected_case> {};

TEST_P(IsaParserRejectsDeathTest, OneErrorLineThenAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const rejected_case& c = GetParam();
  EXPECT_EXIT(isa_parser_t(c.isa, c.priv), testing::KilledBySignal(SIGABRT),
              isa_error(c.isa, c.message));
}

INSTANTIATE_TEST_SUITE_P(Table, IsaParserRejectsDeathTest, testing::ValuesIn(rejected),
                         [](const testing::TestParamInfo<rejected_case>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(IsaParserDeathTest, BadPrivilegeStrings) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* priv : {"su", "", "MSUX", "s", "um", "mus"}) {
    SCOPED_TRACE(priv);
    EXPECT_EXIT(isa_parser_t("rv64i", priv), testing::KilledBySignal(SIGABRT),
                "^" + literal(std::string("error: bad --priv option ") + priv) + "\n$");
  }
}

// The ISA string is read before the privilege string.
TEST(IsaParserDeathTest, IsaErrorsComeFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(isa_parser_t("rv64ik", "su"), testing::KilledBySignal(SIGABRT),
              isa_error("rv64ik", "Unsupported extension 'k'"));
}

}  // namespace
