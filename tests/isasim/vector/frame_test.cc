// The vector handler frame: every vector row of the table without a vector
// unit, with VS Off and with vill; the register-group and overlap rules on
// cases worked by hand; the builds (E limit inside the loop, RV32 pc and
// scalar); the configuration entry and vstart; element results worked from
// the ISA; mask bits at VLEN 32.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "vector_fixture.h"

namespace {

// Rows admitted by a vector extension: the vector unit's own rows.
bool is_vector_row(const insn_row_t& r) {
  // Scans every clause of the row's extension requirement and answers true as soon as any clause
  // names 'V', so a row that can also be reached through some other extension still counts.
  for (const auto& c : r.ext.clause)
    for (unsigned id : c.id)
      if (id == 'V') return true;
  return false;
}
// Matches by exact name, so the three configuration rows are found whatever their encodings are.
bool is_config_row(const insn_row_t& r) {
  const std::string n = insn_row_name(r.index);
  return n == "vsetvli" || n == "vsetivli" || n == "vsetvl";
}
// Whole-register loads, stores and moves run whatever vtype holds.
bool is_whole_register_row(const insn_row_t& r) {
  // std::regex_match needs the whole name to match, so longer names that merely contain one of
  // these are not taken. The pattern is compiled once because it is static.
  static const std::regex whole("vl[1248]re(8|16|32|64)_v|vs[1248]r_v|vmv[1248]r_v");
  return std::regex_match(insn_row_name(r.index), whole);
}
// The row's pattern with free operand fields filled: vd v8, vs2 v16, vs1 /
// rs1 24 (x24 or v24), vm 1 where free.
reg_t sample_bits(const insn_row_t& r) {
  reg_t bits = r.desc.match;
  // The free fields are rd (bits 11:7), rs1 (19:15), rs2 (24:20) and vm (bit 25).
  const reg_t fields = (31u << 7) | (31u << 15) | (31u << 20) | (1u << 25);
  // 8, 16 and 24 are multiples of 8, so even at LMUL 8 the groups v8-v15, v16-v23 and v24-v31 are
  // each aligned and do not overlap.
  const reg_t wanted = (8u << 7) | (24u << 15) | (16u << 20) | (1u << 25);
  // Only bits that the row's mask leaves free take the wanted value. Bits the row fixes keep
  // whatever match holds.
  return bits | (wanted & fields & ~r.desc.mask);
}

// Collects pointers into the rows that implemented_insn_rows answers, in table order.
std::vector<const insn_row_t*> vector_rows() {
  std::vector<const insn_row_t*> v;
  for (const auto& r : implemented_insn_rows())
    if (is_vector_row(r)) v.push_back(&r);
  return v;
}

// Runs each vector row through all eight builds on a hart with no vector unit. Each build must
// throw trap_illegal_instruction with tval equal to the bits, and must leave mstatus and the write
// log untouched. Any other exception type is not caught and fails the test.
TEST(vector_frame, every_vector_row_traps_without_a_vector_unit) {
  vector_fixture_t f("rv64imac");
  ASSERT_EQ(f.vu().VLEN, 0u);
  const auto rows = vector_rows();
  ASSERT_FALSE(rows.empty());
  for (const insn_row_t* r : rows) {
    const reg_t bits = sample_bits(*r);
    SCOPED_TRACE(insn_row_name(r->index));
    // mstatus is read once per row and then compared after every build, so a build that changed it
    // would also be seen by the builds after it.
    const reg_t mstatus = f.st().mstatus->read();
    // The int is cast straight to build_t, which walks the eight builds in enum order.
    for (int b = 0; b < 8; ++b) {
      f.st().reg_write_log.clear();
      try {
        build_of(r->desc, build_t(b))(f.hart.get(), insn_t(bits), VRAM);
        ADD_FAILURE() << "no trap in build " << b;
      } catch (trap_illegal_instruction& t) {
        EXPECT_EQ(t.tval, bits);
      }
      EXPECT_EQ(f.st().mstatus->read(), mstatus);
      EXPECT_TRUE(f.st().reg_write_log.empty());
    }
  }
}

TEST(vector_frame, every_vector_row_traps_with_vs_off_and_vs_stays_off) {
  vector_fixture_t f("rv64gcv");
  // SEW 8, LMUL 1, vl 16. This lets the test check after each trap that vl stayed at 16.
  f.config(vtype_of(0, 0), 16);
  const auto before = f.regfile();
  for (const insn_row_t* r : vector_rows()) {
    SCOPED_TRACE(insn_row_name(r->index));
    // VS is switched Off again before every row, so a row that had turned VS Dirty would not hide
    // a later row.
    f.vs(0);
    f.st().reg_write_log.clear();
    const auto trap = f.run(sample_bits(*r));
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
    // The trap must come before VS becomes Dirty and before the configuration entry is logged.
    EXPECT_EQ(f.vs(), 0u);
    EXPECT_FALSE(f.marker_logged());
    EXPECT_EQ(f.vu().vl->read(), 16u);
  }
  // One comparison across all rows, the configuration rows included, shows that no trapping row
  // wrote a vector register.
  EXPECT_EQ(f.regfile(), before);
}

TEST(vector_frame, vill_traps_except_the_configuration_and_whole_register_rows) {
  vector_fixture_t f("rv64gcv");
  for (const insn_row_t* r : vector_rows()) {
    // Whole-register rows are skipped because they run whatever vtype holds, so vill does not trap
    // them.
    if (is_whole_register_row(*r)) continue;
    SCOPED_TRACE(insn_row_name(r->index));
    // Sets every bit but bit 63, which is a reserved type, so set_vl sets vill. This is redone for
    // each row because a configuration row clears vill.
    f.config(~reg_t(0) >> 1, 16);  // reserved: vill
    ASSERT_TRUE(f.vu().vill);
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto trap = f.run(sample_bits(*r));
    // Configuration rows must run with vill set, because they are what clears it.
    if (is_config_row(*r)) {
      EXPECT_FALSE(trap.has_value()) << "a configuration instruction is the way out of vill";
      continue;
    }
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
    EXPECT_EQ(f.vs(), 1u);
    EXPECT_FALSE(f.marker_logged());
  }
}

// ---- shape checks worked by hand -------------------------------------------------------
struct shape_case_t {
  // What the case shows, used as the trace label.
  const char* what;
  uint32_t bits;
  // Raw vtype field values passed to vtype_of, not SEW and LMUL themselves.
  unsigned sew_field, lmul_field;
  // Whether the encoding must run without a trap at this vtype.
  bool legal;
};

// funct6 values and funct3 of the encodings used below.
constexpr uint32_t F_VADD = 0x00, F_VXOR = 0x0b, F_VADC = 0x10, F_VMADC = 0x11, F_VSBC = 0x12, F_VMERGE = 0x17,
                   F_VMSEQ = 0x18, F_VXUNARY0 = 0x12;
// The vs1 field values that pick the zero-extend variant inside the VXUNARY0 group. Below them are
// the vlmul field values: 0 to 3 for LMUL 1 to 8, and 7 for 1/2.
constexpr unsigned ZEXT_VF8 = 2, ZEXT_VF4 = 4, ZEXT_VF2 = 6;
constexpr unsigned L1 = 0, L2 = 1, L4 = 2, L8 = 3, LF2 = 7;

// Each case is enc_v(funct6, vm, vs2, vs1, funct3, vd), where vm false means masked. Take
// vzext.vf8 at LMUL 8 with vd 8: the destination group is v8-v15 and the source EMUL is 1. Source
// v15 is the top register of that group and is legal, while v14 is not. Take a compare at LMUL 8
// with vs2 8: vd 8 is the lowest register of the source group and is legal, vd 11 is not, and vd 7
// lies outside. Take vzext.vf4 at LMUL 2: the source EMUL is 1/2, so even v3 at the top of v2-v3
// is illegal.
const shape_case_t kShapes[] = {
    {"masked vxor.vv into v0, even at vl 0 below", enc_v(F_VXOR, false, 2, 4, OPIVV, 0), 0, L1, false},
    {"unmasked vxor.vv into v0", enc_v(F_VXOR, true, 2, 4, OPIVV, 0), 0, L1, true},
    {"LMUL 2, vd odd", enc_v(F_VADD, true, 2, 4, OPIVV, 3), 0, L2, false},
    {"LMUL 2, vs2 odd", enc_v(F_VADD, true, 3, 4, OPIVV, 2), 0, L2, false},
    {"LMUL 2, vs1 odd", enc_v(F_VADD, true, 2, 5, OPIVV, 4), 0, L2, false},
    {"LMUL 2, rs1 field odd in .vx", enc_v(F_VADD, true, 2, 5, OPIVX, 4), 0, L2, true},
    {"LMUL 1/2, odd registers", enc_v(F_VADD, true, 3, 5, OPIVV, 7), 0, LF2, true},
    {"vzext.vf2 at SEW 8", enc_v(F_VXUNARY0, true, 4, ZEXT_VF2, OPMVV, 2), 0, L1, false},
    {"vzext.vf8 at SEW 32", enc_v(F_VXUNARY0, true, 8, ZEXT_VF8, OPMVV, 2), 2, L1, false},
    {"vzext.vf2 LMUL 2, source in the upper half", enc_v(F_VXUNARY0, true, 3, ZEXT_VF2, OPMVV, 2), 1, L2, true},
    {"vzext.vf2 vd = vs2", enc_v(F_VXUNARY0, true, 2, ZEXT_VF2, OPMVV, 2), 1, L2, false},
    {"vzext.vf4 LMUL 2, EMUL 1/2 may not overlap", enc_v(F_VXUNARY0, true, 3, ZEXT_VF4, OPMVV, 2), 2, L2, false},
    {"vzext.vf8 LMUL 8, source at the top", enc_v(F_VXUNARY0, true, 15, ZEXT_VF8, OPMVV, 8), 3, L8, true},
    {"vzext.vf8 LMUL 8, source short of the top", enc_v(F_VXUNARY0, true, 14, ZEXT_VF8, OPMVV, 8), 3, L8, false},
    {"vzext.vf4 LMUL 4, source outside", enc_v(F_VXUNARY0, true, 1, ZEXT_VF4, OPMVV, 4), 2, L4, true},
    {"compare LMUL 8, vd = vs2", enc_v(F_VMSEQ, true, 8, 0, OPIVV, 8), 0, L8, true},
    {"compare LMUL 8, vd inside vs2", enc_v(F_VMSEQ, true, 8, 0, OPIVV, 11), 0, L8, false},
    {"compare LMUL 8, vd just below vs2", enc_v(F_VMSEQ, true, 8, 16, OPIVV, 7), 0, L8, true},
    {"compare LMUL 8, vd inside vs1", enc_v(F_VMSEQ, true, 8, 16, OPIVV, 17), 0, L8, false},
    {"compare LMUL 2, vs2 odd even when vd = vs2", enc_v(F_VMSEQ, true, 3, 0, OPIVV, 3), 0, L2, false},
    {"compare LMUL 1/2, anything", enc_v(F_VMSEQ, true, 3, 5, OPIVV, 4), 0, LF2, true},
    {"masked compare into v0", enc_v(F_VMSEQ, false, 8, 16, OPIVV, 0), 0, L1, true},
    {"vadc.vvm into v0", enc_v(F_VADC, false, 2, 4, OPIVV, 0), 0, L1, false},
    {"vsbc.vxm into v0", enc_v(F_VSBC, false, 2, 4, OPIVX, 0), 0, L1, false},
    {"vmerge.vim into v0", enc_v(F_VMERGE, false, 2, 4, OPIVI, 0), 0, L1, false},
    {"vadc.vvm LMUL 2, vd odd", enc_v(F_VADC, false, 2, 4, OPIVV, 3), 0, L2, false},
    {"vadc.vvm sources may be v0", enc_v(F_VADC, false, 0, 0, OPIVV, 2), 0, L1, true},
    {"vmadc.vvm into v0", enc_v(F_VMADC, false, 2, 4, OPIVV, 0), 0, L1, true},
    {"vmadc.vv LMUL 2, vd inside vs2", enc_v(F_VMADC, true, 2, 4, OPIVV, 3), 0, L2, false},
    {"vmadc.vv LMUL 2, vd = vs2", enc_v(F_VMADC, true, 2, 4, OPIVV, 2), 0, L2, true},
};

// Each case gets a fresh fixture, so VS starts at Initial and no state carries over from the case
// before.
TEST(vector_frame, register_group_rules) {
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.what);
    vector_fixture_t f("rv64gcv");
    // Illegal cases run at vl 0 and legal ones at vl 4. A trap at vl 0 shows that the shape checks
    // come before the vl-0 path.
    f.config(vtype_of(c.sew_field, c.lmul_field), c.legal ? 4 : 0);
    ASSERT_FALSE(f.vu().vill);
    const auto before = f.regfile();
    const auto trap = f.run(c.bits);
    if (c.legal) {
      EXPECT_FALSE(trap.has_value());
      continue;
    }
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
    // The trap value is the instruction bits.
    EXPECT_EQ(trap->tval, c.bits);
    // The trap must come before the configuration entry turns VS Dirty.
    EXPECT_EQ(f.vs(), 1u);
    EXPECT_FALSE(f.marker_logged());
  }
}

// ---- vector state checks and the configuration entry ---------------------------------------
TEST(vector_frame, nonzero_vstart_traps_and_keeps_vstart) {
  // This is vadd.vv v6, v2, v4 at SEW 8 and vl 16. write_raw puts 3 into vstart directly, without
  // running a CSR instruction.
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 16);
  f.vu().vstart->write_raw(3);
  const auto trap = f.run(enc_v(F_VADD, true, 2, 4, OPIVV, 6));
  ASSERT_TRUE(trap.has_value());
  // The trap must leave vstart as it was, not reset it to 0.
  EXPECT_EQ(f.vu().vstart->read(), 3u);
  EXPECT_EQ(f.vs(), 1u);
}

// At vl 0 no element runs. Even so, the instruction still commits: VS becomes Dirty, the marker is
// logged and vstart is written.
TEST(vector_frame, vl_zero_writes_nothing_yet_commits) {
  vector_fixture_t f("rv64gcv");
  // Commit logging must be on, or neither the marker nor the vstart entry is recorded.
  f.hart->enable_log_commits();
  f.config(vtype_of(0, 0), 0);
  const auto before = f.regfile();
  f.st().reg_write_log.clear();
  ASSERT_FALSE(f.run(enc_v(F_VADD, true, 2, 4, OPIVV, 6)).has_value());
  EXPECT_EQ(f.regfile(), before);
  EXPECT_EQ(f.vs(), 3u);
  EXPECT_TRUE(f.marker_logged());
  EXPECT_TRUE(f.logged_vregs().empty());
  // Log keys hold the kind in the low four bits and the CSR number above them, the same layout
  // that logged_vregs decodes.
  EXPECT_EQ(f.st().reg_write_log.count((reg_t(csr_num::vstart) << 4) | COMMIT_LOG_CSR), 1u) << "vstart written 0";
}

// All 16 mask bits in v0 are zero, so every element of vadd.vv v6, v2, v2, v0.t is inactive and v6
// must keep its bytes.
TEST(vector_frame, masked_with_v0_clear_writes_nothing) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 16);
  memset(f.vreg(0), 0, 16);
  memset(f.vreg(2), 0x11, 16);
  const auto before = f.regfile();
  ASSERT_FALSE(f.run(enc_v(F_VADD, false, 2, 2, OPIVV, 6)).has_value());
  EXPECT_EQ(f.regfile(), before);
  EXPECT_EQ(f.vu().vstart->read(), 0u);
}

// ---- builds -------------------------------------------------------------------------------
TEST(vector_frame, e_builds_test_rs1_at_the_first_active_element) {
  for (build_t b : {FAST_RV32E, FAST_RV64E, LOGGED_RV32E, LOGGED_RV64E}) {
    SCOPED_TRACE(int(b));
    vector_fixture_t f("rv64gcv");
    const uint32_t vx = enc_v(F_VXOR, false, 2, 20, OPIVX, 4);  // masked vxor.vx v4, v2, x20
    memset(f.vreg(0), 0, 16);
    f.config(vtype_of(0, 0), 16);
    // With all of v0 clear, no element is active and x20 is never read.
    EXPECT_FALSE(f.run(vx, b).has_value()) << "every element masked off";
    f.config(vtype_of(0, 0), 0);
    EXPECT_FALSE(f.run(vx, b).has_value()) << "vl 0";
    f.config(vtype_of(0, 0), 16);
    // Byte 1 bit 2 of v0 is mask bit 8 + 2 = 10.
    f.vreg(0)[1] = 0x04;  // element 10 active
    // VS is reset to Initial so that the Dirty seen after the trap must come from this run's
    // configuration entry.
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto before = f.regfile();
    const auto trap = f.run(vx, b);
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->tval, vx);
    EXPECT_EQ(f.regfile(), before);
    // The configuration entry, which sets VS Dirty and logs the marker, comes before the element
    // loop, so it survives the trap raised inside that loop.
    EXPECT_EQ(f.vs(), 3u) << "the configuration entry stands";
    EXPECT_TRUE(f.marker_logged());
    // .vv and .vi forms read no x register
    EXPECT_FALSE(f.run(enc_v(F_VXOR, true, 2, 20, OPIVV, 4), b).has_value());
    EXPECT_FALSE(f.run(enc_v(F_VXOR, true, 2, 20, OPIVI, 4), b).has_value());
  }
}

// An RV32 hart at SEW 64 with vl 2 runs vadd.vx v4, v2, x5 on a zeroed v2. This puts the scalar's
// 64-bit extension straight into element 0.
TEST(vector_frame, rv32_builds_wrap_the_pc_and_see_x_sign_extended) {
  vector_fixture_t f("rv32gcv");
  f.config(vtype_of(3, 0), 2);  // SEW 64
  // The register holds 0x80000001 sign-extended to 64 bits, as RV32 keeps x values.
  f.x(5) = reg_t(int64_t(int32_t(0x80000001)));
  memset(f.vreg(2), 0, 16);
  ASSERT_FALSE(f.run(enc_v(F_VADD, true, 2, 5, OPIVX, 4), LOGGED_RV32I, 0xfffffffcull).has_value());
  // In the RV32 build, 0xfffffffc + 4 wraps to 0.
  EXPECT_EQ(f.next_pc, 0u);
  // At SEW 64 the scalar is sign-extended from XLEN, so element 0 is 0xffffffff80000001.
  EXPECT_EQ(f.get(4, 0, 64), 0xffffffff80000001ull);
  ASSERT_FALSE(f.run(enc_v(F_VADD, true, 2, 5, OPIVX, 4), FAST_RV32I, 0x7ffffffcull).has_value());
  // 0x7ffffffc + 4 = 0x80000000, which the RV32 build holds sign-extended.
  EXPECT_EQ(f.next_pc, 0xffffffff80000000ull);
}

// ---- element results worked from the ISA ------------------------------------------------------
struct value_case_t {
  const char* what;
  uint32_t funct6;
  uint32_t funct3;
  unsigned sew;
  // Element 0 of vs2 (v2), the vs1 element or x value, and the prior value of vd (v6), which the
  // multiply-add cases read.
  uint64_t vs2, vs1_or_x, vd_old;
  unsigned imm;  // the five bits 19:15 of a .vi form
  uint64_t expect;
};

// F_VMUL and F_VSLL share 0x25, and F_VMADD and F_VSRA share 0x29. The funct3 of each case (OPMVV
// or OPIVV) selects which one runs.
constexpr uint32_t F_VSUB = 0x02, F_VRSUB = 0x03, F_VAND = 0x09, F_VSLL = 0x25, F_VSRL = 0x28, F_VSRA = 0x29,
                   F_VMULH = 0x27, F_VMULHU = 0x24, F_VMULHSU = 0x26, F_VMUL = 0x25, F_VDIV = 0x21, F_VDIVU = 0x20,
                   F_VREM = 0x23, F_VREMU = 0x22, F_VMACC = 0x2d, F_VMADD = 0x29, F_VNMSAC = 0x2f, F_VNMSUB = 0x2b,
                   F_VMAX = 0x07, F_VMAXU = 0x06, F_VMIN = 0x05, F_VMINU = 0x04;
constexpr uint64_t M1 = ~0ull;

// Shift counts use only the low log2(SEW) bits: 65 & 7 = 1 at SEW 8, and 40 gives 0, 8, 8 and 40
// at SEW 8, 16, 32 and 64. The .vi shifts take the five bits unsigned, so 31 at SEW 16 is 31 & 15
// = 15. Other .vi forms sign-extend, so 0x10 is -16 and 0x1f is -1, and -1 - 0x1234 = 0xedcb. In
// vdiv 0x80 / 0xff, -128 / -1 overflows, giving -128 with remainder 0. vmacc is 1 + 2*3, vmadd is
// 1*2 + 3, vnmsac is 1 - 6, and vnmsub is 3 - 1*2.
const value_case_t kValues[] = {
    {"vadd 0x7f + 1", F_VADD, OPIVV, 8, 0x7f, 1, 0, 0, 0x80},
    {"vadd wraps at 64", F_VADD, OPIVV, 64, M1, 1, 0, 0, 0},
    {"vadd.vx 0x1ff adds 0xff", F_VADD, OPIVX, 8, 5, 0x1ff, 0, 0, 4},
    {"vrsub.vi -1 complements", F_VRSUB, OPIVI, 16, 0x1234, 0, 0, 0x1f, 0xedcb},
    {"vrsub.vx x0 negates", F_VRSUB, OPIVX, 32, 5, 0, 0, 0, 0xfffffffb},
    {"vand.vi -16 at 64", F_VAND, OPIVI, 64, 0x123456789abcdefull, 0, 0, 0x10, 0x123456789abcde0ull},
    {"vxor.vi -16 at 8", F_VXOR, OPIVI, 8, 0x0f, 0, 0, 0x10, 0xff},
    {"vxor.vi -16 at 64", F_VXOR, OPIVI, 64, 0, 0, 0, 0x10, 0xfffffffffffffff0ull},
    {"vsll.vx 65 shifts 1 at 8", F_VSLL, OPIVX, 8, 0x41, 65, 0, 0, 0x82},
    {"vsll.vx 40 shifts 0 at 8", F_VSLL, OPIVX, 8, 0x41, 40, 0, 0, 0x41},
    {"vsll.vx 40 shifts 8 at 16", F_VSLL, OPIVX, 16, 0x41, 40, 0, 0, 0x4100},
    {"vsll.vx 40 shifts 8 at 32", F_VSLL, OPIVX, 32, 0x41, 40, 0, 0, 0x4100},
    {"vsll.vx 40 shifts 40 at 64", F_VSLL, OPIVX, 64, 0x41, 40, 0, 0, 0x41ull << 40},
    {"vsrl.vi 1 on 0x80", F_VSRL, OPIVI, 8, 0x80, 0, 0, 1, 0x40},
    {"vsra.vi 1 on 0x80", F_VSRA, OPIVI, 8, 0x80, 0, 0, 1, 0xc0},
    {"vsll.vv by SEW is by 0", F_VSLL, OPIVV, 8, 0x5a, 8, 0, 0, 0x5a},
    {"vsrl.vi 31 at 64 shifts 31", F_VSRL, OPIVI, 64, M1, 0, 0, 31, 0x1ffffffff},
    {"vsrl.vi 31 at 16 shifts 15", F_VSRL, OPIVI, 16, 0x8000, 0, 0, 31, 1},
    {"vmulh -128 * -128", F_VMULH, OPMVV, 8, 0x80, 0x80, 0, 0, 0x40},
    {"vmulhu ones * ones at 64", F_VMULHU, OPMVV, 64, M1, M1, 0, 0, 0xfffffffffffffffeull},
    {"vmulhsu -1 * (2^64 - 1)", F_VMULHSU, OPMVV, 64, M1, M1, 0, 0, M1},
    {"vmulhsu 1 * (2^64 - 1)", F_VMULHSU, OPMVV, 64, 1, M1, 0, 0, 0},
    {"vmul.vx 0x10002 at 16", F_VMUL, OPMVX, 16, 0x1234, 0x10002, 0, 0, 0x2468},
    {"vdiv by zero", F_VDIV, OPMVV, 32, 7, 0, 0, 0, 0xffffffff},
    {"vdivu by zero", F_VDIVU, OPMVV, 64, 7, 0, 0, 0, M1},
    {"vrem by zero", F_VREM, OPMVV, 16, 0x8123, 0, 0, 0, 0x8123},
    {"vremu by zero", F_VREMU, OPMVV, 8, 0x93, 0, 0, 0, 0x93},
    {"vdiv 0x80 / 0xff", F_VDIV, OPMVV, 8, 0x80, 0xff, 0, 0, 0x80},
    {"vrem 0x80 / 0xff", F_VREM, OPMVV, 8, 0x80, 0xff, 0, 0, 0},
    {"vdivu 0x80 / 0xff", F_VDIVU, OPMVV, 8, 0x80, 0xff, 0, 0, 0},
    {"vremu 0x80 / 0xff", F_VREMU, OPMVV, 8, 0x80, 0xff, 0, 0, 0x80},
    {"vdiv -7 / 2", F_VDIV, OPMVV, 16, 0xfff9, 2, 0, 0, 0xfffd},
    {"vrem -7 / 2", F_VREM, OPMVV, 16, 0xfff9, 2, 0, 0, 0xffff},
    {"vdiv 7 / -2", F_VDIV, OPMVV, 16, 7, 0xfffe, 0, 0, 0xfffd},
    {"vrem 7 / -2", F_VREM, OPMVV, 16, 7, 0xfffe, 0, 0, 1},
    {"vdiv.vx 0x100 is zero at 8", F_VDIV, OPMVX, 8, 9, 0x100, 0, 0, 0xff},
    {"vmacc 1 + 2 * 3", F_VMACC, OPMVV, 32, 3, 2, 1, 0, 7},
    {"vmadd 1 * 2 + 3", F_VMADD, OPMVV, 32, 3, 2, 1, 0, 5},
    {"vnmsac 1 - 2 * 3", F_VNMSAC, OPMVV, 32, 3, 2, 1, 0, 0xfffffffb},
    {"vnmsub 3 - 1 * 2", F_VNMSUB, OPMVV, 32, 3, 2, 1, 0, 1},
    {"vmax 0xff, 1", F_VMAX, OPIVV, 8, 0xff, 1, 0, 0, 1},
    {"vmaxu 0xff, 1", F_VMAXU, OPIVV, 8, 0xff, 1, 0, 0, 0xff},
    {"vmin 0xff, 1", F_VMIN, OPIVV, 8, 0xff, 1, 0, 0, 0xff},
    {"vminu 0xff, 1", F_VMINU, OPIVV, 8, 0xff, 1, 0, 0, 1},
};

TEST(vector_frame, element_results) {
  for (const auto& c : kValues) {
    SCOPED_TRACE(c.what);
    vector_fixture_t f("rv64gcv");
    // ctz(sew) - 3 turns 8, 16, 32 and 64 into fields 0 to 3. vl 1 means only element 0 is
    // computed.
    f.config(vtype_of(unsigned(__builtin_ctz(c.sew)) - 3, 0), 1);
    f.put(2, 0, c.sew, c.vs2);
    // put keeps only sew bits, while x7 gets the full value. That is why the .vx case with 0x1ff
    // at SEW 8 adds 0xff, and the .vx case with 0x100 divides by zero.
    f.put(4, 0, c.sew, c.vs1_or_x);
    f.put(6, 0, c.sew, c.vd_old);
    f.x(7) = c.vs1_or_x;
    // The second source field is the immediate for .vi forms, x7 for .vx forms, and v4 for .vv
    // forms.
    const unsigned src = c.funct3 == OPIVI ? c.imm : (c.funct3 == OPIVX || c.funct3 == OPMVX) ? 7 : 4;
    ASSERT_FALSE(f.run(enc_v(c.funct6, true, 2, src, c.funct3, 6)).has_value());
    EXPECT_EQ(f.get(6, 0, c.sew), c.expect);
  }
}

TEST(vector_frame, carry_borrow_and_merge_corners) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(3, 0), 2);  // SEW 64, two elements
  // Writes one carry or borrow computation into mask v6 and answers bit 0. Setting v6 byte 0 to
  // 0xfe clears bit 0 first, so a stale 1 cannot pass. The carry-in is mask bit 0 of v0.
  auto carry = [&](uint32_t funct6, bool vm, uint64_t a, uint64_t b, bool cin) {
    f.put(2, 0, 64, a);
    f.put(4, 0, 64, b);
    f.vreg(0)[0] = cin;
    f.vreg(6)[0] = 0xfe;
    EXPECT_FALSE(f.run(enc_v(funct6, vm, 2, 4, OPIVV, 6)).has_value());
    return f.vreg(6)[0] & 1;
  };
  EXPECT_EQ(carry(F_VMADC, false, M1, M1, true), 1);
  EXPECT_EQ(carry(F_VMADC, false, M1, 0, true), 1);
  EXPECT_EQ(carry(F_VMADC, false, M1, 0, false), 0);
  EXPECT_EQ(carry(F_VMADC, true, M1, 0, true), 0) << "vmadc.vv ignores v0";
  // funct6 0x13 is vmsbc. 5 - 5 - 1 borrows.
  EXPECT_EQ(carry(0x13, false, 5, 5, true), 1) << "vmsbc.vvm equal operands, borrow-in";
  EXPECT_EQ(carry(0x13, false, 5, 5, false), 0);

  f.config(vtype_of(1, 0), 8);  // SEW 16
  f.put(2, 0, 16, 0);
  f.put(4, 0, 16, 0);
  f.vreg(0)[0] = 1;
  ASSERT_FALSE(f.run(enc_v(F_VSBC, false, 2, 4, OPIVV, 6)).has_value());
  // vsbc.vvm computes 0 - 0 - 1 at SEW 16, giving 0xffff.
  EXPECT_EQ(f.get(6, 0, 16), 0xffffu);

  // vmadc.vi -1 at SEW 8: carry for vs2 >= 1, and for 0 with the carry-in
  f.config(vtype_of(0, 0), 16);
  // Elements 0 to 7 are 0 and elements 8 to 15 are 1. v0 = 0x0f0f gives a carry-in to elements 0-3
  // and 8-11. Adding 0xff carries for elements 0-3 (0 + 0xff + 1) and for all of 8-15, which gives
  // 0xff0f. Without the carry-in only 8-15 carry, which gives 0xff00.
  for (int i = 0; i < 16; ++i) f.put(2, i, 8, i < 8 ? 0 : 1);
  f.vreg(0)[0] = 0x0f;
  f.vreg(0)[1] = 0x0f;
  ASSERT_FALSE(f.run(enc_v(F_VMADC, false, 2, 0x1f, OPIVI, 6)).has_value());
  EXPECT_EQ(f.get(6, 0, 16), 0xff0fu);
  ASSERT_FALSE(f.run(enc_v(F_VMADC, true, 2, 0x1f, OPIVI, 6)).has_value());
  EXPECT_EQ(f.get(6, 0, 16), 0xff00u);

  // vmadc.vvm into v0: each element takes its carry-in from v0 as it was
  for (int i = 0; i < 16; ++i) f.put(2, i, 8, 0xff);
  for (int i = 0; i < 16; ++i) f.put(4, i, 8, 0);
  f.vreg(0)[0] = 0xa5;
  f.vreg(0)[1] = 0x3c;
  ASSERT_FALSE(f.run(enc_v(F_VMADC, false, 2, 4, OPIVV, 0)).has_value());
  EXPECT_EQ(f.get(0, 0, 16), 0x3ca5u);

  // vmerge.vim -16 at SEW 64
  f.config(vtype_of(3, 0), 2);
  // v0 = 0x2 makes element 0 take vs2 (1) and element 1 take the immediate -16, sign-extended to
  // 64 bits.
  f.put(2, 0, 64, 1);
  f.put(2, 1, 64, 2);
  f.vreg(0)[0] = 0x2;
  ASSERT_FALSE(f.run(enc_v(F_VMERGE, false, 2, 0x10, OPIVI, 6)).has_value());
  EXPECT_EQ(f.get(6, 0, 64), 1u);
  EXPECT_EQ(f.get(6, 1, 64), 0xfffffffffffffff0ull);
}

TEST(vector_frame, masked_compare_into_v0_reads_each_bit_before_writing_it) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 16);
  for (int i = 0; i < 16; ++i) f.put(8, i, 8, i);
  for (int i = 0; i < 16; ++i) f.put(16, i, 8, 3);
  // v0 = 0x0ff0 makes elements 4 to 11 active.
  f.vreg(0)[0] = 0xf0;  // elements 4..7 and 8..15 of the second byte below
  f.vreg(0)[1] = 0x0f;
  // vmsgtu.vx v0, v8, x5 = 5, v0.t: active elements 4..11, true from 6 on
  f.x(5) = 5;
  // funct6 0x1e with OPIVX. Element i > 5 is true for i = 6 to 11 and false for 4 and 5. The
  // inactive bits 0-3 and 12-15 keep their zeros. This gives byte 0 = 0xc0 and byte 1 = 0x0f,
  // while bits 4 and 5 are read as active before they are cleared.
  ASSERT_FALSE(f.run(enc_v(0x1e, false, 8, 5, OPIVX, 0)).has_value());
  EXPECT_EQ(f.vreg(0)[0], 0xc0);
  EXPECT_EQ(f.vreg(0)[1], 0x0f);
  // vmseq.vv with vd = vs2 gives the bits of a distinct vd
  f.vreg(0)[0] = f.vreg(0)[1] = 0xff;
  // v16 and v24 are equal at every i that is not a multiple of 3. The multiples 0, 3, 6, 9, 12 and
  // 15 hold 0x55, which differs from each of them.
  for (int i = 0; i < 16; ++i) f.put(16, i, 8, i % 3 ? i : 0x55);
  for (int i = 0; i < 16; ++i) f.put(24, i, 8, i);
  const uint32_t eq_same = enc_v(F_VMSEQ, true, 16, 24, OPIVV, 16), eq_other = enc_v(F_VMSEQ, true, 16, 24, OPIVV, 20);
  // The distinct-vd form runs first, while v16 still holds its source bytes. Both forms are
  // unmasked, so the 0xff written to v0 does not change their results.
  ASSERT_FALSE(f.run(eq_other).has_value());
  ASSERT_FALSE(f.run(eq_same).has_value());
  EXPECT_EQ(f.get(16, 0, 16), f.get(20, 0, 16));
  EXPECT_EQ(f.get(20, 0, 16), 0x6db6u);  // every i that is not a multiple of 3
}

// ---- VLEN 32: mask bits read and written byte-wise -----------------------------------------------
TEST(vector_frame, masked_instructions_at_vlen_32) {
  // At VLEN 32, each vector register is four bytes.
  vector_fixture_t f("rv32imac_zve32x_zvl32b");
  ASSERT_EQ(f.vu().VLEN, 32u);
  f.config(vtype_of(0, 0), 4);  // SEW 8, four elements
  for (int i = 0; i < 4; ++i) f.put(2, i, 8, 0x10 * (i + 1));
  for (int i = 0; i < 4; ++i) f.put(4, i, 8, 1);
  // With the unmasked elements 1 and 3 kept at 0xee, the result bytes are 0x11, 0xee, 0x31 and
  // 0xee, which read little-endian as 0xee31ee11.
  f.vreg(0)[0] = 0x5;  // elements 0 and 2
  memset(f.vreg(6), 0xee, 4);
  auto desc = vrow_of(enc_v(F_VADD, false, 2, 4, OPIVV, 6));
  ASSERT_NE(desc, nullptr);
  // The build is called directly through the row, in the RV32 build that this rv32 hart needs,
  // rather than through run's default LOGGED_RV64I.
  f.next_pc = build_of(desc->desc, LOGGED_RV32I)(f.hart.get(), insn_t(enc_v(F_VADD, false, 2, 4, OPIVV, 6)), VRAM);
  EXPECT_EQ(f.get(6, 0, 32), 0xee31ee11u);
  // vmseq.vi v6, v2, 0x10 (element 0 only matches) into a mask at VLEN 32
  f.vreg(6)[0] = 0xf0;
  const uint32_t cmp = enc_v(F_VMSEQ, true, 2, 0x10, OPIVI, 6);
  build_of(vrow_of(cmp)->desc, LOGGED_RV32I)(f.hart.get(), insn_t(cmp), VRAM);
  EXPECT_EQ(f.vreg(6)[0], 0xf0 | 0x0);  // 0x10 is simm5 -16: no element equals 0xf0
  // Element 1 now equals -16 at SEW 8, so bit 1 is set on top of the untouched 0xf0, giving 0xf2.
  f.put(2, 1, 8, 0xf0);
  build_of(vrow_of(cmp)->desc, LOGGED_RV32I)(f.hart.get(), insn_t(cmp), VRAM);
  EXPECT_EQ(f.vreg(6)[0], 0xf2);
}

}  // namespace
