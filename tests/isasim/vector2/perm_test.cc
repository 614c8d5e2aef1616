// Slides, register gathers and compress through a hart: elements against a
// model worked from the ISA rules (masked forms, vstart > 0, vl = 0), the
// shape checks, and compress's own order.
#include <gtest/gtest.h>

#include <random>

#include "vector_fixture.h"

namespace {

// Seeded generator so each case is repeatable; all 32 registers are overwritten, v0 included.
void fill_random(vector_fixture_t& f, uint32_t seed) {
  std::mt19937 g(seed);
  for (auto r = f.vreg(0), e = f.vreg(0) + 32 * f.vu().vlenb; r != e; ++r) *r = uint8_t(g());
}
bool bit_of(const std::vector<uint8_t>& rf, unsigned vlenb, unsigned r, reg_t i) { return (rf[r * vlenb + i / 8] >> (i % 8)) & 1; }
// Reads a flat snapshot, so an element index past one register runs on into the next registers of
// its group.
uint64_t elt_of(const std::vector<uint8_t>& rf, unsigned vlenb, unsigned r, reg_t i, unsigned sew) {
  uint64_t v = 0;
  memcpy(&v, rf.data() + r * vlenb + i * (sew / 8), sew / 8);
  return v;
}
void put_elt(std::vector<uint8_t>& rf, unsigned vlenb, unsigned r, reg_t i, unsigned sew, uint64_t v) {
  memcpy(rf.data() + r * vlenb + i * (sew / 8), &v, sew / 8);
}

enum kind_t { UP_VX, UP_VI, DOWN_VX, DOWN_VI, UP1, DOWN1, GATHER_VV, GATHER_VX, GATHER_VI, GATHER_EI16 };
uint32_t enc(kind_t k, bool vm, unsigned vd, unsigned vs2, unsigned s) {
  switch (k) {
    case UP_VX: return enc_v(0x0e, vm, vs2, s, OPIVX, vd);
    case UP_VI: return enc_v(0x0e, vm, vs2, s, OPIVI, vd);
    case DOWN_VX: return enc_v(0x0f, vm, vs2, s, OPIVX, vd);
    case DOWN_VI: return enc_v(0x0f, vm, vs2, s, OPIVI, vd);
    case UP1: return enc_v(0x0e, vm, vs2, s, OPMVX, vd);
    case DOWN1: return enc_v(0x0f, vm, vs2, s, OPMVX, vd);
    case GATHER_VV: return enc_v(0x0c, vm, vs2, s, OPIVV, vd);
    case GATHER_VX: return enc_v(0x0c, vm, vs2, s, OPIVX, vd);
    case GATHER_VI: return enc_v(0x0c, vm, vs2, s, OPIVI, vd);
    // vrgatherei16 shares funct6 0x0e with vslideup but uses the OPIVV form.
    case GATHER_EI16: return enc_v(0x0e, vm, vs2, s, OPIVV, vd);
  }
  // Only reached for a value outside kind_t.
  return 0;
}
// vcompress is always encoded unmasked; vs1 is the mask register.
uint32_t vcompress(unsigned vd, unsigned vs2, unsigned vs1) { return enc_v(0x17, true, vs2, vs1, OPMVV, vd); }

// Model of one slide or gather: every active element i from vstart to vl - 1.
std::vector<uint8_t> model(kind_t k, const std::vector<uint8_t>& rf, unsigned vlenb, bool vm, unsigned vd, unsigned vs2,
                           unsigned s, reg_t xval, unsigned sew, reg_t vl, reg_t vstart, reg_t vlmax) {
  auto out = rf;
  for (reg_t i = vstart; i < vl; ++i) {
    if (!vm && !bit_of(rf, vlenb, 0, i)) continue;
    // The VX forms take the offset from the x register, every other slide form from the field s.
    const reg_t off = (k == UP_VX || k == DOWN_VX) ? xval : s;
    uint64_t v = 0;
    switch (k) {
      case UP_VX:
      case UP_VI:
        // Elements below the offset are skipped, so they keep their old destination value.
        if (i < off) continue;
        v = elt_of(rf, vlenb, vs2, i - off, sew);
        break;
      case DOWN_VX:
      case DOWN_VI:
        // The first test catches wrap: with off = ~0 and i = 2, i + off is 1, below i, so the
        // element is 0 rather than a read from a wrapped index.
        v = (i + off >= i && i + off < vlmax) ? elt_of(rf, vlenb, vs2, i + off, sew) : 0;
        break;
      case UP1: v = i == 0 ? xval : elt_of(rf, vlenb, vs2, i - 1, sew); break;
      case DOWN1: v = i == vl - 1 ? xval : elt_of(rf, vlenb, vs2, i + 1, sew); break;
      default: {
        // Gather index: the x value, the immediate, the vs1 element at SEW, or for ei16 the vs1
        // element at 16 bits whatever SEW is.
        reg_t idx = k == GATHER_VX ? xval : k == GATHER_VI ? s : k == GATHER_VV ? elt_of(rf, vlenb, s, i, sew) : elt_of(rf, vlenb, s, i, 16);
        // An index at or beyond VLMAX gives 0.
        v = idx < vlmax ? elt_of(rf, vlenb, vs2, idx, sew) : 0;
      }
    }
    put_elt(out, vlenb, vd, i, sew, v);
  }
  return out;
}

TEST(vector_perm, slides_and_gathers_against_the_model) {
  const kind_t kinds[] = {UP_VX, UP_VI, DOWN_VX, DOWN_VI, UP1, DOWN1, GATHER_VV, GATHER_VX, GATHER_VI, GATHER_EI16};
  std::mt19937 g(1);
  for (kind_t k : kinds) {
    for (unsigned sew_field : {0u, 2u, 3u}) {
      const unsigned sew = 8u << sew_field;
      for (reg_t xval : {reg_t(0), reg_t(3), reg_t(1000), ~reg_t(0)}) {
        for (reg_t vstart : {0, 2}) {
          for (bool vm : {true, false}) {
            for (reg_t avl : {0, 5, 1000}) {
              vector_fixture_t f("rv64gcv");
              const unsigned vlenb = unsigned(f.vu().vlenb);
              f.config(vtype_of(sew_field, 1), avl);  // LMUL 2
              fill_random(f, unsigned(g()));
              if (k == GATHER_VV || k == GATHER_EI16)  // indices mostly in range
                for (reg_t i = 0; i < 64; ++i) f.vreg(12)[i] = uint8_t(f.vreg(12)[i] % 40);
              // The immediate forms use xval % 32, giving 0, 3, 8 and 31; the others read v12 or
              // x7.
              const unsigned s = (k == GATHER_VV || k == GATHER_EI16) ? 12 : (k == UP_VI || k == DOWN_VI || k == GATHER_VI) ? unsigned(xval % 32) : 7;
              f.x(7) = xval;
              // vstart_alu is set before vstart is written, and the model starts its loop at the
              // same vstart.
              f.vu().vstart_alu = true;
              f.vu().vstart->write(vstart);
              const auto before = f.regfile();
              const reg_t vl = f.vu().vl->read();
              const unsigned vd = 4, vs2 = 8;
              SCOPED_TRACE(testing::Message() << "kind " << k << " sew " << sew << " x " << xval << " vstart " << vstart
                                              << " vm " << vm << " vl " << vl);
              ASSERT_FALSE(f.run(enc(k, vm, vd, vs2, s)).has_value());
              // The slide1 scalar is cut to SEW: at SEW 8, xval 1000 becomes 1000 & 0xff = 0xe8.
              const reg_t xs = sew == 64 ? xval : xval & ((reg_t(1) << sew) - 1);
              EXPECT_EQ(f.regfile(), model(k, before, vlenb, vm, vd, vs2, s, (k == UP1 || k == DOWN1) ? xs : xval, sew, vl,
                                           vstart, f.vu().vlmax));
              // A completed instruction leaves vstart at 0, including the vl = 0 runs.
              EXPECT_EQ(f.vu().vstart->read(), 0u);
            }
          }
        }
      }
    }
  }
}

TEST(vector_perm, in_place_slide_down_and_the_shape_checks) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(2, 0), 4);
  for (reg_t i = 0; i < 4; ++i) f.put(4, i, 32, 10 + i);
  // In place, vd = vs2 = v4: element i takes old element i + 1, so 10..13 become 11, 12, 13, 0.
  ASSERT_FALSE(f.run(enc(DOWN_VI, true, 4, 4, 1)).has_value());
  EXPECT_EQ(f.get(4, 0, 32), 11u);
  EXPECT_EQ(f.get(4, 2, 32), 13u);
  EXPECT_EQ(f.get(4, 3, 32), 0u) << "element 4 lies beyond VLMAX = 4";

  // Illegal shapes: before the configuration entry, nothing changed.
  struct bad { uint32_t bits; unsigned sew_field, lmul_field; };
  // The first five are overlaps or misalignment: vd = vs2, a masked write to v0, vd v5 at LMUL 2,
  // vd = vs1, vd = vs2 again.
  for (bad c : {bad{enc(UP_VI, true, 4, 4, 1), 2, 0}, bad{enc(UP1, false, 0, 4, 1), 2, 0}, bad{enc(DOWN_VX, true, 5, 8, 1), 2, 1},
                bad{enc(GATHER_VV, true, 4, 8, 4), 2, 0}, bad{enc(GATHER_VX, true, 8, 8, 1), 2, 0},
                bad{enc(GATHER_EI16, true, 8, 16, 0), 0, 3},    // SEW 8, LMUL 8: EMUL 16
                bad{enc(GATHER_EI16, true, 8, 16, 0), 3, 5},    // SEW 64, LMUL 1/8: EMUL 1/32
                bad{enc(GATHER_EI16, true, 4, 8, 14), 0, 1},    // EMUL 4: vs1 not a multiple of 4
                bad{enc(GATHER_EI16, true, 4, 8, 4), 0, 1},     // vs1 group overlaps vd
                bad{enc(DOWN_VX, true, 4, 8, 20), 2, 0}}) {     // E build: x20
    vector_fixture_t h("rv64gcv");
    h.config(vtype_of(c.sew_field, c.lmul_field), 4);
    h.vs(1);
    h.st().reg_write_log.clear();
    const auto rf = h.regfile();
    // Each case must trap before the configuration entry: tval holds the instruction bits, VS
    // stays 1, no marker, no register changed.
    auto trap = h.run(c.bits, FAST_RV64E);
    ASSERT_TRUE(trap.has_value()) << std::hex << c.bits;
    EXPECT_EQ(trap->tval, c.bits);
    EXPECT_EQ(h.vs(), 1u);
    EXPECT_FALSE(h.marker_logged());
    EXPECT_EQ(h.regfile(), rf);
  }
  vector_fixture_t h("rv64gcv");
  h.config(vtype_of(0, 1), 4);
  // SEW 8 at LMUL 2 with 16-bit indices gives EMUL 16/8 * 2 = 4, and v8 is aligned to 4 and clear
  // of v2..v3 and v4..v5.
  EXPECT_FALSE(h.run(enc(GATHER_EI16, true, 2, 4, 8)).has_value()) << "EMUL 4, vs1 = v8";

  // vslide1down in an E build: elements 0..vl-2 written, then the trap at
  // element vl - 1 with vstart kept.
  h.config(vtype_of(2, 0), 4);
  h.vs(1);
  for (reg_t i = 0; i < 4; ++i) h.put(8, i, 32, 100 + i);
  auto trap = h.run(enc(DOWN1, true, 4, 8, 20), LOGGED_RV32E);
  ASSERT_TRUE(trap.has_value());
  // Element 2 takes source element 3, 103, before the trap at element 3.
  EXPECT_EQ(h.get(4, 2, 32), 103u);
  EXPECT_EQ(h.vs(), 3u);
  EXPECT_TRUE(h.marker_logged());
  // The same with the last element masked off: no scalar read, no trap.
  memset(h.vreg(0), 0x07, h.vu().vlenb);
  EXPECT_FALSE(h.run(enc(DOWN1, false, 4, 8, 20), LOGGED_RV32E).has_value());
}

TEST(vector_perm, compress) {
  // Pattern 0 clears the v3 mask, pattern 1 sets every bit, pattern 2 leaves it random.
  for (int pattern = 0; pattern < 3; ++pattern) {
    vector_fixture_t f("rv64gcv");
    const unsigned vlenb = unsigned(f.vu().vlenb);
    f.config(vtype_of(1, 1), 13);  // SEW 16, LMUL 2
    fill_random(f, 40 + pattern);
    if (pattern == 0) memset(f.vreg(3), 0, vlenb);
    if (pattern == 1) memset(f.vreg(3), 0xff, vlenb);
    const auto before = f.regfile();
    auto m = before;
    reg_t pos = 0;
    // Active elements of v8 are packed in order from element 0 of v4; the rest of v4 keeps its old
    // bytes because m starts as a copy.
    for (reg_t i = 0; i < 13; ++i)
      if (bit_of(before, vlenb, 3, i)) put_elt(m, vlenb, 4, pos++, 16, elt_of(before, vlenb, 8, i, 16));
    f.st().reg_write_log.clear();
    ASSERT_FALSE(f.run(vcompress(4, 8, 3)).has_value());
    EXPECT_EQ(f.regfile(), m) << "pattern " << pattern;
    // No logged key may carry COMMIT_LOG_CSR in its low four bits, so the run writes no CSR.
    for (const auto& [k, v] : f.st().reg_write_log) EXPECT_NE(k & 0xf, reg_t(COMMIT_LOG_CSR)) << "no vstart write";
  }
  // vd = v2, LMUL 2, vs1 = v3: illegal after the configuration entry with vl > 0,
  // complete with vl = 0; vstart >= vl returns at once, vstart kept.
  vector_fixture_t f("rv64gcv");
  // vd v2 at LMUL 2 covers v2..v3 and so overlaps vs1 = v3.
  f.config(vtype_of(1, 1), 5);
  f.vs(1);
  const auto rf = f.regfile();
  ASSERT_TRUE(f.run(vcompress(2, 8, 3)).has_value());
  EXPECT_EQ(f.vs(), 3u);
  EXPECT_TRUE(f.marker_logged());
  EXPECT_EQ(f.regfile(), rf);
  f.config(vtype_of(1, 1), 0);
  // With vl = 0 the same overlapping encoding completes without a trap.
  EXPECT_FALSE(f.run(vcompress(2, 8, 3)).has_value());
  f.config(vtype_of(1, 1), 5);
  f.vu().vstart_alu = true;
  // vstart 7 is at least vl 5, so the run returns at once with vstart unchanged.
  f.vu().vstart->write(7);
  EXPECT_FALSE(f.run(vcompress(4, 8, 3)).has_value());
  EXPECT_EQ(f.vu().vstart->read(), 7u);
  f.vu().vstart->write(2);
  EXPECT_TRUE(f.run(vcompress(4, 8, 3)).has_value()) << "vstart must read 0";
  EXPECT_TRUE(f.run(vcompress(8, 8, 3)).has_value()) << "vd = vs2";
}

}  // namespace
