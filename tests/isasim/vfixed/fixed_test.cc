// The vector fixed-point instructions through a hart: every SEW-8 operand
// pair in every rounding mode against the exact rational model, random
// SEW 16/32/64 cases with masks, worked values, vxsat's stickiness and
// commit-log entry, the E limit on the scalar and the clip shapes.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "fixed_model.h"

namespace {

using namespace fxmodel;

// Register layout of the table runs: vs2 at v8, vs1 at v16, vd at v24.
constexpr unsigned VS2 = 8, VS1 = 16, VD = 24;

struct hart_t : vector_fixture_t {
  hart_t(const char* isa = "rv64gcv") : vector_fixture_t(isa) {}
  void vxrm(unsigned m) { vu().vxrm->write(m); }
  void clear_vxsat() { vu().vxsat->write(0); }
  reg_t vxsat() { return vu().vxsat->read(); }
};

// SEW field and LMUL field of a run: SEW 8 at LMUL 8, or LMUL 4 for the
// clips (their source group is twice as wide).
unsigned lmul_field_for(op_t op) { return info(op).narrow ? 2 : 3; }

// Runs op.vv (or .wv) over the (a, b) pairs in chunks of vl elements at
// SEW 8 in rounding mode m; every element and each chunk's vxsat against the
// model.  Answers the number of mismatching elements.
int run_pairs_sew8(hart_t& h, op_t op, const std::vector<std::pair<uint64_t, uint64_t>>& pairs,
                   unsigned m) {
  const bool narrow = info(op).narrow;
  h.config(vtype_of(0, lmul_field_for(op)), 1 << 20);
  const reg_t vl = h.vu().vl->read();
  h.vxrm(m);
  int bad = 0;
  for (size_t base = 0; base < pairs.size(); base += vl) {
    const size_t n = std::min<size_t>(vl, pairs.size() - base);
    for (size_t i = 0; i < n; ++i) {
      h.put(VS2, i, narrow ? 16 : 8, pairs[base + i].first);
      h.put(VS1, i, 8, pairs[base + i].second);
    }
    h.config(vtype_of(0, lmul_field_for(op)), n);
    h.clear_vxsat();
    if (h.run(enc_vv(op, true, VD, VS2, VS1)).has_value()) return -1;
    bool sat = false;
    for (size_t i = 0; i < n; ++i) {
      const auto [a, b] = pairs[base + i];
      const result_t want = eval(op, 8, a, b, m);
      sat |= want.sat;
      if (h.get(VD, i, 8) != want.bits && bad++ < 8)
        ADD_FAILURE() << info(op).name << " mode " << m << " a 0x" << std::hex << a << " b 0x" << b
                      << ": got 0x" << h.get(VD, i, 8) << " want 0x" << want.bits;
    }
    if (h.vxsat() != reg_t(sat) && bad++ < 8)
      ADD_FAILURE() << info(op).name << " mode " << m << " chunk at " << base << ": vxsat "
                    << h.vxsat();
  }
  return bad;
}

TEST(vector_fixed, every_sew8_pair_in_every_mode) {
  std::vector<std::pair<uint64_t, uint64_t>> all;
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b) all.emplace_back(a, b);
  hart_t h;
  for (op_t op : {VAADD, VAADDU, VASUB, VASUBU, VSADD, VSADDU, VSSUB, VSSUBU, VSMUL, VSSRL, VSSRA})
    for (unsigned m = 0; m < 4; ++m)
      EXPECT_EQ(run_pairs_sew8(h, op, all, m), 0) << info(op).name << " mode " << m;
}

TEST(vector_fixed, every_sew8_clip_in_every_mode) {
  // Every 16-bit source with every shift amount; the shift operand carries
  // high bits that the 4-bit mask must drop.
  std::vector<std::pair<uint64_t, uint64_t>> all;
  for (unsigned a = 0; a < 65536; ++a)
    for (unsigned d = 0; d < 16; ++d) all.emplace_back(a, d | ((a * 7 + d) & 0xf0));
  hart_t h;
  for (op_t op : {VNCLIP, VNCLIPU})
    for (unsigned m = 0; m < 4; ++m)
      EXPECT_EQ(run_pairs_sew8(h, op, all, m), 0) << info(op).name << " mode " << m;
}

TEST(vector_fixed, every_sew8_scalar_and_immediate) {
  hart_t h;
  for (op_t op : {VAADD, VAADDU, VASUB, VASUBU, VSADD, VSADDU, VSSUB, VSSUBU, VSMUL, VSSRL, VSSRA,
                  VNCLIP, VNCLIPU}) {
    const bool narrow = info(op).narrow;
    const unsigned awidth = narrow ? 16 : 8;
    h.config(vtype_of(0, lmul_field_for(op)), 1 << 20);
    const reg_t vl = h.vu().vl->read();
    std::vector<uint64_t> as;
    for (unsigned a = 0; a < (narrow ? 65536u : 256u); a += narrow ? 251 : 1) as.push_back(a);
    as.push_back(narrow ? 0xffff : 0xff);
    for (unsigned m = 0; m < 4; ++m) {
      h.vxrm(m);
      // Scalar: every low byte, with high bits set that must not count.
      for (unsigned imm = 0; imm < 256 + 32; ++imm) {
        const bool vi = imm >= 256;
        if (vi && !info(op).has_vi) break;
        const unsigned imm5 = imm - 256;
        uint64_t b = 0;
        if (vi)
          b = info(op).vi_unsigned ? imm5 : uint64_t(int64_t(int32_t(imm5 << 27) >> 27)) & 0xff;
        else
          h.x(9) = 0x5a5a5a5a5a5a5a00ull | imm;
        for (size_t base = 0; base < as.size(); base += vl) {
          const size_t n = std::min<size_t>(vl, as.size() - base);
          for (size_t i = 0; i < n; ++i) h.put(VS2, i, awidth, as[base + i]);
          h.config(vtype_of(0, lmul_field_for(op)), n);
          h.clear_vxsat();
          const uint32_t bits = vi ? enc_vi(op, true, VD, VS2, imm5) : enc_vx(op, true, VD, VS2, 9);
          ASSERT_FALSE(h.run(bits).has_value()) << info(op).name;
          bool sat = false;
          for (size_t i = 0; i < n; ++i) {
            const result_t want = eval(op, 8, as[base + i], vi ? b : imm, m);
            sat |= want.sat;
            ASSERT_EQ(h.get(VD, i, 8), want.bits)
                << info(op).name << (vi ? " imm " : " x ") << imm5 << " mode " << m << " a 0x"
                << std::hex << as[base + i];
          }
          ASSERT_EQ(h.vxsat(), reg_t(sat)) << info(op).name << " mode " << m;
        }
      }
    }
  }
}

// Random operands (with the range ends mixed in), random masks and modes at
// SEW 16, 32 and 64 (the clips at 16 and 32), in all three forms; masked-off
// and tail elements keep their values and vxsat reflects the active
// elements only.
TEST(vector_fixed, random_wide_elements_against_the_model) {
  std::mt19937_64 g(0x51f1);
  auto pick = [&](unsigned bits) -> uint64_t {
    const uint64_t top = uint64_t(1) << (bits - 1);
    switch (g() % 8) {
      case 0: return top;              // most negative
      case 1: return top - 1;          // most positive
      case 2: return ~uint64_t(0);     // -1 / all ones
      case 3: return g() % 3;          // 0, 1, 2
      case 4: return top | (g() % 4);  // near the most negative
      default: return g();
    }
  };
  for (op_t op : {VAADD, VAADDU, VASUB, VASUBU, VSADD, VSADDU, VSSUB, VSSUBU, VSMUL, VSSRL, VSSRA,
                  VNCLIP, VNCLIPU}) {
    for (unsigned sew_field : {1u, 2u, 3u}) {
      const bool narrow = info(op).narrow;
      if (narrow && sew_field == 3) continue;
      const unsigned sew = 8u << sew_field;
      const unsigned awidth = narrow ? 2 * sew : sew;
      for (int form = 0; form < 3; ++form) {
        if (form == 2 && !info(op).has_vi) continue;
        for (int round = 0; round < 6; ++round) {
          hart_t h;
          const unsigned vlenb = unsigned(h.vu().vlenb);
          for (auto p = h.vreg(0); p != h.vreg(0) + 32 * vlenb; ++p) *p = uint8_t(g());
          const bool vm = round % 2;
          const unsigned m = unsigned(g() % 4);
          h.vxrm(m);
          h.clear_vxsat();
          h.config(vtype_of(sew_field, narrow ? 2 : 3), 1 + g() % (8 * vlenb / (sew / 8)));
          const reg_t vl = h.vu().vl->read();
          for (reg_t i = 0; i < vl; ++i) {
            h.put(VS2, i, awidth, pick(awidth));
            h.put(VS1, i, sew, pick(sew));
          }
          h.x(9) = pick(64);
          const unsigned imm5 = unsigned(g() % 32);
          const auto before = h.regfile();
          uint32_t bits;
          if (form == 0)
            bits = enc_vv(op, vm, VD, VS2, VS1);
          else if (form == 1)
            bits = enc_vx(op, vm, VD, VS2, 9);
          else
            bits = enc_vi(op, vm, VD, VS2, imm5);
          ASSERT_FALSE(h.run(bits).has_value());
          auto model = before;
          bool sat = false;
          for (reg_t i = 0; i < vl; ++i) {
            if (!vm && !((before[i / 8] >> (i % 8)) & 1)) continue;
            uint64_t a = 0, b = 0;
            memcpy(&a, before.data() + VS2 * vlenb + i * (awidth / 8), awidth / 8);
            if (form == 0) memcpy(&b, before.data() + VS1 * vlenb + i * (sew / 8), sew / 8);
            if (form == 1) b = h.x(9);
            if (form == 2)
              b = info(op).vi_unsigned ? imm5 : uint64_t(int64_t(uint64_t(imm5) << 59) >> 59);
            const result_t r = eval(op, sew, a, b, m);
            sat |= r.sat;
            memcpy(model.data() + VD * vlenb + i * (sew / 8), &r.bits, sew / 8);
          }
          SCOPED_TRACE(testing::Message() << info(op).name << " sew " << sew << " form " << form
                                          << " vm " << vm << " mode " << m);
          EXPECT_EQ(h.regfile(), model);
          EXPECT_EQ(h.vxsat(), reg_t(sat));
          EXPECT_EQ(h.vu().vstart->read(), 0u);
        }
      }
    }
  }
}

// Values worked by hand from the ISA's definitions (one per mode: rnu, rne,
// rdn, rod), independent of the model above.
TEST(vector_fixed, worked_values) {
  struct c {
    op_t op;
    unsigned sew_field;
    uint64_t a, b;  // vs2[0], vs1[0] (b is the shift amount for the shifts and clips)
    uint64_t want[4];
    bool sat[4];
  };
  const bool N = false, Y = true;
  const uint64_t MIN64 = 1ull << 63, MAX64 = ~0ull >> 1;
  const c cases[] = {
      {VAADD, 0, 5, 0, {3, 2, 2, 3}, {N, N, N, N}},
      {VAADD, 0, 7, 0, {4, 4, 3, 3}, {N, N, N, N}},
      {VAADD, 0, 0xfd, 0, {0xff, 0xfe, 0xfe, 0xff}, {N, N, N, N}},  // -3 / 2
      {VAADD, 0, 0x7f, 0x7f, {0x7f, 0x7f, 0x7f, 0x7f}, {N, N, N, N}},
      {VAADD, 0, 0x80, 0x80, {0x80, 0x80, 0x80, 0x80}, {N, N, N, N}},
      {VAADDU, 3, ~0ull, ~0ull, {~0ull, ~0ull, ~0ull, ~0ull}, {N, N, N, N}},
      {VASUBU, 0, 0, 1, {0x00, 0x00, 0xff, 0xff}, {N, N, N, N}},
      {VASUB, 0, 0x80, 0x7f, {0x81, 0x80, 0x80, 0x81}, {N, N, N, N}},  // -255 / 2
      {VSADD, 0, 0x7f, 0x01, {0x7f, 0x7f, 0x7f, 0x7f}, {Y, Y, Y, Y}},
      {VSADD, 0, 0x80, 0xff, {0x80, 0x80, 0x80, 0x80}, {Y, Y, Y, Y}},
      {VSADD, 0, 0x7f, 0x80, {0xff, 0xff, 0xff, 0xff}, {N, N, N, N}},
      {VSSUB, 1, 0x8000, 1, {0x8000, 0x8000, 0x8000, 0x8000}, {Y, Y, Y, Y}},
      {VSSUB, 1, 0x7fff, 0xffff, {0x7fff, 0x7fff, 0x7fff, 0x7fff}, {Y, Y, Y, Y}},
      {VSMUL, 0, 0x80, 0x80, {0x7f, 0x7f, 0x7f, 0x7f}, {Y, Y, Y, Y}},
      {VSMUL, 3, MIN64, MIN64, {MAX64, MAX64, MAX64, MAX64}, {Y, Y, Y, Y}},
      {VSMUL, 0, 0x80, 0x81, {0x7f, 0x7f, 0x7f, 0x7f}, {N, N, N, N}},
      {VSMUL, 0, 0x40, 0x01, {1, 0, 0, 1}, {N, N, N, N}},
      {VSMUL, 0, 0x40, 0x03, {2, 2, 1, 1}, {N, N, N, N}},
      {VSMUL, 1, 0x4000, 0x4000, {0x2000, 0x2000, 0x2000, 0x2000}, {N, N, N, N}},
      {VSSRL, 0, 10, 2, {3, 2, 2, 3}, {N, N, N, N}},
      {VSSRL, 0, 14, 2, {4, 4, 3, 3}, {N, N, N, N}},
      {VSSRL, 0, 11, 2, {3, 3, 2, 3}, {N, N, N, N}},
      {VSSRL, 0, 0x37, 9, {0x1c, 0x1c, 0x1b, 0x1b}, {N, N, N, N}},  // shift 9 & 7 = 1
      {VSSRL, 0, 0x37, 8, {0x37, 0x37, 0x37, 0x37}, {N, N, N, N}},  // shift 0
      {VSSRL, 3, ~0ull, 1, {MIN64, MIN64, MAX64, MAX64}, {N, N, N, N}},
      {VSSRA, 0, 0xff, 1, {0x00, 0x00, 0xff, 0xff}, {N, N, N, N}},
      {VSSRA, 0, 0x80, 7, {0xff, 0xff, 0xff, 0xff}, {N, N, N, N}},
      {VNCLIP, 0, 0x00ff, 1, {0x7f, 0x7f, 0x7f, 0x7f}, {Y, Y, N, N}},
      {VNCLIP, 0, 0xff00, 1, {0x80, 0x80, 0x80, 0x80}, {N, N, N, N}},
      {VNCLIP, 0, 0xff00, 0, {0x80, 0x80, 0x80, 0x80}, {Y, Y, Y, Y}},
      {VNCLIPU, 0, 0x0fff, 4, {0xff, 0xff, 0xff, 0xff}, {Y, Y, N, N}},
      {VNCLIP, 0, 0x4000, 0x1f, {1, 0, 0, 1}, {N, N, N, N}},  // shift 15: 0.5
      {VNCLIPU, 2, 1ull << 32, 64, {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}, {Y, Y, Y, Y}},
  };
  for (const auto& k : cases) {
    const unsigned sew = 8u << k.sew_field;
    for (unsigned m = 0; m < 4; ++m) {
      SCOPED_TRACE(testing::Message() << info(k.op).name << " sew " << sew << " a 0x" << std::hex
                                      << k.a << " b 0x" << k.b << " mode " << m);
      hart_t h;
      h.config(vtype_of(k.sew_field, 0), 1);
      h.vxrm(m);
      h.put(2, 0, info(k.op).narrow ? 2 * sew : sew, k.a);
      h.put(4, 0, sew, k.b);
      ASSERT_FALSE(h.run(enc_vv(k.op, true, 6, 2, 4)).has_value());
      EXPECT_EQ(h.get(6, 0, sew), k.want[m]);
      EXPECT_EQ(h.vxsat(), reg_t(k.sat[m]));
    }
  }
  // The immediate of vsaddu is the five bits sign-extended, then unsigned:
  // -1 adds 0xff.
  hart_t h;
  h.config(vtype_of(0, 0), 2);
  h.put(2, 0, 8, 1);
  h.put(2, 1, 8, 0);
  ASSERT_FALSE(h.run(enc_vi(VSADDU, true, 6, 2, 31)).has_value());
  EXPECT_EQ(h.get(6, 0, 8), 0xffu);
  EXPECT_EQ(h.get(6, 1, 8), 0xffu);
  EXPECT_EQ(h.vxsat(), 1u);
  // vssubu.vx takes the low SEW bits of the scalar: 0x105 subtracts 5.
  h.clear_vxsat();
  h.config(vtype_of(0, 0), 1);
  h.put(2, 0, 8, 4);
  h.x(5) = 0x105;
  ASSERT_FALSE(h.run(enc_vx(VSSUBU, true, 6, 2, 5)).has_value());
  EXPECT_EQ(h.get(6, 0, 8), 0u);
  EXPECT_EQ(h.vxsat(), 1u);
}

TEST(vector_fixed, vxsat_is_sticky_and_only_set_by_active_elements) {
  hart_t h;
  h.hart->enable_log_commits();
  h.config(vtype_of(0, 0), 4);
  for (unsigned i = 0; i < 4; ++i) h.put(2, i, 8, 0x7f);
  h.put(4, 0, 8, 1);
  // Nothing saturates: vxsat stays as it was (1 here).
  h.vu().vxsat->write(1);
  h.st().reg_write_log.clear();
  ASSERT_FALSE(h.run(enc_vv(VSADD, true, 6, 2, 3)).has_value());  // v3 is zero
  EXPECT_EQ(h.vxsat(), 1u);
  EXPECT_EQ(h.st().reg_write_log.count((0x009 << 4) | COMMIT_LOG_CSR), 0u);
  // Every element masked off (v0 = 0), or vl = 0: no element saturates.
  h.clear_vxsat();
  memset(h.vreg(0), 0, h.vu().vlenb);
  for (unsigned i = 0; i < 4; ++i) h.put(4, i, 8, 1);
  ASSERT_FALSE(h.run(enc_vv(VSADD, false, 6, 2, 4)).has_value());
  EXPECT_EQ(h.vxsat(), 0u);
  h.config(vtype_of(0, 0), 0);
  ASSERT_FALSE(h.run(enc_vv(VSADD, true, 6, 2, 4)).has_value());
  EXPECT_EQ(h.vxsat(), 0u);
  // Three saturating elements: one commit-log entry for vxsat, value 1.
  h.config(vtype_of(0, 0), 4);
  h.put(4, 3, 8, 0);
  h.st().reg_write_log.clear();
  ASSERT_FALSE(h.run(enc_vv(VSADD, true, 6, 2, 4)).has_value());
  EXPECT_EQ(h.vxsat(), 1u);
  ASSERT_EQ(h.st().reg_write_log.count((0x009 << 4) | COMMIT_LOG_CSR), 1u);
  EXPECT_EQ(uint64_t(h.st().reg_write_log[(0x009 << 4) | COMMIT_LOG_CSR].v[0]), 1u);
  EXPECT_EQ(h.get(6, 3, 8), 0x7fu);
  // vxrm is only read: a rounding instruction leaves it alone.
  h.vxrm(2);
  ASSERT_FALSE(h.run(enc_vv(VAADD, true, 6, 2, 4)).has_value());
  EXPECT_EQ(h.vu().vxrm->read(), 2u);
}

// The E builds raise illegal instruction for x16..x31 at the first active
// element, before any element is stored; with no active element they run.
TEST(vector_fixed, e_builds_limit_the_scalar_register) {
  for (op_t op : {VAADD, VSADDU, VSSUB, VSMUL, VSSRA, VNCLIP, VNCLIPU}) {
    SCOPED_TRACE(info(op).name);
    hart_t h;
    h.config(vtype_of(0, 0), 3);
    h.vs(1);
    h.x(20) = 1;
    const auto before = h.regfile();
    auto t = h.run(enc_vx(op, true, 6, 2, 20), FAST_RV64E);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, CAUSE_ILLEGAL);
    EXPECT_EQ(h.regfile(), before);
    EXPECT_EQ(h.vs(), 3u);
    EXPECT_FALSE(h.run(enc_vx(op, true, 6, 2, 15), LOGGED_RV32E).has_value());
    h.config(vtype_of(0, 0), 0);
    EXPECT_FALSE(h.run(enc_vx(op, true, 6, 2, 20), LOGGED_RV64E).has_value());
  }
  // RV32 builds: the next pc is cut to 32 bits.
  hart_t h;
  h.config(vtype_of(0, 0), 1);
  ASSERT_FALSE(h.run(enc_vv(VSMUL, true, 6, 2, 4), FAST_RV32I, 0xfffffffc).has_value());
  EXPECT_EQ(h.next_pc, 0u);
}

TEST(vector_fixed, same_width_shapes) {
  struct c {
    op_t op;
    int form;
    unsigned lmul_field;
    unsigned vd, vs2, vs1;
    bool vm, legal;
  };
  const c cases[] = {
      {VSADD, 0, 0, 0, 2, 4, false, false},  // masked, writes v0
      {VAADD, 1, 0, 0, 2, 4, false, false}, {VSSRL, 2, 0, 0, 2, 4, false, false},
      {VSMUL, 0, 1, 3, 2, 4, true, false},  // LMUL 2: vd odd
      {VSMUL, 0, 1, 2, 3, 4, true, false},  // vs2 odd
      {VSMUL, 0, 1, 2, 4, 5, true, false},  // vs1 odd
      {VSMUL, 1, 1, 2, 4, 5, true, true},   // .vx: rs1 is a scalar register
      {VASUBU, 0, 7, 3, 5, 7, true, true},  // LMUL 1/2: no alignment
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << info(k.op).name << " form " << k.form << " vd " << k.vd);
    hart_t h;
    h.config(vtype_of(0, k.lmul_field), 2);
    h.vs(1);
    h.st().reg_write_log.clear();
    const uint32_t bits = k.form == 0   ? enc_vv(k.op, k.vm, k.vd, k.vs2, k.vs1)
                          : k.form == 1 ? enc_vx(k.op, k.vm, k.vd, k.vs2, k.vs1)
                                        : enc_vi(k.op, k.vm, k.vd, k.vs2, k.vs1);
    auto t = h.run(bits);
    EXPECT_EQ(t.has_value(), !k.legal);
    // Order A: a failed shape check comes before the configuration entry.
    EXPECT_EQ(h.vs(), k.legal ? 3u : 1u);
    EXPECT_EQ(h.marker_logged(), k.legal);
  }
}

TEST(vector_fixed, clip_shapes_fail_after_the_first_configuration_entry) {
  struct c {
    unsigned sew_field, lmul_field, vd, vs2, vs1;
    bool vm, legal;
  };
  const c cases[] = {
      {0, 0, 2, 2, 4, true, true},   {0, 0, 3, 2, 4, true, false}, {0, 0, 4, 2, 4, true, true},
      {0, 1, 2, 0, 4, true, false},  {0, 1, 0, 0, 4, true, true},  {0, 7, 1, 0, 4, true, true},
      {0, 3, 8, 16, 8, true, false},  // LMUL 8
      {3, 0, 4, 8, 2, true, false},   // SEW 64
      {0, 1, 2, 4, 3, true, false},   // .wv: vs1 odd at LMUL 2
      {0, 0, 0, 2, 4, false, false},  // masked, writes v0
  };
  for (const auto& k : cases) {
    for (op_t op : {VNCLIP, VNCLIPU}) {
      SCOPED_TRACE(testing::Message()
                   << info(op).name << " sew field " << k.sew_field << " lmul field "
                   << k.lmul_field << " vd " << k.vd << " vs2 " << k.vs2);
      hart_t h;
      h.config(vtype_of(k.sew_field, k.lmul_field), 2);
      h.vs(1);
      h.st().reg_write_log.clear();
      const auto rf = h.regfile();
      auto t = h.run(enc_vv(op, k.vm, k.vd, k.vs2, k.vs1));
      EXPECT_EQ(t.has_value(), !k.legal);
      EXPECT_EQ(h.vs(), 3u);
      EXPECT_TRUE(h.marker_logged());
      if (!k.legal) {
        EXPECT_EQ(h.regfile(), rf);
      }
    }
  }
  // Masked with vd = 0 is illegal even at vl = 0.
  hart_t z;
  z.config(vtype_of(0, 0), 0);
  EXPECT_TRUE(z.run(enc_vi(VNCLIP, false, 0, 2, 1)).has_value());
  // ELEN 32: the clips at SEW 32 are illegal.
  hart_t e("rv64imac_zve32x_zvl32b");
  e.config(vtype_of(2, 0), 1);
  EXPECT_TRUE(e.run(enc_vi(VNCLIPU, true, 4, 8, 1)).has_value());
}

}  // namespace
