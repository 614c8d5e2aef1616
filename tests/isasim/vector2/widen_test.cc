// The widening integer arithmetic through a hart: values worked by hand
// from the ISA rules, the register-group cases at the edges of the overlap
// rule, and the E-build and commit-log behaviour of the element loop.  (The
// randomised comparison with a model lives in the vector arithmetic test.)
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "vector_fixture.h"

namespace {

// funct6 of the widening rows (OPMVV for .vv/.wv, OPMVX for .vx/.wx).
enum : uint32_t {
  VWADDU = 0x30,
  VWADD = 0x31,
  VWSUBU = 0x32,
  VWSUB = 0x33,
  VWADDU_W = 0x34,
  VWADD_W = 0x35,
  VWSUBU_W = 0x36,
  VWSUB_W = 0x37,
  VWMULU = 0x38,
  VWMULSU = 0x3a,
  VWMUL = 0x3b,
  VWMACCU = 0x3c,
  VWMACC = 0x3d,
  VWMACCUS = 0x3e,
  VWMACCSU = 0x3f,
};
uint32_t wvv(uint32_t f6, unsigned vd, unsigned vs2, unsigned vs1, bool vm = true) {
  return enc_v(f6, vm, vs2, vs1, OPMVV, vd);
}
uint32_t wvx(uint32_t f6, unsigned vd, unsigned vs2, unsigned rs1, bool vm = true) {
  return enc_v(f6, vm, vs2, rs1, OPMVX, vd);
}

// One element, worked by hand: SEW, vs2 (narrow or wide), the second
// operand (vs1 element or x register), the old destination, the result.
struct worked_t {
  const char* what;
  uint32_t f6;
  bool vx;
  unsigned sew;
  uint64_t vs2, op, old, want;
};

TEST(vector_widen, worked_values) {
  const worked_t cases[] = {
      {"vwaddu.vx: only the low 8 bits of 0x1ff count", VWADDU, true, 8, 0x01, 0x1ff, 0, 0x0100},
      {"vwadd.vx: 0xff is -1", VWADD, true, 8, 0x01, 0x1ff, 0, 0x0000},
      {"vwadd.vv: -128 + -128", VWADD, false, 8, 0x80, 0x80, 0, 0xff00},
      {"vwsubu.vv: 0 - 1 wraps in 16 bits", VWSUBU, false, 8, 0x00, 0x01, 0, 0xffff},
      {"vwsub.vx: -32768 - 32767", VWSUB, true, 16, 0x8000, 0x7fff, 0, 0xffff0001},
      {"vwsubu.wx: 0x0100 - 0xff", VWSUBU_W, true, 8, 0x0100, 0x1ff, 0, 0x0001},
      {"vwadd.wv: wraps at 64 bits", VWADD_W, false, 32, 0x7fffffffffffffff, 1, 0,
       0x8000000000000000},
      {"vwadd.wx: adds -1", VWADD_W, true, 32, 0x100000000, 0xffffffff, 0, 0xffffffff},
      {"vwaddu.wv: adds 0xffffffff", VWADDU_W, false, 32, 0x100000000, 0xffffffff, 0, 0x1ffffffff},
      {"vwsub.wv: minus -1", VWSUB_W, false, 16, 0xffffffff, 0xffff, 0, 0},
      {"vwmulu.vv: 0xff * 0xff", VWMULU, false, 8, 0xff, 0xff, 0, 0xfe01},
      {"vwmul.vv: -1 * -1", VWMUL, false, 8, 0xff, 0xff, 0, 0x0001},
      {"vwmulsu.vv: -1 * 255", VWMULSU, false, 8, 0xff, 0xff, 0, 0xff01},
      {"vwmulsu.vx: -2^31 * (2^32 - 1)", VWMULSU, true, 32, 0x80000000, 0xffffffff, 0,
       0x8000000080000000},
      {"vwmul.vx: -2^31 * -2^31", VWMUL, true, 32, 0x80000000, 0x80000000, 0, 0x4000000000000000},
      {"vwmaccu.vv: 3 + 255 * 255", VWMACCU, false, 8, 0xff, 0xff, 3, 0xfe04},
      {"vwmacc.vx: 5 + -1 * 2", VWMACC, true, 8, 0x02, 0xff, 5, 0x0003},
      {"vwmaccsu.vv: vs1 signed -1, vs2 unsigned 255", VWMACCSU, false, 8, 0xff, 0xff, 0, 0xff01},
      {"vwmaccus.vx: x unsigned 255, vs2 signed -1", VWMACCUS, true, 8, 0xff, 0xff, 0x0100, 0x0001},
      {"vwmacc.vv: the sum wraps at 2*SEW", VWMACC, false, 16, 0x7fff, 0x7fff, 0xc0010000,
       0x00000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vector_fixture_t f("rv64gcv");
    f.config(vtype_of(unsigned(__builtin_ctz(c.sew) - 3), 0), 1);
    const bool wide = c.f6 >= VWADDU_W && c.f6 <= VWSUB_W;
    f.put(8, 0, wide ? 2 * c.sew : c.sew, c.vs2);
    f.put(12, 0, c.sew, c.op);
    f.x(5) = c.op;
    f.put(2, 0, 2 * c.sew, c.old);
    f.put(2, 1, 2 * c.sew, 0x5a);  // beyond vl: kept
    ASSERT_FALSE(f.run(c.vx ? wvx(c.f6, 2, 8, 5) : wvv(c.f6, 2, 8, 12)).has_value());
    EXPECT_EQ(f.get(2, 0, 2 * c.sew), c.want);
    EXPECT_EQ(f.get(2, 1, 2 * c.sew), 0x5au);
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
  }
}

// Register-group cases: every shape failure comes after the first
// configuration entry, so VS is Dirty and the marker made either way.
TEST(vector_widen, register_groups) {
  struct g_t {
    uint32_t f6;
    bool vx;
    unsigned sew_field, lmul_field, vd, vs2, vs1;
    bool vm, legal;
  };
  // lmul field: 0 = 1, 1 = 2, 2 = 4, 3 = 8, 7 = 1/2.
  const g_t cases[] = {
      {VWADD, false, 0, 2, 8, 16, 20, true, true},   // LMUL 4: a destination of 8 registers
      {VWADD, false, 0, 3, 8, 16, 24, true, false},  // LMUL 8
      {VWADD, false, 3, 0, 2, 8, 12, true, false},   // SEW 64
      {VWADD, false, 0, 0, 2, 3, 12, true, true},    // LMUL 1: vs2 the upper half of v2..v3
      {VWADD, false, 0, 0, 2, 2, 12, true, false},   // vs2 the lower half
      {VWADD, false, 0, 0, 2, 1, 12, true, true},    // below
      {VWADD, false, 0, 0, 2, 4, 12, true, true},    // above
      {VWADD, false, 0, 0, 2, 12, 3, true, true},    // the same for vs1
      {VWADD, false, 0, 0, 2, 12, 2, true, false},
      {VWADD, false, 0, 0, 3, 12, 14, true, false},  // vd not aligned to 2
      {VWADD, false, 0, 1, 4, 6, 12, true, true},    // LMUL 2, vd = v4..v7: vs2 = v6
      {VWADD, false, 0, 1, 4, 4, 12, true, false},
      {VWADD, false, 0, 1, 4, 5, 12, true, false},    // vs2 not aligned to 2
      {VWADD, false, 0, 7, 5, 5, 12, true, false},    // LMUL 1/2: vd = vs2
      {VWADD, false, 0, 7, 5, 6, 12, true, true},     // any vd is aligned
      {VWADD, true, 0, 0, 2, 3, 31, true, true},      // the rs1 field is not a register group
      {VWADD_W, false, 0, 0, 2, 2, 12, true, true},   // the wide source may be vd
      {VWADD_W, false, 0, 0, 2, 3, 12, true, false},  // but is aligned to 2*LMUL
      {VWADD_W, false, 0, 0, 2, 4, 3, true, true},    // vs1 upper half
      {VWADD_W, false, 0, 0, 2, 4, 2, true, false},   // vs1 lower half
      {VWADD, false, 0, 0, 0, 8, 12, false, false},   // masked into v0
      {VWADD, false, 0, 0, 2, 8, 12, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "f6 " << k.f6 << " lmul field " << k.lmul_field << " sew field " << k.sew_field
                 << " vd " << k.vd << " vs2 " << k.vs2 << " vs1 " << k.vs1 << " vm " << k.vm);
    vector_fixture_t f("rv64gcv");
    f.config(vtype_of(k.sew_field, k.lmul_field), 3);
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto rf = f.regfile();
    const auto trap =
        f.run(k.vx ? wvx(k.f6, k.vd, k.vs2, k.vs1, k.vm) : wvv(k.f6, k.vd, k.vs2, k.vs1, k.vm));
    EXPECT_EQ(trap.has_value(), !k.legal);
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_TRUE(f.marker_logged());
    if (!k.legal) {
      EXPECT_EQ(f.regfile(), rf);
    }
  }
  // ELEN 32: SEW 32 is illegal, SEW 16 legal.
  vector_fixture_t e("rv64imac_zve32x_zvl32b");
  e.config(vtype_of(2, 0), 1);
  EXPECT_TRUE(e.run(wvv(VWADDU, 2, 8, 12)).has_value());
  e.config(vtype_of(1, 0), 1);
  EXPECT_FALSE(e.run(wvv(VWADDU, 2, 8, 12)).has_value());
  // vill: illegal before anything.
  vector_fixture_t v("rv64gcv");
  v.config(~reg_t(0) >> 1, 4);
  v.vs(1);
  EXPECT_TRUE(v.run(wvv(VWADDU, 2, 8, 12)).has_value());
  EXPECT_EQ(v.vs(), 1u);
  EXPECT_FALSE(v.marker_logged());
}

// A source in the upper half of the destination: every result comes from
// the values before the instruction.
TEST(vector_widen, source_in_the_upper_half_of_the_destination) {
  vector_fixture_t f("rv64gcv");
  const unsigned n = unsigned(f.vu().vlenb);  // elements per register at SEW 8
  f.config(vtype_of(0, 0), n);
  for (unsigned i = 0; i < n; ++i) f.put(3, i, 8, 200 + i);  // vs2 = v3, the upper half of v2..v3
  for (unsigned i = 0; i < n; ++i) f.put(8, i, 8, i);
  ASSERT_FALSE(f.run(wvv(VWADDU, 2, 3, 8)).has_value());
  for (unsigned i = 0; i < n; ++i) EXPECT_EQ(f.get(2, i, 16), uint64_t(uint8_t(200 + i)) + i) << i;
}

// E builds: x16 and up is illegal at the first active element, after the
// configuration entry, with nothing written and vstart kept; with no active
// element the instruction completes.  The commit log names the register of
// narrow element i as well as the registers written.
TEST(vector_widen, e_builds_and_the_commit_log) {
  vector_fixture_t f("rv64gcv");
  const unsigned n = unsigned(f.vu().vlenb) / 2;  // 16-bit elements per register
  f.config(vtype_of(1, 0), n);                    // SEW 16, LMUL 1: vd = v2..v3
  f.vs(1);
  const auto rf = f.regfile();
  auto trap = f.run(wvx(VWMACCUS, 2, 8, 20), LOGGED_RV64E);
  ASSERT_TRUE(trap.has_value());
  EXPECT_EQ(trap->tval, wvx(VWMACCUS, 2, 8, 20));
  EXPECT_EQ(f.regfile(), rf);
  EXPECT_EQ(f.vs(), 3u);
  EXPECT_TRUE(f.marker_logged());
  memset(f.vreg(0), 0, f.vu().vlenb);  // every element masked off
  EXPECT_FALSE(f.run(wvx(VWMACCUS, 2, 8, 20, false), FAST_RV32E).has_value());
  EXPECT_EQ(f.regfile(), rf);
  EXPECT_EQ(f.next_pc, reg_t(int64_t(int32_t(VRAM + 4))));

  // Logging on, one active element in the upper half of the destination
  // group: narrow element n - 1 lies in v2, wide element n - 1 in v3.
  f.hart->enable_log_commits();
  f.vreg(0)[(n - 1) / 8] = uint8_t(1u << ((n - 1) % 8));
  f.st().reg_write_log.clear();
  f.x(7) = 3;
  ASSERT_FALSE(f.run(wvx(VWADDU, 2, 8, 7, false)).has_value());
  const auto logged = f.logged_vregs();
  EXPECT_EQ(std::set<unsigned>(logged.begin(), logged.end()), (std::set<unsigned>{2, 3}));
}

}  // namespace
