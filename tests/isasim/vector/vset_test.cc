// The configuration instructions: vl and vtype for lengths and types worked
// by hand (AVL rules, VLMAX, reserved types and vill), the register reads of
// RV32, the steps before and after VS becomes Dirty, and the rd record of
// the logged builds.
#include <gtest/gtest.h>

#include "vector_fixture.h"

namespace {

// On RV64, vill is bit 63 of vtype, and the reserved cases read vtype back as exactly this bit.
constexpr reg_t VILL64 = reg_t(1) << 63;

struct vset_case_t {
  const char* what;
  reg_t start_vtype, start_avl;  // the configuration before the instruction
  uint32_t bits;
  // x1 supplies the AVL and x2 the type for vsetvl. x1 is ignored when the rs1 field is 0 or the
  // row is vsetivli.
  reg_t x1, x2;  // x1 and x2 (AVL / type sources below)
  reg_t vl, vtype;
  bool vill;
};

// fields: vsew (0..3 for 8..64), vlmul (0..3 for 1..8, 5..7 for 1/8..1/2)
const vset_case_t kCases[] = {
    {"rd = rs1 = 0 keeps vl within the new VLMAX 4", vtype_of(0, 0), 10, enc_vsetvli(0, 0, vtype_of(2, 0)), 0, 0, 4,
     vtype_of(2, 0), false},
    {"rd = rs1 = 0 keeps vl 10 under VLMAX 16", vtype_of(0, 0), 10, enc_vsetvli(0, 0, vtype_of(0, 0, true)), 0, 0, 10,
     vtype_of(0, 0, true), false},
    {"rs1 = 0, rd != 0: VLMAX (SEW 16, LMUL 4)", vtype_of(0, 0), 3, enc_vsetvli(5, 0, vtype_of(1, 2)), 0, 0, 32,
     vtype_of(1, 2), false},
    {"vsetivli AVL 0", vtype_of(0, 0), 3, enc_vsetivli(5, 0, vtype_of(0, 0)), 0, 0, 0, vtype_of(0, 0), false},
    {"vsetivli AVL 31 at VLMAX 16", vtype_of(0, 0), 3, enc_vsetivli(5, 31, vtype_of(0, 0, false, true)), 0, 0, 16,
     vtype_of(0, 0, false, true), false},
    {"zimm bit 8: reserved", vtype_of(0, 0), 3, enc_vsetvli(5, 1, 0x100), 9, 0, 0, VILL64, true},
    {"LMUL field 4: reserved", vtype_of(0, 0), 3, enc_vsetvli(5, 1, vtype_of(0, 4)), 9, 0, 0, VILL64, true},
    {"SEW 64 at LMUL 1/2 exceeds ELEN * LMUL", vtype_of(0, 0), 3, enc_vsetvli(5, 1, vtype_of(3, 7)), 9, 0, 0, VILL64,
     true},
    {"SEW 128 field: reserved", vtype_of(0, 0), 3, enc_vsetvli(5, 1, 4u << 3), 9, 0, 0, VILL64, true},
    {"SEW 8 at LMUL 1/8: VLMAX 2", vtype_of(0, 0), 3, enc_vsetvli(5, 1, vtype_of(0, 5)), 9, 0, 2, vtype_of(0, 5), false},
    {"SEW 32 at LMUL 8, AVL 100", vtype_of(0, 0), 3, enc_vsetvli(5, 1, vtype_of(2, 3)), 100, 0, 32, vtype_of(2, 3), false},
    {"SEW 32 at LMUL 8, AVL 7", vtype_of(0, 0), 3, enc_vsetvli(5, 1, vtype_of(2, 3)), 7, 0, 7, vtype_of(2, 3), false},
    {"vsetvl with the vill pattern read back", vtype_of(0, 0), 3, enc_vsetvl(5, 1, 2), 7, VILL64, 0, VILL64, true},
    {"vsetvl SEW 16 LMUL 1/2, AVL 3", vtype_of(0, 0), 3, enc_vsetvl(5, 1, 2), 3, vtype_of(1, 7), 3, vtype_of(1, 7), false},
    {"out of vill", ~reg_t(0), 0, enc_vsetvli(5, 1, vtype_of(0, 1)), 40, 0, 32, vtype_of(0, 1), false},
};

// The expected values follow VLMAX = LMUL * 128 / SEW. For example, SEW 16 at LMUL 4 gives 32, SEW
// 8 at LMUL 1/8 gives 2, and SEW 32 at LMUL 8 gives 32, so AVL 100 becomes 32 and AVL 7 stays 7.
TEST(vset, lengths_and_types) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    vector_fixture_t f("rv64gcv");
    // The starting configuration matters only for rd = rs1 = 0, which keeps vl. vl 10 at SEW 8 is
    // cut to the new VLMAX of 4 at SEW 32, and stays 10 at SEW 8.
    f.config(c.start_vtype, c.start_avl);
    f.x(1) = c.x1;
    f.x(2) = c.x2;
    // The 0x55 makes a missing write to rd visible.
    f.x(5) = 0x55;
    f.vu().vstart->write_raw(5);
    ASSERT_FALSE(f.run(c.bits).has_value());
    EXPECT_EQ(f.vu().vl->read(), c.vl);
    EXPECT_EQ(f.vu().vtype->read(), c.vtype);
    EXPECT_EQ(f.vu().vill, c.vill);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
    // rd is bits 11:7. When rd is x0, nothing is checked.
    const unsigned rd = (c.bits >> 7) & 31;
    if (rd) {
      EXPECT_EQ(f.x(rd), c.vl);
    }
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_EQ(f.next_pc, VRAM + 4);
    EXPECT_FALSE(f.marker_logged()) << "no configuration entry";
  }
}

TEST(vset, rv32_reads_registers_as_held) {
  vector_fixture_t f("rv32gcv");
  // Bit 31, the RV32 vill position, and the reserved bits above bit 7 are set, so the type read
  // from x2 gives vill. A vill type gives vl 0, which is written to x5.
  f.x(2) = reg_t(int64_t(int32_t(0x80000000)));  // held sign-extended: above bit 7
  f.x(1) = 4;
  ASSERT_FALSE(f.run(enc_vsetvl(5, 1, 2), LOGGED_RV32I).has_value());
  EXPECT_TRUE(f.vu().vill);
  EXPECT_EQ(f.vu().vtype->read(), 0x80000000u);
  EXPECT_EQ(f.x(5), 0u);
  // 0xfffffffc + 4 wraps to 0 in the RV32 build. AVL 4 fits VLMAX at SEW 8, so x5 becomes 4.
  ASSERT_FALSE(f.run(enc_vsetvli(5, 1, vtype_of(0, 0)), FAST_RV32I, 0xfffffffc).has_value());
  EXPECT_EQ(f.next_pc, 0u);
  EXPECT_EQ(f.x(5), 4u);
}

TEST(vset, no_vector_unit_or_vs_off_changes_nothing) {
  {
    vector_fixture_t f("rv64imac");
    // In each of the eight builds, vsetvli must throw on a hart with no vector unit and leave
    // mstatus and x5 untouched.
    for (int b = 0; b < 8; ++b) {
      const reg_t mstatus = f.st().mstatus->read();
      const uint32_t bits = enc_vsetvli(5, 1, 0);
      EXPECT_THROW(build_of(vrow_of(bits)->desc, build_t(b))(f.hart.get(), insn_t(bits), VRAM),
                   trap_illegal_instruction);
      EXPECT_EQ(f.st().mstatus->read(), mstatus);
      EXPECT_EQ(f.x(5), 0u);
    }
  }
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 7);
  // With VS Off, the trap must leave vl 7 and the SEW 8 type in place, and VS must stay Off.
  f.vs(0);
  f.x(1) = 3;
  EXPECT_TRUE(f.run(enc_vsetvli(5, 1, vtype_of(1, 0))).has_value());
  EXPECT_EQ(f.vs(), 0u);
  EXPECT_EQ(f.vu().vl->read(), 7u);
  EXPECT_EQ(f.vu().vtype->read(), vtype_of(0, 0));
}

TEST(vset, e_builds_test_registers_after_vs_dirty) {
  struct {
    uint32_t bits;
    bool traps;
  } cases[] = {
      {enc_vsetvli(16, 1, vtype_of(1, 0)), true},  {enc_vsetvli(5, 16, vtype_of(1, 0)), true},
      {enc_vsetvl(5, 1, 16), true},                {enc_vsetivli(5, 20, vtype_of(1, 0)), false},
      {enc_vsetvli(15, 15, vtype_of(1, 0)), false},
  };
  for (build_t b : {FAST_RV32E, FAST_RV64E, LOGGED_RV32E, LOGGED_RV64E}) {
    for (const auto& c : cases) {
      vector_fixture_t f("rv64gcv");
      f.config(vtype_of(0, 0), 7);
      f.x(15) = 3;
      const auto trap = f.run(c.bits, b);
      EXPECT_EQ(trap.has_value(), c.traps) << std::hex << c.bits << " build " << int(b);
      // VS is Dirty even in the trapping cases, so the register check comes after VS becomes Dirty
      // but before vl and vtype change.
      EXPECT_EQ(f.vs(), 3u);
      if (c.traps) {
        EXPECT_EQ(f.vu().vl->read(), 7u);
        EXPECT_EQ(f.vu().vtype->read(), vtype_of(0, 0));
      }
    }
  }
}

TEST(vset, logged_builds_record_rd_even_for_x0) {
  for (build_t b : {LOGGED_RV64I, FAST_RV64I}) {
    vector_fixture_t f("rv64gcv");
    f.hart->enable_log_commits();
    f.config(vtype_of(0, 0), 7);
    f.st().reg_write_log.clear();
    // vsetivli x0, 9 at SEW 8 gives vl 9.
    ASSERT_FALSE(f.run(enc_vsetivli(0, 9, vtype_of(0, 0)), b).has_value());
    const auto& log = f.st().reg_write_log;
    // Only the logged build records the rd write, under key COMMIT_LOG_XPR for x0, even though x0
    // itself stays 0.
    EXPECT_EQ(log.count(COMMIT_LOG_XPR), b == LOGGED_RV64I ? 1u : 0u);
    if (b == LOGGED_RV64I) {
      EXPECT_EQ(log.at(COMMIT_LOG_XPR).v[0], 9u);
    }
    EXPECT_EQ(log.count((reg_t(csr_num::vl) << 4) | COMMIT_LOG_CSR), 1u);
    // cfg.always_update_vtype is set in make_cfg, so vtype is logged even though the type is
    // unchanged.
    EXPECT_EQ(log.count((reg_t(csr_num::vtype) << 4) | COMMIT_LOG_CSR), 1u) << "the REF configuration always updates vtype";
    EXPECT_EQ(log.count(COMMIT_LOG_VMARKER), 0u);
  }
}

}  // namespace
