// The mask-register instructions through a hart: bits, counts and elements
// against a model worked from the ISA rules, with masks of one and of no set
// bit, masked forms, vl = 0, the checks made after the configuration entry,
// and which instructions clear vstart.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "vector_fixture.h"

namespace {

// The two unary groups share OPMVV and are told apart by funct6, with the instruction selector in
// the vs1 field.
constexpr uint32_t F6_VMUNARY0 = 0x14, F6_VWXUNARY0 = 0x10;
// vs1 field of the VMUNARY0 group: vmsbf 1, vmsof 2, vmsif 3, viota 16, vid 17;
// of the VWXUNARY0 group: vcpop 16, vfirst 17.
uint32_t munary(unsigned sel, unsigned vd, unsigned vs2, bool vm) { return enc_v(F6_VMUNARY0, vm, vs2, sel, OPMVV, vd); }
uint32_t wxunary(unsigned sel, unsigned rd, unsigned vs2, bool vm) { return enc_v(F6_VWXUNARY0, vm, vs2, sel, OPMVV, rd); }
// The mask-logical ops are always encoded with vm set, so no mask applies to them.
uint32_t mlogic(uint32_t funct6, unsigned vd, unsigned vs2, unsigned vs1) { return enc_v(funct6, true, vs2, vs1, OPMVV, vd); }

// Bit i of mask register r sits in byte r * vlenb + i / 8 of the snapshot at bit i % 8; for i = 11
// that is byte 1, bit 3.
bool bit(const std::vector<uint8_t>& rf, unsigned vlenb, unsigned r, reg_t i) { return (rf[r * vlenb + i / 8] >> (i % 8)) & 1; }
void set_bit(std::vector<uint8_t>& rf, unsigned vlenb, unsigned r, reg_t i, bool v) {
  uint8_t& b = rf[r * vlenb + i / 8];
  b = uint8_t((b & ~(1u << (i % 8))) | (unsigned(v) << (i % 8)));
}
void fill_random(vector_fixture_t& f, uint32_t seed) {
  std::mt19937 g(seed);
  // All 32 registers, v0 included, get random bytes, so tail bits and bits below vstart start out
  // arbitrary and the model must keep them.
  for (auto r = f.vreg(0), e = f.vreg(0) + 32 * f.vu().vlenb; r != e; ++r) *r = uint8_t(g());
}
void clear_reg(vector_fixture_t& f, unsigned r) { memset(f.vreg(r), 0, f.vu().vlenb); }

struct mlogic_row {
  const char* name;
  uint32_t funct6;
  // The vs2 bit comes first; the order matters for vmandn and vmorn, where vs1 is the negated
  // operand.
  std::function<bool(bool, bool)> op;  // (vs2 bit, vs1 bit)
};

TEST(vector_mask, logical_ops_write_only_body_bits_and_may_alias) {
  const mlogic_row rows[] = {
      {"vmandn", 0x18, [](bool a, bool b) { return a && !b; }}, {"vmand", 0x19, [](bool a, bool b) { return a && b; }},
      {"vmor", 0x1a, [](bool a, bool b) { return a || b; }},    {"vmxor", 0x1b, [](bool a, bool b) { return a != b; }},
      {"vmorn", 0x1c, [](bool a, bool b) { return a || !b; }},  {"vmnand", 0x1d, [](bool a, bool b) { return !(a && b); }},
      {"vmnor", 0x1e, [](bool a, bool b) { return !(a || b); }}, {"vmxnor", 0x1f, [](bool a, bool b) { return a == b; }},
  };
  struct regs { unsigned vd, vs2, vs1; };
  for (const auto& row : rows) {
    // The register triples are all distinct, all equal, vd aliasing both sources, and vd = vs2 =
    // v0.
    for (regs r : {regs{3, 1, 2}, regs{1, 1, 1}, regs{2, 1, 1}, regs{0, 0, 5}}) {
      for (reg_t vstart : {0, 3}) {
        SCOPED_TRACE(testing::Message() << row.name << " vd " << r.vd << " vs2 " << r.vs2 << " vs1 " << r.vs1 << " vstart " << vstart);
        vector_fixture_t f("rv64gcv");
        f.config(vtype_of(3, 3), 10);  // SEW 64, LMUL 8: vl 10, no shape checks either way
        fill_random(f, row.funct6 * 7 + r.vd);
        f.vu().vstart_alu = true;
        f.vu().vstart->write(vstart);
        const auto before = f.regfile();
        const unsigned vlenb = unsigned(f.vu().vlenb);
        auto model = before;
        // The model reads from the snapshot, so when vd aliases a source each result uses the
        // source bit as it was before the write; bits 10 and up, and those below vstart, keep
        // their random values.
        for (reg_t i = vstart; i < 10; ++i)
          set_bit(model, vlenb, r.vd, i, row.op(bit(before, vlenb, r.vs2, i), bit(before, vlenb, r.vs1, i)));
        ASSERT_FALSE(f.run(mlogic(row.funct6, r.vd, r.vs2, r.vs1)).has_value());
        EXPECT_EQ(f.regfile(), model);
        EXPECT_EQ(f.vu().vstart->read(), 0u);
      }
    }
  }
}

// vcpop.m / vfirst.m against a model over masks of no, one and many set bits.
TEST(vector_mask, population_count_and_find_first) {
  vector_fixture_t f("rv64gcv");
  const unsigned vlenb = unsigned(f.vu().vlenb);
  std::mt19937 g(5);
  // Pattern 0 has no set bit, 1 has only bit 11, 2 has a first set bit that is inactive when
  // masked, and 3 is random.
  for (int pattern = 0; pattern < 4; ++pattern) {
    for (reg_t vl : {0, 1, 13, 128}) {
      for (bool vm : {true, false}) {
        f.config(vtype_of(0, 0), vl);
        fill_random(f, unsigned(g()));
        if (pattern == 0) clear_reg(f, 2);
        if (pattern == 1) {
          clear_reg(f, 2);
          f.vreg(2)[1] = 0x08;  // bit 11 only
        }
        if (pattern == 2) {  // the first set bit of vs2 is masked off
          clear_reg(f, 2);
          // vs2 has bits 2 and 5 set and v0 byte 0 has only bit 5, so the masked count skips bit 2
          // and vfirst finds 5 once vl exceeds 5.
          f.vreg(2)[0] = 0x24;
          f.vreg(0)[0] = 0x20;
        }
        const auto rf = f.regfile();
        // first starts at all ones, the value vfirst must return when no active element has its
        // bit set.
        reg_t count = 0, first = ~reg_t(0);
        // The model bounds the loop with the vl the hart holds, since config clamps the requested
        // 128.
        for (reg_t i = 0; i < f.vu().vl->read(); ++i)
          if ((vm || bit(rf, vlenb, 0, i)) && bit(rf, vlenb, 2, i)) {
            ++count;
            if (first == ~reg_t(0)) first = i;
          }
        SCOPED_TRACE(testing::Message() << "pattern " << pattern << " vl " << vl << " vm " << vm);
        ASSERT_FALSE(f.run(wxunary(16, 5, 2, vm)).has_value());
        EXPECT_EQ(f.x(5), count);
        ASSERT_FALSE(f.run(wxunary(17, 6, 2, vm), LOGGED_RV32I).has_value());
        EXPECT_EQ(f.x(6), first);
        // Neither instruction may change any vector register.
        EXPECT_EQ(f.regfile(), rf);
      }
    }
  }
}

TEST(vector_mask, scalar_results_log_x0_trap_on_e_limit_and_keep_vstart) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 16);
  f.vreg(2)[0] = 0x10;
  f.st().reg_write_log.clear();
  // With rd = x0 the result is dropped, yet exactly one XPR entry is logged; the key is
  // COMMIT_LOG_XPR alone, since 0 << 4 is 0.
  ASSERT_FALSE(f.run(wxunary(17, 0, 2, true)).has_value());
  EXPECT_EQ(f.x(0), 0u);
  EXPECT_EQ(f.st().reg_write_log.count(COMMIT_LOG_XPR), 1u);

  f.vs(1);
  f.st().reg_write_log.clear();
  f.x(16) = 77;
  // x16 lies outside an E build's registers, so the trap comes after the configuration entry (VS
  // Dirty, marker logged) and x16 keeps 77.
  auto trap = f.run(wxunary(17, 16, 2, true), LOGGED_RV64E);
  ASSERT_TRUE(trap.has_value());
  EXPECT_EQ(f.vs(), 3u);
  EXPECT_TRUE(f.marker_logged());
  EXPECT_EQ(f.x(16), 77u);

  // vstart is not written by vcpop, vfirst, the prefixes or viota; a non-zero
  // one is illegal after the configuration entry.
  f.vu().vstart_alu = true;
  for (uint32_t bits : {wxunary(16, 5, 2, true), wxunary(17, 5, 2, true), munary(1, 4, 2, true), munary(2, 4, 2, true),
                        munary(3, 4, 2, true), munary(16, 4, 2, true)}) {
    f.vu().vstart->write(0);
    f.st().reg_write_log.clear();
    ASSERT_FALSE(f.run(bits).has_value());
    // The low four bits of a log key give the kind, so any CSR entry would show that vstart was
    // written.
    for (const auto& [k, v] : f.st().reg_write_log) EXPECT_NE(k & 0xf, reg_t(COMMIT_LOG_CSR)) << "no vstart entry";
    // With vstart 1 each of the six must trap after the entry and leave vstart at 1 and the
    // registers untouched.
    f.vu().vstart->write(1);
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto rf = f.regfile();
    trap = f.run(bits);
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_TRUE(f.marker_logged());
    EXPECT_EQ(f.regfile(), rf);
    EXPECT_EQ(f.vu().vstart->read(), 1u);
  }
}

// The prefix masks against a model, over masks with one and with no set bit
// and a masked form whose first set bit lies on an inactive element.
TEST(vector_mask, set_before_including_and_only_first) {
  for (unsigned sel : {1u, 2u, 3u}) {
    for (int pattern = 0; pattern < 4; ++pattern) {
      for (bool vm : {true, false}) {
        SCOPED_TRACE(testing::Message() << "sel " << sel << " pattern " << pattern << " vm " << vm);
        vector_fixture_t f("rv64gcv");
        const unsigned vlenb = unsigned(f.vu().vlenb);
        f.config(vtype_of(0, 0), 20);
        fill_random(f, sel * 10 + pattern);
        if (pattern == 0) clear_reg(f, 2);
        if (pattern == 1) {
          clear_reg(f, 2);
          f.vreg(2)[0] = 0x08;  // bit 3 only
        }
        if (pattern == 2) {
          clear_reg(f, 2);
          // vs2 has bits 3 and 6, and v0 0xf7 clears only mask bit 3, so in the masked form the
          // first active set bit is 6.
          f.vreg(2)[0] = 0x48;  // bits 3 and 6; bit 3 masked off
          f.vreg(0)[0] = 0xf7;
        }
        const auto before = f.regfile();
        auto model = before;
        bool seen = false;
        ASSERT_EQ(f.vu().vl->read(), 16u);  // VLMAX at VLEN 128
        for (reg_t i = 0; i < 16; ++i) {
          if (!vm && !bit(before, vlenb, 0, i)) continue;
          const bool b = bit(before, vlenb, 2, i);
          // seen is updated only on active elements and after the write: vmsbf sets bits before
          // the first set bit, vmsif also sets that bit, and vmsof sets only it; with bit 3 alone
          // this gives 0x07, 0x0f and 0x08.
          set_bit(model, vlenb, 4, i, sel == 1 ? (!seen && !b) : sel == 3 ? !seen : (!seen && b));
          seen = seen || b;
        }
        ASSERT_FALSE(f.run(munary(sel, 4, 2, vm)).has_value());
        EXPECT_EQ(f.regfile(), model);
        if (pattern == 1 && vm) {
          const uint8_t expect = sel == 1 ? 0x07 : sel == 3 ? 0x0f : 0x08;
          EXPECT_EQ(f.vreg(4)[0], expect);
          // Byte 1 holds elements 8 to 15, all below vl 16.
          EXPECT_EQ(f.vreg(4)[1], 0) << "every later bit below vl";
        }
        if (pattern == 0 && vm) {  // no set bit: all or nothing below vl
          EXPECT_EQ(f.vreg(4)[0], sel == 2 ? 0 : 0xff);
          EXPECT_EQ(f.vreg(4)[1], sel == 2 ? 0 : 0xff);
        }
      }
    }
  }
}

TEST(vector_mask, prefix_and_index_shape_checks_follow_the_configuration_entry) {
  struct bad { uint32_t bits; unsigned lmul_field; };
  // The bad encodings are vmsbf with vd = vs2, masked vmsbf into v0, viota into v3 at LMUL 2,
  // viota into v4..v5 over source v5, masked viota into v0, vid into v2 at LMUL 4 and masked vid
  // into v0; each must trap only after the configuration entry.
  for (bad c : {bad{munary(1, 2, 2, true), 0}, bad{munary(1, 0, 1, false), 0}, bad{munary(16, 3, 8, true), 1},
                bad{munary(16, 4, 5, true), 1}, bad{munary(16, 0, 8, false), 0}, bad{munary(17, 2, 0, true), 2},
                bad{munary(17, 0, 0, false), 0}}) {
    vector_fixture_t f("rv64gcv");
    f.config(vtype_of(0, c.lmul_field), 8);
    fill_random(f, c.bits);
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto rf = f.regfile();
    auto trap = f.run(c.bits);
    ASSERT_TRUE(trap.has_value()) << std::hex << c.bits;
    EXPECT_EQ(trap->tval, c.bits);
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_TRUE(f.marker_logged());
    EXPECT_EQ(f.regfile(), rf);
  }
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 1), 8);
  // The group v4..v5 does not include v6, so this viota is legal.
  EXPECT_FALSE(f.run(munary(16, 4, 6, true)).has_value()) << "viota.m v4, v6 at LMUL 2";
}

// viota.m and vid.v at SEW 8, LMUL 8, VLEN 512: indices wrap at 256; masked
// off elements keep their values (viota still logs every register it covers).
TEST(vector_mask, iota_and_index_wrap_and_keep_masked_off_elements) {
  for (bool vm : {true, false}) {
    for (unsigned sel : {16u, 17u}) {
      SCOPED_TRACE(testing::Message() << "sel " << sel << " vm " << vm);
      vector_fixture_t f("rv64gcv_zvl512b");
      f.hart->enable_log_commits();
      ASSERT_EQ(f.vu().vlenb, 64u);
      // SEW 8 at LMUL 8 with VLEN 512 gives VLMAX 512, so avl 300 is kept as vl.
      f.config(vtype_of(0, 3), 300);
      ASSERT_EQ(f.vu().vl->read(), 300u);
      fill_random(f, sel + vm);
      // All 512 bits of v1 are set, so viota's count is the number of active elements before i.
      memset(f.vreg(1), 0xff, 64);  // vs2 all ones
      const auto before = f.regfile();
      auto model = before;
      reg_t count = 0;
      for (reg_t i = 0; i < 300; ++i) {
        const bool act = vm || bit(before, 64, 0, i);
        // The destination group starts at byte 8 * 64; the uint8_t cast wraps values at 256, so
        // unmasked element 256 gets 0 from both instructions.
        if (act) model[8 * 64 + i] = uint8_t(sel == 16 ? count : i);
        if (act) ++count;
      }
      f.st().reg_write_log.clear();
      ASSERT_FALSE(f.run(munary(sel, 8, sel == 16 ? 1 : 0, vm)).has_value());
      EXPECT_EQ(f.regfile(), model);
      if (vm) {
        EXPECT_EQ(f.get(8, 256, 8), 0u);
      }
      if (sel == 16) {
        // 300 one-byte elements at 64 per register cover only v8 to v12, so exactly those five
        // registers are logged.
        EXPECT_EQ(f.logged_vregs(), (std::vector<unsigned>{8, 9, 10, 11, 12}));
      }
    }
  }
}

TEST(vector_mask, vl_zero) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 0);
  fill_random(f, 3);
  f.x(5) = 9;
  f.x(6) = 9;
  const auto rf = f.regfile();
  ASSERT_FALSE(f.run(wxunary(16, 5, 2, true)).has_value());
  ASSERT_FALSE(f.run(wxunary(17, 6, 2, true)).has_value());
  // With vl = 0, vcpop writes 0 and vfirst writes all ones.
  EXPECT_EQ(f.x(5), 0u);
  EXPECT_EQ(f.x(6), ~reg_t(0));
  for (uint32_t bits : {munary(1, 4, 2, true), munary(2, 4, 2, true), munary(3, 4, 2, true), munary(16, 4, 2, true),
                        munary(17, 4, 0, true), mlogic(0x19, 4, 2, 3)}) {
    f.vs(1);
    f.st().reg_write_log.clear();
    // Each of these writes no vector bit at vl = 0 but still sets VS to Dirty and logs the marker.
    ASSERT_FALSE(f.run(bits).has_value());
    EXPECT_TRUE(f.marker_logged());
    EXPECT_EQ(f.vs(), 3u);
  }
  EXPECT_EQ(f.regfile(), rf);
}

}  // namespace
