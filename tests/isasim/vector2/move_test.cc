// The vector moves and the sign extension through a hart: element values
// against a model worked from the ISA rules, the shape checks in their
// order (before or after the configuration entry), and the scalar moves'
// build differences.
#include <gtest/gtest.h>

#include <random>

#include "vector_fixture.h"

namespace {

// funct6 values of the OP-V encodings used here.
constexpr uint32_t F6_VMV_V = 0x17, F6_WXUNARY = 0x10, F6_XUNARY = 0x12, F6_VMVNR = 0x27;

uint32_t vmv_v_v(unsigned vd, unsigned vs1) { return enc_v(F6_VMV_V, true, 0, vs1, OPIVV, vd); }
uint32_t vmv_v_x(unsigned vd, unsigned rs1) { return enc_v(F6_VMV_V, true, 0, rs1, OPIVX, vd); }
uint32_t vmv_v_i(unsigned vd, int imm) { return enc_v(F6_VMV_V, true, 0, unsigned(imm) & 31, OPIVI, vd); }
uint32_t vmv_x_s(unsigned rd, unsigned vs2, bool vm = true) { return enc_v(F6_WXUNARY, vm, vs2, 0, OPMVV, rd); }
uint32_t vmv_s_x(unsigned vd, unsigned rs1) { return enc_v(F6_WXUNARY, true, 0, rs1, OPMVX, vd); }
uint32_t vmvnr(unsigned nreg, unsigned vd, unsigned vs2) { return enc_v(F6_VMVNR, true, vs2, nreg - 1, OPIVI, vd); }
// vs1 field of vsext: 7 (vf2), 5 (vf4), 3 (vf8).
uint32_t vsext(unsigned n, unsigned vd, unsigned vs2, bool vm = true) {
  return enc_v(F6_XUNARY, vm, vs2, n == 2 ? 7 : n == 4 ? 5 : 3, OPMVV, vd);
}

void fill_random(vector_fixture_t& f, uint32_t seed) {
  std::mt19937 g(seed);
  for (auto r = f.vreg(0), e = f.vreg(0) + 32 * f.vu().vlenb; r != e; ++r) *r = uint8_t(g());
}

uint64_t sext_bits(uint64_t v, unsigned bits) { return bits == 64 ? v : uint64_t(int64_t(v << (64 - bits)) >> (64 - bits)); }
uint64_t cut(uint64_t v, unsigned bits) { return bits == 64 ? v : v & ((uint64_t(1) << bits) - 1); }

// ---- vsext -----------------------------------------------------------------------

struct sext_case {
  unsigned n, sew, lmul_field, vd, vs2;
  bool legal;
};

TEST(vector_move, sign_extension_shapes_and_values) {
  // lmul field: 0 = 1, 1 = 2, 2 = 4, 3 = 8, 5 = 1/8, 6 = 1/4, 7 = 1/2.
  const sext_case cases[] = {
      {2, 8, 0, 4, 8, false},    // SEW / 2 = 4
      {8, 32, 0, 4, 8, false},   // SEW / 8 = 4
      {4, 32, 6, 4, 8, false},   // LMUL / 4 = 1/16
      {2, 16, 1, 4, 5, true},    // the upper half of the destination group
      {2, 16, 1, 4, 4, false},   // the lower half
      {2, 16, 1, 4, 6, true},    // outside
      {2, 16, 0, 4, 4, false},   // vd = vs2
      {2, 16, 0, 4, 5, true},
      {2, 16, 0, 4, 3, true},
      {2, 16, 1, 5, 8, false},   // vd not aligned to LMUL 2
      {4, 32, 7, 4, 4, false},   // fractional source overlapping the destination
      {4, 64, 3, 8, 14, true},   // LMUL 8, source EMUL 2 at the top of the group
      {4, 64, 3, 8, 12, false},  // source inside the group, not at the top
      {8, 64, 0, 2, 3, true},
      {2, 32, 2, 8, 10, true},   // LMUL 4, source EMUL 2 at the top
      {2, 32, 2, 8, 9, false},   // source not aligned to EMUL 2
  };
  for (const auto& c : cases) {
    for (bool vm : {true, false}) {
      SCOPED_TRACE(testing::Message() << "vsext.vf" << c.n << " sew " << c.sew << " lmul field " << c.lmul_field << " vd "
                                      << c.vd << " vs2 " << c.vs2 << " vm " << vm);
      vector_fixture_t f("rv64gcv");
      const unsigned sew_field = c.sew == 8 ? 0 : c.sew == 16 ? 1 : c.sew == 32 ? 2 : 3;
      f.config(vtype_of(sew_field, c.lmul_field), 1000);
      fill_random(f, c.vd * 131 + c.vs2 + c.n);
      f.vs(1);
      f.st().reg_write_log.clear();
      const auto before = f.regfile();
      const reg_t vl = f.vu().vl->read();
      auto trap = f.run(vsext(c.n, c.vd, c.vs2, vm));
      if (!c.legal) {
        ASSERT_TRUE(trap.has_value());
        EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
        EXPECT_EQ(f.regfile(), before);
        EXPECT_EQ(f.vs(), 1u) << "the shape checks come before the configuration entry";
        EXPECT_FALSE(f.marker_logged());
        continue;
      }
      ASSERT_FALSE(trap.has_value());
      EXPECT_EQ(f.vs(), 3u);
      // Model: element i of vd := sign extension of the SEW/n-bit element i of
      // the source, for active elements; everything else as before.
      std::vector<uint8_t> model = before;
      const unsigned sbits = c.sew / c.n, vlenb = unsigned(f.vu().vlenb);
      auto get = [&](const std::vector<uint8_t>& rf, unsigned r, reg_t i, unsigned bits) {
        uint64_t v = 0;
        memcpy(&v, rf.data() + r * vlenb + i * (bits / 8), bits / 8);
        return v;
      };
      for (reg_t i = 0; i < vl; ++i) {
        const bool active = vm || ((before[i / 8] >> (i % 8)) & 1);
        if (!active) continue;
        const uint64_t v = cut(sext_bits(get(before, c.vs2, i, sbits), sbits), c.sew);
        memcpy(model.data() + c.vd * vlenb + i * (c.sew / 8), &v, c.sew / 8);
      }
      EXPECT_EQ(f.regfile(), model);
      EXPECT_EQ(f.vu().vstart->read(), 0u);
    }
  }
}

TEST(vector_move, sign_extension_of_minus_one_bytes) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(1, 0), 4);
  f.put(2, 0, 8, 0xff);
  f.put(2, 1, 8, 0x7f);
  f.put(2, 2, 8, 0x80);
  ASSERT_FALSE(f.run(vsext(2, 4, 2)).has_value());
  EXPECT_EQ(f.get(4, 0, 16), 0xffffu);
  EXPECT_EQ(f.get(4, 1, 16), 0x007fu);
  EXPECT_EQ(f.get(4, 2, 16), 0xff80u);
}

// ---- vmv.v.* -------------------------------------------------------------------------

TEST(vector_move, whole_vector_moves_write_every_body_element_without_a_mask) {
  for (unsigned sew_field : {0u, 1u, 2u, 3u}) {
    const unsigned sew = 8u << sew_field;
    for (int form = 0; form < 3; ++form) {
      SCOPED_TRACE(testing::Message() << "sew " << sew << " form " << form);
      vector_fixture_t f("rv64gcv");
      f.config(vtype_of(sew_field, 1), 1000);  // LMUL 2
      fill_random(f, sew + form);
      const reg_t vl = f.vu().vl->read() - 1;
      f.config(vtype_of(sew_field, 1), vl);
      f.vu().vstart_alu = true;
      f.vu().vstart->write(1);
      f.x(7) = 0x123456789abcdef0;
      const auto before = f.regfile();
      const uint32_t bits = form == 0 ? vmv_v_v(4, 8) : form == 1 ? vmv_v_x(4, 7) : vmv_v_i(4, -3);
      ASSERT_FALSE(f.run(bits).has_value());
      const unsigned vlenb = unsigned(f.vu().vlenb);
      std::vector<uint8_t> model = before;
      for (reg_t i = 1; i < vl; ++i) {
        uint64_t v = 0;
        if (form == 0) memcpy(&v, before.data() + 8 * vlenb + i * (sew / 8), sew / 8);
        if (form == 1) v = 0x123456789abcdef0;
        if (form == 2) v = uint64_t(-3);
        memcpy(model.data() + 4 * vlenb + i * (sew / 8), &v, sew / 8);
      }
      EXPECT_EQ(f.regfile(), model);
      EXPECT_EQ(f.vu().vstart->read(), 0u);
    }
  }
}

TEST(vector_move, whole_vector_moves_keep_the_group_alignment) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(2, 1), 8);  // LMUL 2
  for (uint32_t bits : {vmv_v_v(5, 8), vmv_v_v(4, 9), vmv_v_i(3, 1), vmv_v_x(7, 1)}) {
    auto trap = f.run(bits);
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->tval, bits);
  }
  EXPECT_FALSE(f.marker_logged());
}

// ---- scalar moves ---------------------------------------------------------------------

TEST(vector_move, vmv_x_s_sign_extends_element_zero_even_with_vl_zero) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 0);
  ASSERT_EQ(f.vu().vl->read(), 0u);
  f.put(3, 0, 8, 0x80);
  ASSERT_FALSE(f.run(vmv_x_s(5, 3)).has_value());
  EXPECT_EQ(f.x(5), ~reg_t(0x7f));
  EXPECT_EQ(f.st().reg_write_log.count((5 << 4) | COMMIT_LOG_XPR), 1u);

  // SEW 64 in a 32-bit build: the low 32 bits, sign-extended.
  f.config(vtype_of(3, 0), 4);
  f.put(3, 0, 64, 0x1234567890000001);
  f.st().reg_write_log.clear();
  ASSERT_FALSE(f.run(vmv_x_s(6, 3), FAST_RV32I).has_value());
  EXPECT_EQ(f.x(6), 0xffffffff90000001u);
  EXPECT_EQ(f.st().reg_write_log.count((6 << 4) | COMMIT_LOG_XPR), 0u) << "fast builds keep no register log";
  EXPECT_EQ(f.next_pc, reg_t(int64_t(int32_t(VRAM + 4))));

  // rd = 0: logged, not written.
  f.st().reg_write_log.clear();
  ASSERT_FALSE(f.run(vmv_x_s(0, 3)).has_value());
  EXPECT_EQ(f.x(0), 0u);
  EXPECT_EQ(f.st().reg_write_log.count(COMMIT_LOG_XPR), 1u);
}

TEST(vector_move, scalar_move_checks_after_the_configuration_entry) {
  for (uint32_t bits : {vmv_x_s(17, 3)}) {
    vector_fixture_t f("rv64gcv");
    f.config(vtype_of(2, 0), 4);
    f.vs(1);
    f.x(17) = 99;
    auto trap = f.run(bits, LOGGED_RV64E);
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_TRUE(f.marker_logged());
    EXPECT_EQ(f.x(17), 99u);
    EXPECT_EQ(f.st().reg_write_log.count((17 << 4) | COMMIT_LOG_XPR), 0u);
  }
  // vill set: illegal before the configuration entry.
  vector_fixture_t f("rv64gcv");
  f.config(~reg_t(0) >> 1, 16);
  f.vs(1);
  ASSERT_TRUE(f.run(vmv_x_s(5, 3)).has_value());
  EXPECT_EQ(f.vs(), 1u);
  EXPECT_FALSE(f.marker_logged());
}

TEST(vector_move, vmv_s_x_writes_only_element_zero_and_nothing_with_vl_zero) {
  vector_fixture_t f("rv64gcv");
  fill_random(f, 7);
  f.x(9) = 0xabcdef;
  f.config(vtype_of(1, 0), 4);
  auto before = f.regfile();
  ASSERT_FALSE(f.run(vmv_s_x(2, 9)).has_value());
  before[2 * f.vu().vlenb] = 0xef;
  before[2 * f.vu().vlenb + 1] = 0xcd;
  EXPECT_EQ(f.regfile(), before);

  // vl = 0: nothing written, vstart cleared; x16 and up in an E build is then
  // never read.
  f.config(vtype_of(1, 0), 0);
  f.vu().vstart_alu = true;
  f.vu().vstart->write(3);
  before = f.regfile();
  ASSERT_FALSE(f.run(vmv_s_x(2, 20), FAST_RV64E).has_value());
  EXPECT_EQ(f.regfile(), before);
  EXPECT_EQ(f.vu().vstart->read(), 0u);

  // An element to write: x20 in an E build is illegal, vstart kept.
  f.config(vtype_of(1, 0), 4);
  f.vu().vstart->write(2);
  auto trap = f.run(vmv_s_x(2, 20), LOGGED_RV32E);
  ASSERT_TRUE(trap.has_value());
  EXPECT_EQ(f.regfile(), before);
  EXPECT_EQ(f.vu().vstart->read(), 2u);
  EXPECT_TRUE(f.marker_logged());
}

// ---- whole-register moves ----------------------------------------------------------------

TEST(vector_move, whole_register_moves) {
  vector_fixture_t f("rv64gcv");
  f.hart->enable_log_commits();
  const unsigned vlenb = unsigned(f.vu().vlenb);
  f.config(vtype_of(0, 5), 1);  // SEW 8, LMUL 1/8, vl 1: none of them matter
  fill_random(f, 11);
  auto before = f.regfile();
  ASSERT_FALSE(f.run(vmvnr(2, 2, 4)).has_value());
  auto model = before;
  memcpy(model.data() + 2 * vlenb, before.data() + 4 * vlenb, 2 * vlenb);
  EXPECT_EQ(f.regfile(), model);
  EXPECT_EQ(f.logged_vregs(), (std::vector<unsigned>{2, 3}));

  // vmv4r.v v4, v4 copies nothing, clears vstart.
  f.vu().vstart_alu = true;
  f.vu().vstart->write(1);
  f.st().reg_write_log.clear();
  ASSERT_FALSE(f.run(vmvnr(4, 4, 4)).has_value());
  EXPECT_TRUE(f.logged_vregs().empty());
  EXPECT_EQ(f.vu().vstart->read(), 0u);

  // vstart > 0 at SEW 32: the copy starts at byte vstart * 4 of the group.
  f.config(vtype_of(2, 0), 4);
  const reg_t vstart = vlenb / 4 + 1;  // into the second register
  f.vu().vstart->write(vstart);
  before = f.regfile();
  f.st().reg_write_log.clear();
  ASSERT_FALSE(f.run(vmvnr(8, 8, 16)).has_value());
  model = before;
  memcpy(model.data() + 8 * vlenb + vstart * 4, before.data() + 16 * vlenb + vstart * 4, 8 * vlenb - vstart * 4);
  EXPECT_EQ(f.regfile(), model);
  EXPECT_EQ(f.logged_vregs(), (std::vector<unsigned>{9, 10, 11, 12, 13, 14, 15}));

  // vmv2r.v v3, v4: illegal after the configuration entry.
  f.vs(1);
  f.st().reg_write_log.clear();
  before = f.regfile();
  auto trap = f.run(vmvnr(2, 3, 4));
  ASSERT_TRUE(trap.has_value());
  EXPECT_EQ(f.regfile(), before);
  EXPECT_EQ(f.vs(), 3u);
  EXPECT_TRUE(f.marker_logged());

  // vill: every whole-register move is illegal, before the entry.
  f.config(~reg_t(0) >> 1, 16);
  f.vs(1);
  f.st().reg_write_log.clear();
  for (unsigned n : {1u, 2u, 4u, 8u}) EXPECT_TRUE(f.run(vmvnr(n, 8, 16)).has_value());
  EXPECT_EQ(f.vs(), 1u);
  EXPECT_FALSE(f.marker_logged());
}

}  // namespace
