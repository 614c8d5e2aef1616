// The vector integer reductions through a hart: every reduction against a
// fold model at every SEW and several LMULs with and without a mask, values
// worked by hand (the widening sums' overflow among them), vl 0, the
// reduction frame's order of checks and its vstart rule, and operands that
// share registers.
#include <gtest/gtest.h>

#include <random>

#include "vector_fixture.h"

namespace {

enum red_t { SUM, AND, OR, XOR, MINU, MIN, MAXU, MAX, WSUMU, WSUM };

struct red_info_t {
  const char* name;
  uint32_t funct6;
  bool widening;
};
const red_info_t& info(red_t r) {
  static const red_info_t t[] = {
      {"vredsum", 0x00, false},  {"vredand", 0x01, false},  {"vredor", 0x02, false},
      {"vredxor", 0x03, false},  {"vredminu", 0x04, false}, {"vredmin", 0x05, false},
      {"vredmaxu", 0x06, false}, {"vredmax", 0x07, false},  {"vwredsumu", 0x30, true},
      {"vwredsum", 0x31, true},
  };
  return t[r];
}
const red_t all_reductions[] = {SUM, AND, OR, XOR, MINU, MIN, MAXU, MAX, WSUMU, WSUM};

// The single-width reductions are OPMVV, the widening sums OPIVV.
uint32_t enc_red(red_t r, bool vm, unsigned vd, unsigned vs2, unsigned vs1) {
  return enc_v(info(r).funct6, vm, vs2, vs1, info(r).widening ? OPIVV : OPMVV, vd);
}

int64_t sext(uint64_t v, unsigned bits) {
  return bits == 64 ? int64_t(v) : int64_t(v << (64 - bits)) >> (64 - bits);
}
uint64_t cut(uint64_t v, unsigned bits) { return bits == 64 ? v : v & ((uint64_t(1) << bits) - 1); }

// One step of the fold: acc (reduction width) with element e (SEW bits).
uint64_t step(red_t r, unsigned sew, uint64_t acc, uint64_t e) {
  switch (r) {
    case SUM: return cut(acc + e, sew);
    case AND: return acc & e;
    case OR: return acc | e;
    case XOR: return acc ^ e;
    case MINU: return std::min(acc, e);
    case MAXU: return std::max(acc, e);
    case MIN: return sext(acc, sew) <= sext(e, sew) ? acc : e;
    case MAX: return sext(acc, sew) >= sext(e, sew) ? acc : e;
    case WSUMU: return cut(acc + e, 2 * sew);
    case WSUM: return cut(acc + uint64_t(sext(e, sew)), 2 * sew);
  }
  return 0;
}

TEST(vector_reduce, every_reduction_against_the_fold) {
  std::mt19937_64 g(0x4ed);
  for (red_t r : all_reductions) {
    for (unsigned sew_field : {0u, 1u, 2u, 3u}) {
      if (info(r).widening && sew_field == 3) continue;
      for (unsigned lmul_field : {7u, 0u, 1u, 3u}) {      // 1/2, 1, 2, 8
        if (sew_field == 3 && lmul_field == 7) continue;  // SEW 64 at LMUL 1/2: vill
        for (bool vm : {true, false}) {
          const unsigned sew = 8u << sew_field, rw = info(r).widening ? 2 * sew : sew;
          vector_fixture_t f("rv64gcv");
          const unsigned vlenb = unsigned(f.vu().vlenb);
          f.config(vtype_of(sew_field, lmul_field), 1 + g() % 300);
          const reg_t vl = f.vu().vl->read();
          for (auto p = f.vreg(0); p != f.vreg(0) + 32 * vlenb; ++p) *p = uint8_t(g());
          // Pull some elements to the range ends so min and max see them.
          for (reg_t i = 0; i < vl; i += 3)
            f.put(8, i, sew, g() % 2 ? uint64_t(1) << (sew - 1) : ~uint64_t(0));
          const unsigned vd = 5, vs1 = 3;  // single registers, any number
          const auto before = f.regfile();
          uint64_t acc = f.get(vs1, 0, rw);
          for (reg_t i = 0; i < vl; ++i)
            if (vm || ((before[i / 8] >> (i % 8)) & 1)) acc = step(r, sew, acc, f.get(8, i, sew));
          auto model = before;
          memcpy(model.data() + vd * vlenb, &acc, rw / 8);
          SCOPED_TRACE(testing::Message() << info(r).name << " sew " << sew << " lmul field "
                                          << lmul_field << " vm " << vm << " vl " << vl);
          ASSERT_FALSE(f.run(enc_red(r, vm, vd, 8, vs1)).has_value());
          EXPECT_EQ(f.regfile(), model) << "only element 0 of vd changes";
          EXPECT_EQ(f.vu().vstart->read(), 0u);
        }
      }
    }
  }
}

TEST(vector_reduce, worked_values) {
  struct c {
    red_t r;
    unsigned sew_field;
    uint64_t seed;
    std::vector<uint64_t> elements;
    uint64_t want;
  };
  const c cases[] = {
      {SUM, 0, 0xff, {0x01}, 0x00},
      {MAX, 0, 0x00, {0x7f, 0x80}, 0x7f},
      {MAXU, 0, 0x00, {0x7f, 0x80}, 0x80},
      {MIN, 1, 0x0000, {0x8000}, 0x8000},
      {MINU, 1, 0x0000, {0x8000}, 0x0000},
      {AND, 0, 0xf0, {0x3c, 0xff}, 0x30},
      {OR, 2, 0x1, {0x10, 0x100}, 0x111},
      {XOR, 3, 0xff00, {0x0ff0, 0x000f}, 0xf0ff},
      // Widening sums: the accumulator has 2*SEW bits and wraps there.
      {WSUM, 0, 0x7fff, {0x01}, 0x8000},
      {WSUM, 0, 0x7fff, {0xff}, 0x7ffe},
      {WSUMU, 0, 0x7fff, {0xff}, 0x80fe},
      {WSUMU, 0, 0xffff, {0x01}, 0x0000},
      {WSUM, 0, 0x0000, {0x80, 0x80, 0x80}, 0xfe80},  // -384
      {WSUMU, 2, 0xffffffff00000000, {0xffffffff, 0x1}, 0x0000000000000000},
      {WSUM, 2, 0x7fffffffffffffff, {0x1}, 0x8000000000000000},
      {WSUM, 1, 0x0, {0x8000, 0x8000}, 0xffff0000},
  };
  for (const auto& k : cases) {
    const unsigned sew = 8u << k.sew_field, rw = info(k.r).widening ? 2 * sew : sew;
    SCOPED_TRACE(testing::Message()
                 << info(k.r).name << " sew " << sew << " seed 0x" << std::hex << k.seed);
    vector_fixture_t f("rv64gcv");
    f.config(vtype_of(k.sew_field, 0), k.elements.size());
    f.put(4, 0, rw, k.seed);
    for (size_t i = 0; i < k.elements.size(); ++i) f.put(8, i, sew, k.elements[i]);
    f.put(2, 1, rw, 0x5a);  // the tail of vd keeps its value
    ASSERT_FALSE(f.run(enc_red(k.r, true, 2, 8, 4)).has_value());
    EXPECT_EQ(f.get(2, 0, rw), k.want);
    EXPECT_EQ(f.get(2, 1, rw), 0x5au);
  }
}

TEST(vector_reduce, vl_zero_and_no_active_element) {
  for (red_t r : all_reductions) {
    SCOPED_TRACE(info(r).name);
    vector_fixture_t f("rv64gcv");
    f.hart->enable_log_commits();
    f.config(vtype_of(0, 0), 0);
    f.put(4, 0, 16, 0x1234);
    f.put(8, 0, 16, 0x0101);
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto before = f.regfile();
    ASSERT_FALSE(f.run(enc_red(r, true, 2, 8, 4)).has_value());
    EXPECT_EQ(f.regfile(), before) << "vl 0 writes nothing";
    EXPECT_TRUE(f.logged_vregs().empty()) << "vd is not entered in the commit log";
    EXPECT_TRUE(f.marker_logged());
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_EQ(f.vu().vstart->read(), 0u);

    // vl 3, every element masked off: vd[0] := vs1[0], and vd is logged.
    f.config(vtype_of(0, 0), 3);
    memset(f.vreg(0), 0, f.vu().vlenb);
    f.st().reg_write_log.clear();
    ASSERT_FALSE(f.run(enc_red(r, false, 2, 8, 4)).has_value());
    EXPECT_EQ(f.get(2, 0, info(r).widening ? 16 : 8), info(r).widening ? 0x1234u : 0x34u);
    EXPECT_EQ(f.logged_vregs(), std::vector<unsigned>{2});
  }
}

// Prologue (no SEW test), configuration entry, widening ELEN test, vs2
// alignment, vstart 0 again; vd and vs1 are free.
TEST(vector_reduce, frame_checks_and_their_order) {
  struct c {
    red_t r;
    unsigned sew_field, lmul_field, vd, vs2, vs1;
    bool vm, legal;
  };
  const c cases[] = {
      {WSUM, 3, 0, 2, 8, 4, true, false},                                      // 2*SEW > ELEN
      {WSUMU, 3, 0, 2, 8, 4, true, false}, {SUM, 0, 1, 2, 3, 4, true, false},  // LMUL 2: vs2 odd
      {WSUM, 0, 1, 2, 3, 4, true, false},  {MAX, 0, 7, 2, 3, 4, true, true},   // LMUL 1/2: any vs2
      {XOR, 0, 3, 3, 8, 5, true, true},   // LMUL 8: vd and vs1 odd
      {SUM, 0, 0, 0, 8, 4, false, true},  // masked into v0
      {MINU, 0, 3, 8, 8, 8, true, true},  // vd = vs1 = vs2
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << info(k.r).name << " sew field " << k.sew_field
                                    << " lmul field " << k.lmul_field << " vs2 " << k.vs2);
    vector_fixture_t f("rv64gcv");
    f.config(vtype_of(k.sew_field, k.lmul_field), 2);
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto rf = f.regfile();
    auto t = f.run(enc_red(k.r, k.vm, k.vd, k.vs2, k.vs1));
    EXPECT_EQ(t.has_value(), !k.legal);
    if (t) {
      EXPECT_EQ(t->cause, CAUSE_ILLEGAL);
    }
    EXPECT_EQ(f.vs(), 3u) << "the configuration entry precedes the shape checks";
    EXPECT_TRUE(f.marker_logged());
    if (!k.legal) {
      EXPECT_EQ(f.regfile(), rf);
    }
  }
  // ELEN 32: the widening sums are illegal at SEW 32.
  vector_fixture_t e("rv64imac_zve32x_zvl32b");
  e.config(vtype_of(2, 0), 1);
  EXPECT_TRUE(e.run(enc_red(WSUMU, true, 2, 8, 4)).has_value());
  EXPECT_FALSE(e.run(enc_red(SUM, true, 2, 8, 4)).has_value());
}

TEST(vector_reduce, vstart_not_zero_is_illegal_in_both_places) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "vstart allowed by the unit" : "vstart not allowed");
    vector_fixture_t f("rv64gcv");
    f.config(vtype_of(0, 0), 4);
    f.vu().vstart->write(2);
    f.vu().vstart_alu = allowed;
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto rf = f.regfile();
    auto t = f.run(enc_red(SUM, true, 2, 8, 4));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, CAUSE_ILLEGAL);
    EXPECT_EQ(f.vu().vstart->read(), 2u);
    EXPECT_EQ(f.regfile(), rf);
    // Not allowed: the prologue traps before anything changes; allowed: the
    // second test traps after the configuration entry.
    EXPECT_EQ(f.vs(), allowed ? 3u : 1u);
    EXPECT_EQ(f.marker_logged(), allowed);
  }
}

TEST(vector_reduce, operands_sharing_registers_use_the_old_values) {
  // vd = vs2: the result uses the old vs2[0].
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 3);
  f.put(8, 0, 8, 10);
  f.put(8, 1, 8, 20);
  f.put(8, 2, 8, 30);
  f.put(4, 0, 8, 1);
  ASSERT_FALSE(f.run(enc_red(SUM, true, 8, 8, 4)).has_value());
  EXPECT_EQ(f.get(8, 0, 8), 61u);
  EXPECT_EQ(f.get(8, 1, 8), 20u);
  // Masked into v0: the mask is v0 before the instruction (elements 1 and
  // 3 active: 0b1010), and only element 0 of v0 changes.
  vector_fixture_t m("rv64gcv");
  m.config(vtype_of(0, 0), 4);
  m.put(0, 0, 8, 0x0a);
  m.put(0, 1, 8, 0x77);
  for (unsigned i = 0; i < 4; ++i) m.put(8, i, 8, 1u << i);
  m.put(4, 0, 8, 0x40);
  ASSERT_FALSE(m.run(enc_red(OR, false, 0, 8, 4)).has_value());
  EXPECT_EQ(m.get(0, 0, 8), 0x4au);
  EXPECT_EQ(m.get(0, 1, 8), 0x77u);
}

}  // namespace
