// The vector moves and one-element slides with a floating-point scalar
// through a hart: the NaN-boxing of the f register image both ways, the
// floating-point checks (FS, the element width's extension, frm) before or
// after the configuration entry, and the slides against a model worked from
// the ISA rules (masked forms, vstart > 0, vl = 0).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "softfloat.h"
#include "vector_fixture.h"

namespace {

constexpr uint32_t OPFVV = 1, OPFVF = 5;
constexpr uint64_t ONES = ~uint64_t(0);

uint32_t vfmv_f_s(unsigned rd, unsigned vs2) { return enc_v(0x10, true, vs2, 0, OPFVV, rd); }
uint32_t vfmv_s_f(unsigned vd, unsigned rs1) { return enc_v(0x10, true, 0, rs1, OPFVF, vd); }
uint32_t vfslide1(bool up, bool vm, unsigned vd, unsigned vs2, unsigned rs1) {
  return enc_v(up ? 0x0e : 0x0f, vm, vs2, rs1, OPFVF, vd);
}

// mstatus.FS: 0 Off, 1 Initial, 2 Clean, 3 Dirty.
void fs(vector_fixture_t& f, unsigned v) {
  f.st().mstatus->write((f.st().mstatus->read() & ~MSTATUS_FS) | (reg_t(v) << 13));
}
unsigned fs(vector_fixture_t& f) { return unsigned((f.st().mstatus->read() & MSTATUS_FS) >> 13); }

// A hart ready for vector floating point: FS Initial, VS Initial, frm 0.
struct fhart_t : vector_fixture_t {
  explicit fhart_t(const char* isa) : vector_fixture_t(isa) {
    fs(*this, 1);
    st().frm->write_raw(0);
    vs(1);
  }
  float128_t& fr(unsigned r) { return st().fpr[r]; }
};

bool same(const float128_t& a, const float128_t& b) { return a.v[0] == b.v[0] && a.v[1] == b.v[1]; }

// Each case pairs an ISA string and SEW field with element 0 and the expected bits 63..0 of f5;
// below SEW 64 the bits above the element are ones, so the 32-bit element 0x3f800000 comes back as
// 0xffffffff3f800000.
TEST(vector_fmove, vfmv_f_s_boxes_element_zero_into_the_image) {
  struct c_t {
    const char* isa;
    unsigned sew_field;
    uint64_t elt, lo;  // element 0, bits 63..0 of the image
  };
  const c_t cases[] = {
      {"rv64gcv", 2, 0x3f800000, 0xffffffff3f800000},
      {"rv64gcv", 3, 0x400921fb54442d18, 0x400921fb54442d18},
      {"rv64imafdqcv", 3, 0x400921fb54442d18, 0x400921fb54442d18},  // with Q: still ones above
      {"rv64gcv_zvfh", 1, 0x3c00, 0xffffffffffff3c00},
      {"rv64imafdc_zve64f_zvl128b", 3, 0xfff0000000000000,
       0xfff0000000000000},  // D in misa is enough
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.isa << " sew field " << c.sew_field);
    fhart_t f(c.isa);
    f.hart->enable_log_commits();
    f.config(vtype_of(c.sew_field, 0), 0);  // vl = 0: the move still happens
    // put writes element 0 of v3 at 8 << sew_field bits, so field 1 gives 16-bit, field 2 32-bit
    // and field 3 64-bit elements.
    f.put(3, 0, 8u << c.sew_field, c.elt);
    // The log is cleared after setup so that the count below sees only the move's own entry, keyed
    // by the register number shifted left four bits and OR'd with COMMIT_LOG_FPR.
    f.st().reg_write_log.clear();
    ASSERT_FALSE(f.run(vfmv_f_s(5, 3)).has_value());
    EXPECT_EQ(f.fr(5).v[0], c.lo);
    // Bits 127..64 must be all ones for every case, including the one with Q, and the write leaves
    // both FS and VS at Dirty (3).
    EXPECT_EQ(f.fr(5).v[1], ONES);
    EXPECT_EQ(fs(f), 3u);
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_TRUE(f.marker_logged());
    ASSERT_EQ(f.st().reg_write_log.count((5 << 4) | COMMIT_LOG_FPR), 1u);
    // The logged value must match the whole 128-bit image, not just element 0.
    EXPECT_TRUE(same(f.st().reg_write_log[(5 << 4) | COMMIT_LOG_FPR], f.fr(5)));
  }
  // Fast builds keep no log of the f register.
  fhart_t f("rv64gcv");
  f.config(vtype_of(2, 0), 1);
  f.st().reg_write_log.clear();
  // The FAST_RV32E run must still write f6 but leave no FPR entry in the log.
  ASSERT_FALSE(f.run(vfmv_f_s(6, 3), FAST_RV32E).has_value());
  EXPECT_EQ(f.st().reg_write_log.count((6 << 4) | COMMIT_LOG_FPR), 0u);
  // The next pc is VRAM + 4 truncated to 32 bits and sign-extended, as the 32-bit build forms it.
  EXPECT_EQ(f.next_pc, reg_t(int64_t(int32_t(VRAM + 4))));
}

TEST(vector_fmove, vfmv_s_f_takes_the_scalar_by_the_boxing_rule) {
  struct c_t {
    const char* isa;
    unsigned sew_field;
    float128_t img;
    // want is the low SEW bits when bits 127..SEW of the image are all ones, and otherwise the
    // canonical NaN of that SEW, as with the double read at SEW 32 or the image whose bits 127..64
    // are zero.
    uint64_t want;
  };
  const c_t cases[] = {
      {"rv64gcv", 2, {{0xffffffff40490fdb, ONES}}, 0x40490fdb},
      {"rv64gcv", 2, {{0x400921fb54442d18, ONES}}, 0x7fc00000},  // a double
      {"rv64gcv", 2, {{0xffffffff40490fdb, 0}}, 0x7fc00000},     // bits 127..64 not ones
      {"rv64imafdqcv", 3, {{0x400921fb54442d18, ONES}}, 0x400921fb54442d18},
      {"rv64imafdqcv",
       3,
       {{0x400921fb54442d18, 0x4000000000000000}},
       0x7ff8000000000000},  // a quad
      {"rv64gcv_zvfh", 1, {{0xffffffffffff3c00, ONES}}, 0x3c00},
      {"rv64gcv_zvfh", 1, {{0xffffffff00003c00, ONES}}, 0x7e00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.isa << " sew field " << c.sew_field << std::hex
                                    << " image " << c.img.v[1] << "_" << c.img.v[0]);
    fhart_t f(c.isa);
    // FS starts at Clean (2) so the check after the run shows vfmv.s.f reads f9 without marking
    // the f state Dirty.
    fs(f, 2);
    const unsigned sew = 8u << c.sew_field;
    // LMUL 2 with avl 1000 gives vl = VLMAX, so element 1 is a body element and its unchanged
    // pattern shows that only element 0 is written.
    f.config(vtype_of(c.sew_field, 1), 1000);
    // Both registers of the LMUL-2 group, v4 and v5, get the 0xa5 pattern.
    memset(f.vreg(4), 0xa5, 2 * f.vu().vlenb);
    f.fr(9) = c.img;
    ASSERT_FALSE(f.run(vfmv_s_f(4, 9)).has_value());
    EXPECT_EQ(f.get(4, 0, sew), c.want);
    // The shift keeps the low sew bits of the pattern; at sew 16 that is 0xa5a5.
    EXPECT_EQ(f.get(4, 1, sew), 0xa5a5a5a5a5a5a5a5 >> (64 - sew)) << "only element 0 changes";
    EXPECT_EQ(fs(f), 2u) << "FS untouched";
  }
  // vl = 0: nothing written, vstart cleared.
  fhart_t f("rv64gcv");
  f.config(vtype_of(2, 0), 0);
  f.vu().vstart_alu = true;
  f.vu().vstart->write(3);
  f.fr(9) = float128_t{{0xffffffff40490fdb, ONES}};
  const auto rf = f.regfile();
  ASSERT_FALSE(f.run(vfmv_s_f(4, 9)).has_value());
  // With vl = 0 the register file is unchanged while vstart is still reset to 0.
  EXPECT_EQ(f.regfile(), rf);
  EXPECT_EQ(f.vu().vstart->read(), 0u);
}

// The floating-point checks of the scalar moves all follow the configuration
// entry; vill precedes it.
TEST(vector_fmove, scalar_move_checks_follow_the_configuration_entry) {
  struct c_t {
    const char* what;
    const char* isa;
    unsigned sew_field, fs, frm;
  };
  const c_t cases[] = {
      {"SEW 16 without Zvfh", "rv64gcv", 1, 1, 0},
      {"SEW 8", "rv64gcv_zvfh", 0, 1, 0},
      {"SEW 64 without D", "rv64imafc_zve64f_zvl128b", 3, 1, 0},
      {"FS Off", "rv64gcv", 2, 0, 0},
      {"frm 5", "rv64gcv", 2, 1, 5},
      {"frm 7", "rv64gcv", 3, 1, 7},
  };
  for (const auto& c : cases) {
    // Each case runs both directions; f5 and v3 are the destination of one move and the source of
    // the other.
    for (uint32_t bits : {vfmv_f_s(5, 3), vfmv_s_f(3, 5)}) {
      SCOPED_TRACE(testing::Message() << c.what << std::hex << " bits " << bits);
      fhart_t f(c.isa);
      f.config(vtype_of(c.sew_field, 0), 4);
      f.st().frm->write_raw(c.frm);
      fs(f, c.fs);
      f.st().reg_write_log.clear();
      f.fr(5) = float128_t{{0xffffffff3f800000, ONES}};
      const auto rf = f.regfile();
      const auto trap = f.run(bits);
      // Every case must give an illegal-instruction trap with the encoding in tval, VS moved to
      // Dirty and the marker logged, so the check comes after the configuration entry, while the
      // vector registers, f5 and FS stay as set.
      ASSERT_TRUE(trap.has_value());
      EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
      EXPECT_EQ(trap->tval, bits);
      EXPECT_EQ(f.vs(), 3u);
      EXPECT_TRUE(f.marker_logged());
      EXPECT_EQ(f.regfile(), rf);
      EXPECT_TRUE(same(f.fr(5), float128_t{{0xffffffff3f800000, ONES}}));
      EXPECT_EQ(fs(f), c.fs);
    }
  }
  fhart_t f("rv64gcv");
  // The vtype has every bit set but bit 63; VS staying at Initial with no marker shows this trap
  // comes before the configuration entry.
  f.config(~reg_t(0) >> 1, 4);
  ASSERT_TRUE(f.run(vfmv_f_s(5, 3)).has_value());
  EXPECT_EQ(f.vs(), 1u);
  EXPECT_FALSE(f.marker_logged());
}

// The slides against a model: element i takes vs2[i - 1] (up) or vs2[i + 1]
// (down), the scalar lands at element 0 or vl - 1, masked-off elements,
// elements below vstart and the tail keep their values.
TEST(vector_fmove, slides_against_the_model) {
  // A fixed seed gives the same registers, scalars and frm values on every run.
  std::mt19937_64 g(11);
  for (bool up : {true, false}) {
    for (unsigned sew_field : {1u, 2u, 3u}) {
      const unsigned sew = 8u << sew_field;
      for (bool boxed : {true, false}) {
        for (reg_t vstart : {0, 2}) {
          for (bool vm : {true, false}) {
            for (reg_t avl : {0, 5, 1000}) {
              fhart_t f("rv64gcv_zvfh");
              const unsigned vlenb = unsigned(f.vu().vlenb);
              // LMUL 2 makes vd v4..v5 and vs2 v8..v9 groups; avl 1000 gives VLMAX, 5 gives vl 5,
              // and 0 gives vl 0.
              f.config(vtype_of(sew_field, 1), avl);  // LMUL 2
              for (auto p = f.vreg(0); p != f.vreg(0) + 32 * vlenb; ++p) *p = uint8_t(g());
              // sew 64 takes the whole draw because shifting 1 left by 64 would be undefined.
              const uint64_t raw = g() & (sew == 64 ? ONES : (uint64_t(1) << sew) - 1);
              // Boxed to SEW bits, or boxed only to 64 bits as a wider value.
              f.fr(7) = boxed ? float128_t{{sew == 64 ? raw : raw | (ONES << sew), ONES}}
                              : float128_t{{raw, ONES}};
              const uint64_t canon = sew == 16   ? 0x7e00
                                     : sew == 32 ? 0x7fc00000
                                                 : 0x7ff8000000000000;
              const uint64_t scalar = (boxed || sew == 64) ? raw : canon;
              const reg_t frm = g() % 5;
              f.st().frm->write_raw(frm);
              // softfloat_roundingMode is preset to a different value, (frm + 1) % 5, so the final
              // check shows the slide loaded it from frm; frm 4 starts it at 0 and expects 4
              // after.
              softfloat_roundingMode = uint8_t((frm + 1) % 5);
              f.vu().vstart_alu = true;
              f.vu().vstart->write(vstart);
              const reg_t vl = f.vu().vl->read();
              const auto before = f.regfile();
              auto model = before;
              // Only elements from vstart up to vl - 1 are written; the v0 bit of element i is
              // byte i / 8 of the snapshot, since v0 comes first. The scalar goes to element 0
              // (up) or vl - 1 (down), but only if that element is at or above vstart and active;
              // for example, up at sew 32 with i = 3 copies bytes 8 * vlenb + 8..11.
              for (reg_t i = vstart; i < vl; ++i) {
                if (!vm && !((before[i / 8] >> (i % 8)) & 1)) continue;
                uint64_t v = 0;
                if (up ? i == 0 : i == vl - 1)
                  v = scalar;
                else
                  memcpy(&v, before.data() + 8 * vlenb + (up ? i - 1 : i + 1) * (sew / 8), sew / 8);
                memcpy(model.data() + 4 * vlenb + i * (sew / 8), &v, sew / 8);
              }
              SCOPED_TRACE(testing::Message()
                           << "up " << up << " sew " << sew << " boxed " << boxed << " vstart "
                           << vstart << " vm " << vm << " vl " << vl);
              ASSERT_FALSE(f.run(vfslide1(up, vm, 4, 8, 7)).has_value());
              EXPECT_EQ(f.regfile(), model);
              EXPECT_EQ(f.vu().vstart->read(), 0u);
              EXPECT_EQ(f.vs(), 3u);
              // FS stays Initial because the slides read f7 but write no f register.
              EXPECT_EQ(fs(f), 1u) << "no FS change";
              EXPECT_EQ(softfloat_roundingMode, frm);
            }
          }
        }
      }
    }
  }
  // vfslide1down in place.
  fhart_t f("rv64gcv");
  f.config(vtype_of(2, 0), 4);
  for (reg_t i = 0; i < 4; ++i) f.put(4, i, 32, 10 + i);
  f.fr(1) = float128_t{{0xffffffff3f800000, ONES}};
  ASSERT_FALSE(f.run(vfslide1(false, true, 4, 4, 1)).has_value());
  for (reg_t i = 0; i < 3; ++i) EXPECT_EQ(f.get(4, i, 32), 11 + i);
  EXPECT_EQ(f.get(4, 3, 32), 0x3f800000u);
}

// Shape, FS and width failures of the slides change nothing; frm fails after
// the configuration entry.
TEST(vector_fmove, slide_checks) {
  struct c_t {
    const char* what;
    const char* isa;
    uint32_t bits;
    unsigned sew_field, lmul_field, fs, frm;
    // after_entry sets the expectation: false means VS stays Initial (1) with no marker, true
    // means VS is Dirty (3) and the marker is logged.
    bool after_entry;
  };
  const c_t cases[] = {
      {"up with vd = vs2", "rv64gcv", vfslide1(true, true, 4, 4, 1), 2, 0, 1, 0, false},
      {"masked into v0", "rv64gcv", vfslide1(false, false, 0, 4, 1), 2, 0, 1, 0, false},
      {"vd not aligned to LMUL 2", "rv64gcv", vfslide1(false, true, 5, 8, 1), 2, 1, 1, 0, false},
      {"vs2 not aligned to LMUL 2", "rv64gcv", vfslide1(true, true, 4, 9, 1), 2, 1, 1, 0, false},
      {"FS Off", "rv64gcv", vfslide1(true, true, 4, 8, 1), 2, 0, 0, 0, false},
      {"SEW 8", "rv64gcv_zvfh", vfslide1(true, true, 4, 8, 1), 0, 0, 1, 0, false},
      {"SEW 16 without Zvfh", "rv64gcv", vfslide1(true, true, 4, 8, 1), 1, 0, 1, 0, false},
      {"SEW 64 without vector doubles", "rv64imafdc_zve64f_zvl128b", vfslide1(true, true, 4, 8, 1),
       3, 0, 1, 0, false},
      {"frm 7", "rv64gcv", vfslide1(false, true, 4, 8, 1), 2, 0, 1, 7, true},
      {"frm 5", "rv64gcv", vfslide1(true, true, 4, 8, 1), 3, 0, 1, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fhart_t f(c.isa);
    // lmul_field 1 is used only by the alignment cases, where the odd v5 or v9 cannot start an
    // LMUL-2 group.
    f.config(vtype_of(c.sew_field, c.lmul_field), 4);
    f.st().frm->write_raw(c.frm);
    fs(f, c.fs);
    f.st().reg_write_log.clear();
    const auto rf = f.regfile();
    const auto trap = f.run(c.bits);
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->tval, c.bits);
    EXPECT_EQ(f.regfile(), rf);
    EXPECT_EQ(f.vs(), c.after_entry ? 3u : 1u);
    EXPECT_EQ(f.marker_logged(), c.after_entry);
  }
  // Vector single precision without vector doubles: SEW 32 slides.
  fhart_t f("rv64imafdc_zve64f_zvl128b");
  f.config(vtype_of(2, 0), 4);
  EXPECT_FALSE(f.run(vfslide1(true, true, 4, 8, 1)).has_value());
}

}  // namespace
