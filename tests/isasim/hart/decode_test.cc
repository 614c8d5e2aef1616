// The opcode table and its decode cache: every row of the instruction table
// decodes to the right one of its eight handler builds, words no row
// matches decode to illegal instruction, the narrowing rows follow their
// extension, and the cache behaves as a 4095-set, 4-way FIFO of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "hart_fixture.h"
#include "riscv/insn_ext.h"
#include "riscv/instructions/insn_rows.h"
#include "riscv/mmu.h"
#include "riscv/trap.h"

namespace {

struct row_t {
  const char* name;
  reg_t match, mask;
  insn_ext_t ext;
  std::vector<insn_case_t> cases;
  insn_func_t builds[8];
};

// The rows of the instruction families the library carries, in table order.
const std::vector<row_t> kRows = [] {
  std::vector<row_t> rows;
  for (const auto& r : implemented_insn_rows()) {
    row_t row{insn_row_name(r.index), r.desc.match, r.desc.mask, r.ext, r.cases, {}};
    for (int k = 0; k < 8; k++) row.builds[k] = r.desc.*insn_desc_t::builds[k];
    rows.push_back(row);
  }
  return rows;
}();

bool matches(const row_t& r, reg_t bits) { return (bits & r.mask) == r.match; }
bool intersect(const row_t& a, const row_t& b) {
  return ((a.match ^ b.match) & a.mask & b.mask) == 0;
}
// Every encoding of `inner` is one of `outer`.
bool inside(const row_t& inner, const row_t& outer) {
  return (outer.mask & ~inner.mask) == 0 && (inner.match & outer.mask) == outer.match;
}
bool narrows_another(size_t i) {
  static const std::vector<bool> narrows = [] {
    std::vector<bool> n(kRows.size(), false);
    for (size_t a = 0; a < kRows.size(); a++)
      for (size_t b = a + 1; b < kRows.size(); b++)
        if (inside(kRows[a], kRows[b])) n[a] = true;
    return n;
  }();
  return narrows[i];
}

const row_t* row_named(const std::string& name) {
  for (const auto& r : kRows)
    if (name == r.name) return &r;
  return nullptr;
}

// The extensions of the parsed ISA admit bits as an instance of row r: its
// column's extensions at the ISA's XLEN (the row's own XLEN is the builds'
// business), or, for a row with cases, one case that matches the bits, at
// its XLEN.  A row whose frame tests its extension itself, or that tests
// none, is admitted.
bool admitted(const isa_parser_t& isa, const row_t& r, reg_t bits) {
  auto has = [&isa](unsigned id) { return isa.extension_enabled(isa_extension_t(id)); };
  const unsigned xlen = isa.get_max_xlen();
  if (r.cases.empty()) return r.ext.admitted_unseen() || r.ext.holds(has, xlen);
  for (const auto& c : r.cases)
    if ((bits & c.mask) == c.match && (!c.ext.xlen || c.ext.xlen == xlen) && c.ext.holds(has, xlen))
      return true;
  return false;
}

// The row a hart decodes bits to: the first matching row in table order
// that its extensions admit, or none (illegal instruction).
const row_t* expected_row(const isa_parser_t& isa, reg_t bits) {
  for (const auto& r : kRows)
    if (matches(r, bits) && admitted(isa, r, bits)) return &r;
  return nullptr;
}

TEST(OpcodeTable, OnlyNarrowingRowsOverlapAndTheyComeFirst) {
  ASSERT_FALSE(kRows.empty());
  size_t narrowing = 0;
  for (size_t i = 0; i < kRows.size(); i++) {
    if (narrows_another(i)) {
      EXPECT_EQ(i, narrowing) << kRows[i].name << " narrows a row but stands after a general row";
      narrowing++;
      continue;
    }
    for (size_t j = i + 1; j < kRows.size(); j++) {
      if (narrows_another(j)) continue;
      EXPECT_FALSE(intersect(kRows[i], kRows[j])) << kRows[i].name << " and " << kRows[j].name;
    }
  }
  // The rows whose encodings lie inside a later row, from the ISA's encoding
  // tables: the RV32 Zcf loads and stores inside RV64's c.ld, c.ldsp, c.sd
  // and c.sdsp; the Zcmp and Zcmt forms inside c.fsdsp; c.ebreak inside
  // c.jalr (rs1 = 0), c.jalr inside c.add and c.jr inside c.mv (rs2 = 0);
  // lpad inside auipc (rd = 0); the Zicfiss forms inside the may-be-operations
  // mop.r.N and mop.rr.N, and inside c.mop.N, which lies inside c.lui.
  const std::set<std::string> want = {
      "c_flw",       "c_flwsp",     "c_fsw",       "c_fswsp",       "cm_push",   "cm_pop",
      "cm_popret",   "cm_popretz",  "cm_mva01s",   "cm_mvsa01",     "cm_jalt",   "c_ebreak",
      "c_jalr",      "c_jr",        "lpad",        "ssrdp",         "sspush_x1", "sspush_x5",
      "sspopchk_x1", "sspopchk_x5", "c_sspush_x1", "c_sspopchk_x5", "c_mop_N"};
  std::set<std::string> got;
  for (size_t i = 0; i < kRows.size(); i++)
    if (narrows_another(i)) got.insert(kRows[i].name);
  EXPECT_EQ(got, want);
  EXPECT_EQ(narrowing, 23u);
}

// ---- every row to its build ---------------------------------------------------------

struct build_case {
  unsigned xlen;
  bool rve;
  bool logged;
};
void PrintTo(const build_case& b, std::ostream* os) {
  *os << "rv" << b.xlen << (b.rve ? "e" : "i") << (b.logged ? " logged" : " fast");
}

std::string isa_string(const build_case& b, bool narrowing_exts) {
  std::string s = b.xlen == 64 ? "rv64" : "rv32";
  s += b.rve ? "e" : "i";
  s += "mafc";
  if (narrowing_exts) s += "_zcmp_zcmt_zicfilp_zicfiss_zimop_zcmop";
  return s;
}

class DecodeEveryRow : public ::testing::TestWithParam<build_case> {};

TEST_P(DecodeEveryRow, RandomOperandsReachTheRowsBuild) {
  const build_case& b = GetParam();
  const int build = insn_desc_t::build_index(b.logged, b.rve, b.xlen == 64);
  std::mt19937_64 rng(0x5eed + build);
  for (bool narrowing_exts : {false, true}) {
    const std::string isa = isa_string(b, narrowing_exts);
    test_hart_t h(isa.c_str());
    if (b.logged) h->enable_log_commits();
    ASSERT_EQ(h->get_xlen(), b.xlen);
    ASSERT_EQ(h->extension_enabled('E'), b.rve);

    for (const auto& r : kRows) {
      const reg_t width = (r.match & 3) == 3 ? 0xffffffff : 0xffff;
      for (int k = 0; k < 6; k++) {
        const reg_t bits = r.match | (rng() & ~r.mask & width);
        const row_t* want = expected_row(h->get_isa(), bits);
        EXPECT_EQ(h->decode_insn(insn_t(bits)), want ? want->builds[build] : &illegal_instruction)
            << isa << ": row " << r.name << ", bits 0x" << std::hex << bits << ", want "
            << (want ? want->name : "illegal");
      }
    }

    // Words that no row matches.
    int unmatched = 0;
    for (int k = 0; k < 5000 && unmatched < 300; k++) {
      reg_t bits = rng() & 0xffffffff;
      if ((bits & 3) != 3) bits &= 0xffff;
      if (bits == 0 || expected_row(h->get_isa(), bits)) continue;
      unmatched++;
      EXPECT_EQ(h->decode_insn(insn_t(bits)), &illegal_instruction) << std::hex << bits;
    }
    EXPECT_GT(unmatched, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, DecodeEveryRow,
    ::testing::Values(build_case{32, false, false}, build_case{64, false, false},
                      build_case{32, true, false}, build_case{64, true, false},
                      build_case{32, false, true}, build_case{64, false, true},
                      build_case{32, true, true}, build_case{64, true, true}),
    [](const auto& info) {
      return std::string(info.param.logged ? "logged" : "fast") + "_rv" +
             std::to_string(info.param.xlen) + (info.param.rve ? "e" : "i");
    });

// ---- the narrowing rows, worked by hand ---------------------------------------------

struct narrow_case {
  const char* isa;
  reg_t bits;
  const char* row;  // nullptr: illegal instruction
};
void PrintTo(const narrow_case& c, std::ostream* os) {
  *os << c.isa << " " << (c.row ? c.row : "illegal");
}

class NarrowingRows : public ::testing::TestWithParam<narrow_case> {};

TEST_P(NarrowingRows, DecodeToTheNamedRow) {
  const narrow_case& c = GetParam();
  test_hart_t h(c.isa);
  if (!c.row) {
    EXPECT_EQ(h->decode_insn(insn_t(c.bits)), &illegal_instruction);
    return;
  }
  const row_t* r = row_named(c.row);
  ASSERT_NE(r, nullptr) << c.row << ": no row of that name in the table";
  EXPECT_EQ(h->decode_insn(insn_t(c.bits)), r->builds[insn_desc_t::build_index(false, false, h->get_xlen() == 64)]);
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, NarrowingRows,
    ::testing::Values(narrow_case{"rv32imafc", 0x6000, "c_flw"},
                      narrow_case{"rv64imafc", 0x6000, "c_ld"},
                      narrow_case{"rv64imac", 0x9002, "c_ebreak"},
                      narrow_case{"rv64imac", 0x8082, "c_jr"},
                      narrow_case{"rv64imac", 0x9006, "c_add"},
                      narrow_case{"rv64i", 0x9002, nullptr},  // no Zca: illegal
                      narrow_case{"rv64i_zicfilp", 0x00000017, "lpad"},
                      narrow_case{"rv64i", 0x00000017, "auipc"},
                      narrow_case{"rv64i_zimop_zicfiss", 0xce104073, "sspush_x1"},
                      narrow_case{"rv64i_zimop", 0xce104073, "mop_rr_N"},
                      narrow_case{"rv64imac_zimop_zcmop_zicfiss", 0x6081, "c_sspush_x1"},
                      narrow_case{"rv64imac_zcmop", 0x6081, "c_mop_N"},
                      narrow_case{"rv64imac", 0x6081, "c_lui"},
                      narrow_case{"rv64imac_zcmp", 0xb802, "cm_push"},
                      narrow_case{"rv64imafdc", 0xb802, "c_fsdsp"},
                      narrow_case{"rv64imac", 0xb802, nullptr}),  // no Zcd: illegal
    [](const auto& info) {
      return std::to_string(info.index) + "_" + (info.param.row ? info.param.row : "illegal");
    });

// ---- legality from the extension column -------------------------------------------

struct legal_case {
  const char* isa;
  reg_t bits;
  const char* row;  // nullptr: illegal instruction
};
void PrintTo(const legal_case& c, std::ostream* os) {
  *os << c.isa << " 0x" << std::hex << c.bits << " " << (c.row ? c.row : "illegal");
}

class ExtensionColumn : public ::testing::TestWithParam<legal_case> {};

// Encodings worked by hand from the instruction formats.
TEST_P(ExtensionColumn, DecodesToTheRowOnlyWhenItsExtensionsAreOn) {
  const legal_case& c = GetParam();
  test_hart_t h(c.isa);
  const int fast = insn_desc_t::build_index(false, false, h->get_xlen() == 64);
  const insn_func_t got = h->decode_insn(insn_t(c.bits));
  if (!c.row) {
    EXPECT_EQ(got, &illegal_instruction);
    return;
  }
  const row_t* r = row_named(c.row);
  ASSERT_NE(r, nullptr) << c.row;
  EXPECT_EQ(got, r->builds[fast]);
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, ExtensionColumn,
    ::testing::Values(
        // A = Zaamo + Zalrsc: each half alone has its own instructions only.
        legal_case{"rv64i_zaamo", 0x00b6252f, "amoadd_w"},   // amoadd.w a0, a1, (a2)
        legal_case{"rv64i_zaamo", 0x1006252f, nullptr},      // lr.w a0, (a2)
        legal_case{"rv64i_zalrsc", 0x1006252f, "lr_w"},
        legal_case{"rv64i_zalrsc", 0x00b6252f, nullptr},
        legal_case{"rv64ia", 0x00b6252f, "amoadd_w"},
        // A row whose extension is off is illegal, not its handler.
        legal_case{"rv64i", 0x02b50533, nullptr},  // mul a0, a0, a1
        legal_case{"rv64im", 0x02b50533, "mul"},
        legal_case{"rv64i_zmmul", 0x02b50533, "mul"},
        legal_case{"rv64i", 0x00c5f553, nullptr},  // fadd.s fa0, fa1, fa2
        legal_case{"rv64if", 0x00c5f553, "fadd_s"},
        // Cases of one row: orc.b (Zbb) among the gorci amounts, rev8 (Zbb or
        // Zbkb) and brev8 (Zbkb) among the grevi amounts, zext.h (Zbb) among
        // pack and packw.
        legal_case{"rv64i_zbb", 0x28755513, "gorci"},  // orc.b a0, a0
        legal_case{"rv64i_zbb", 0x28155513, nullptr},  // gorci a0, a0, 1
        legal_case{"rv64i_zbkb", 0x28755513, nullptr},
        legal_case{"rv64i_zbb", 0x6b855513, "grevi"},   // rev8 a0, a0
        legal_case{"rv64i_zbkb", 0x6b855513, "grevi"},
        legal_case{"rv64i_zbkb", 0x68755513, "grevi"},  // brev8 a0, a0
        legal_case{"rv64i_zbb", 0x68755513, nullptr},
        legal_case{"rv32i_zbb", 0x08054533, "pack"},    // zext.h a0, a0
        legal_case{"rv32i_zbb", 0x08b54533, nullptr},   // pack a0, a0, a1
        legal_case{"rv32i_zbkb", 0x08b54533, "pack"},
        legal_case{"rv64i_zbb", 0x08054533, nullptr},   // RV64: zext.h is packw's
        legal_case{"rv64i_zbb", 0x0805453b, "packw"},
        // One encoding per XLEN: ld is Zilsd's register-pair load on RV32.
        legal_case{"rv64i", 0x00063503, "ld"},  // ld a0, 0(a2)
        legal_case{"rv32i", 0x00063503, nullptr},
        legal_case{"rv32i_zilsd", 0x00063503, "ld"},
        // The vector instructions are V's or any Zve subset's.
        legal_case{"rv64i", 0x022180d7, nullptr},  // vadd.vv v1, v2, v3
        legal_case{"rv64iv", 0x022180d7, "vadd_vv"},
        legal_case{"rv64i_zve32x_zvl128b", 0x022180d7, "vadd_vv"},
        // Zvbb is tested by the vector frame after the vector state: the row
        // decodes whatever the extensions.
        legal_case{"rv64iv", 0x062180d7, "vandn_vv"}),  // vandn.vv v1, v2, v3
    [](const auto& info) { return std::to_string(info.index); });

// The extension state is read at decode: switching an extension off makes a
// decoded instruction illegal at once (decode cache and the memory unit's
// instruction cache alike), and on again legal.
TEST(ExtensionColumn, SwitchingAnExtensionDecidesAfresh) {
  test_hart_t h("rv64i_zba");
  const insn_t add_uw(0x08b5053b);  // add.uw a0, a0, a1
  const insn_func_t row = row_named("add_uw")->builds[insn_desc_t::build_index(false, false, true)];
  const uint8_t code[] = {0x3b, 0x05, 0xb5, 0x08};
  std::copy(std::begin(code), std::end(code), h.sim.mem.begin());
  auto fetched = [&] { return h->get_mmu()->lookup_icache(h.sim.mem_base)->data.func; };
  EXPECT_EQ(h->decode_insn(add_uw), row);
  EXPECT_EQ(fetched(), row);

  h->set_extension_enable(EXT_ZBA, false);
  EXPECT_EQ(fetched(), &illegal_instruction);
  EXPECT_EQ(h->decode_insn(add_uw), &illegal_instruction);

  h->set_extension_enable(EXT_ZBA, true);
  EXPECT_EQ(fetched(), row);
  EXPECT_EQ(h->decode_insn(add_uw), row);
}

TEST(Decode, CatchAllRaisesIllegalInstructionWithTheBits) {
  test_hart_t h("rv64imac");
  insn_func_t f = h->decode_insn(insn_t(0xffffffff));
  ASSERT_EQ(f, &illegal_instruction);
  try {
    f(h.hart.get(), insn_t(0xffffffff), 0x1000);
    FAIL() << "no trap";
  } catch (trap_illegal_instruction& t) {
    EXPECT_EQ(t.cause, 2u);
    EXPECT_EQ(t.tval, 0xffffffffu);
    EXPECT_EQ(t.get_tval(), 0u);
  }
  EXPECT_EQ(insn_desc_t::illegal_instruction.mask, 0u);
  for (auto field : insn_desc_t::builds) EXPECT_EQ(insn_desc_t::illegal_instruction.*field, &illegal_instruction);
}

// ---- the decode cache ------------------------------------------------------------

// Bits 0 lie in set 0, whose empty ways have tag 0: while one of them is
// left, 0 hits it and decodes to the catch-all row although the table has a
// row for it (c_addi4spn).
TEST(DecodeCache, EmptyWaysHoldTagZero) {
  test_hart_t h("rv64imac");
  const row_t* addi4spn = row_named("c_addi4spn");
  ASSERT_NE(addi4spn, nullptr);
  ASSERT_TRUE(matches(*addi4spn, 0));
  const insn_func_t addi4spn_fast = addi4spn->builds[insn_desc_t::build_index(false, false, true)];

  EXPECT_EQ(h->decode_insn(insn_t(0)), &illegal_instruction);
  for (reg_t k = 1; k <= 4; k++) h->decode_insn(insn_t(k * 4095));
  EXPECT_EQ(h->decode_insn(insn_t(0)), addi4spn_fast);
}

// First in, first out: a hit does not keep a way from being replaced.
TEST(DecodeCache, FifoReplacementIgnoresHits) {
  test_hart_t h("rv64imac");
  const insn_func_t addi4spn_fast =
      row_named("c_addi4spn")->builds[insn_desc_t::build_index(false, false, true)];
  h->decode_insn(insn_t(4095));  // ways: 4095, 0, 0, 0
  EXPECT_EQ(h->decode_insn(insn_t(0)), &illegal_instruction);
  h->decode_insn(insn_t(8190));
  h->decode_insn(insn_t(12285));  // ways: 12285, 8190, 4095, 0
  EXPECT_EQ(h->decode_insn(insn_t(0)), &illegal_instruction);
  h->decode_insn(insn_t(16380));  // the last empty way drops out
  EXPECT_EQ(h->decode_insn(insn_t(0)), addi4spn_fast);

  // Rows in other sets are unaffected.
  const row_t* add = row_named("add");
  EXPECT_EQ(h->decode_insn(insn_t(0x00b50533)), add->builds[insn_desc_t::build_index(false, false, true)]);
}

// Reset leaves the decode cache alone: set 0 stays full of other values.
TEST(DecodeCache, KeptAcrossReset) {
  test_hart_t h("rv64imac");
  const insn_func_t addi4spn_fast =
      row_named("c_addi4spn")->builds[insn_desc_t::build_index(false, false, true)];
  for (reg_t k = 1; k <= 4; k++) h->decode_insn(insn_t(k * 4095));
  h->reset();
  EXPECT_EQ(h->decode_insn(insn_t(0)), addi4spn_fast);
}

TEST(DecodeCache, CachedRowFollowsCommitLogging) {
  test_hart_t h("rv64imac");
  const row_t* add = row_named("add");
  const insn_t bits(0x00b50533);  // add a0, a0, a1
  EXPECT_EQ(h->decode_insn(bits), add->builds[insn_desc_t::build_index(false, false, true)]);
  h->enable_log_commits();
  EXPECT_EQ(h->decode_insn(bits), add->builds[insn_desc_t::build_index(true, false, true)]);
}

reg_t custom_add(processor_t*, insn_t, reg_t pc) { return pc + 4; }

TEST(DecodeCache, ExtensionRowsAreSearchedFirst) {
  test_hart_t h("rv64imac");
  const insn_t bits(0x00b50533);
  h->decode_insn(bits);  // cached as the built-in row
  insn_desc_t custom{0x00000033, 0xfe00707f, custom_add, custom_add, custom_add, custom_add,
                     custom_add, custom_add, custom_add, custom_add};
  h->register_insn(custom, true);
  h->build_opcode_map();
  EXPECT_EQ(h->decode_insn(bits), &custom_add);
}

TEST(DecodeDeathTest, RowWithoutEveryBuildIsRefused) {
  test_hart_t h("rv64imac");
  insn_desc_t partial{0x0b, 0x7f, custom_add, custom_add, custom_add, custom_add,
                      custom_add, custom_add, custom_add, nullptr};
  EXPECT_DEATH(h->register_insn(partial, true),
               "desc.fast_rv32i && desc.fast_rv64i && desc.fast_rv32e && desc.fast_rv64e && "
               "desc.logged_rv32i && desc.logged_rv64i && desc.logged_rv32e && desc.logged_rv64e");
}

}  // namespace

namespace {

// A fetch through the memory unit decodes through the hart: a 32-bit
// instruction and a compressed one from the simulator's flat memory.
TEST(DecodeFetch, InstructionCacheRefillDecodes) {
  test_hart_t h("rv64imac");
  const uint8_t code[] = {0x33, 0x05, 0xb5, 0x00,  // add a0, a0, a1
                          0x05, 0x05};             // c.addi a0, 1
  std::copy(std::begin(code), std::end(code), h.sim.mem.begin());
  const int fast64 = insn_desc_t::build_index(false, false, true);

  icache_entry_t entry{};
  h->get_mmu()->refill_icache(h.sim.mem_base, &entry);
  EXPECT_EQ(entry.tag, h.sim.mem_base);
  EXPECT_EQ(entry.data.insn.bits(), 0x00b50533u);
  EXPECT_EQ(entry.data.func, row_named("add")->builds[fast64]);

  h->get_mmu()->refill_icache(h.sim.mem_base + 4, &entry);
  EXPECT_EQ(entry.data.insn.bits(), 0x0505u);
  EXPECT_EQ(entry.data.func, row_named("c_addi")->builds[fast64]);
}

}  // namespace
