// The narrowing right shifts through a hart: values against a model worked
// from the ISA rules, the narrowing shapes (after the first configuration
// entry) and in-place forms.
#include <gtest/gtest.h>

#include <random>

#include "vector_fixture.h"

namespace {

// funct6: vnsrl 0x2c, vnsra 0x2d; forms .wv (OPIVV), .wx (OPIVX), .wi (OPIVI).
uint32_t vns(bool arith, uint32_t funct3, bool vm, unsigned vd, unsigned vs2, unsigned s) {
  // Picks funct6 0x2d for the arithmetic shift and 0x2c for the logical one; s lands in the
  // vs1/rs1/immediate field, so its meaning depends on funct3.
  return enc_v(arith ? 0x2d : 0x2c, vm, vs2, s, funct3, vd);
}

TEST(vector_narrow, shifts_against_the_model) {
  std::mt19937 g(3);
  for (bool arith : {false, true}) {
    for (uint32_t form : {uint32_t(OPIVV), uint32_t(OPIVX), uint32_t(OPIVI)}) {
      for (unsigned sew_field : {0u, 1u, 2u}) {
        for (bool vm : {true, false}) {
          for (unsigned vd : {4u, 8u, 12u}) {  // 8: vd = vs2; 12: vd = vs1
            const unsigned sew = 8u << sew_field;
            vector_fixture_t f("rv64gcv");
            const unsigned vlenb = unsigned(f.vu().vlenb);
            // AVL 1000 is more than any configuration grants here, so vl is read back from the
            // unit below rather than assumed.
            f.config(vtype_of(sew_field, 0), 1000);
            // Every byte of all 32 registers is random, so the v0 mask, the v8 wide source, the
            // v12 shift amounts and the old destination all vary between cases.
            for (auto p = f.vreg(0); p != f.vreg(0) + 32 * vlenb; ++p) *p = uint8_t(g());
            f.x(7) = g();
            // The shift operand is v12 for .wv, x7 for .wx and the immediate 17 for .wi.
            const unsigned s = form == OPIVV ? 12 : form == OPIVX ? 7 : 17;
            const auto before = f.regfile();
            auto model = before;
            const reg_t vl = f.vu().vl->read();
            for (reg_t i = 0; i < vl; ++i) {
              // A masked-off element is skipped, so the model keeps its old destination bytes from
              // the copy of the register file.
              if (!vm && !((before[i / 8] >> (i % 8)) & 1)) continue;
              uint64_t amount = 0, a = 0;
              if (form == OPIVV) memcpy(&amount, before.data() + 12 * vlenb + i * (sew / 8), sew / 8);
              if (form == OPIVX) amount = f.x(7);
              if (form == OPIVI) amount = 17;
              // Only log2(2*SEW) bits of the amount count: at SEW 8 the wide element is 16 bits
              // and the mask is 15, so the immediate 17 shifts by 1.
              amount &= 2 * sew - 1;
              // The source element is 2*SEW wide, sew/4 bytes, read from v8 at the wide element
              // index.
              memcpy(&a, before.data() + 8 * vlenb + i * (sew / 4), sew / 4);
              const unsigned wb = 2 * sew;
              // Sign-extends the wide value: at SEW 8, wb = 16 and a = 0x8000 goes up by 48 and
              // back down arithmetically to -32768.
              const int64_t sa = int64_t(a << (64 - wb)) >> (64 - wb);
              const uint64_t r = arith ? uint64_t(sa >> amount) : a >> amount;
              // Only the first sew/8 bytes of r are stored, which on a little-endian host are its
              // low SEW bits.
              memcpy(model.data() + vd * vlenb + i * (sew / 8), &r, sew / 8);
            }
            SCOPED_TRACE(testing::Message() << "arith " << arith << " form " << form << " sew " << sew << " vm " << vm << " vd " << vd);
            // vs2 is always v8, so vd = 8 overlaps the lowest part of the source group and vd = 12
            // is vs1 in the .wv form; the model reads only the snapshot taken before the run.
            ASSERT_FALSE(f.run(vns(arith, form, vm, vd, 8, s)).has_value());
            EXPECT_EQ(f.regfile(), model);
          }
        }
      }
    }
  }
}

TEST(vector_narrow, worked_values) {
  vector_fixture_t f("rv64gcv");
  f.config(vtype_of(0, 0), 1);
  // At SEW 8 the wide source is 16 bits, so element 0 of v2 holds 0x8000.
  f.put(2, 0, 16, 0x8000);
  // Arithmetic shift by 15: -32768 >> 15 = -1, whose low 8 bits are 0xff; the logical shift below
  // gives 0x8000 >> 15 = 1.
  ASSERT_FALSE(f.run(vns(true, OPIVI, true, 4, 2, 15)).has_value());
  EXPECT_EQ(f.get(4, 0, 8), 0xffu);
  ASSERT_FALSE(f.run(vns(false, OPIVI, true, 4, 2, 15)).has_value());
  EXPECT_EQ(f.get(4, 0, 8), 0x01u);
  f.config(vtype_of(2, 0), 1);
  // SEW 32 makes the source 64 bits wide, so the amount is masked with 63.
  f.put(2, 0, 64, 0x8000000012345678);
  f.x(5) = 64;
  ASSERT_FALSE(f.run(vns(false, OPIVX, true, 4, 2, 5)).has_value());
  EXPECT_EQ(f.get(4, 0, 32), 0x12345678u) << "x = 64 shifts by 0";
}

TEST(vector_narrow, shapes_fail_after_the_first_configuration_entry) {
  struct c { unsigned sew_field, lmul_field, vd, vs2; bool vm; bool legal; };
  // vd 3 over vs2 v2..v3 is the upper part and illegal; vd 6 in vs2 v4..v7 likewise; LMUL 8 or SEW
  // 64 would need a 16-register or 128-bit source; a masked write into v0 is illegal.
  const c cases[] = {
      {0, 0, 2, 2, true, true},  {0, 0, 3, 2, true, false}, {0, 0, 1, 2, true, true},  {0, 0, 4, 2, true, true},
      {0, 0, 4, 3, true, false}, {0, 1, 4, 4, true, true},  {0, 1, 6, 4, true, false}, {0, 1, 2, 4, true, true},
      {0, 7, 5, 5, true, true},  {0, 7, 6, 5, true, true},  {0, 3, 8, 16, true, false}, {3, 0, 4, 8, true, false},
      {0, 0, 0, 2, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "sew field " << k.sew_field << " lmul field " << k.lmul_field << " vd " << k.vd << " vs2 " << k.vs2);
    vector_fixture_t f("rv64gcv");
    f.config(vtype_of(k.sew_field, k.lmul_field), 4);
    // VS starts at 1, so reading 3 afterwards shows the run changed it even when it traps.
    f.vs(1);
    // Clearing the log makes the marker check see only this instruction.
    f.st().reg_write_log.clear();
    const auto rf = f.regfile();
    auto trap = f.run(vns(false, OPIVI, k.vm, k.vd, k.vs2, 1));
    EXPECT_EQ(trap.has_value(), !k.legal);
    EXPECT_EQ(f.vs(), 3u) << "order B makes the configuration entry before the shape checks";
    EXPECT_TRUE(f.marker_logged());
    if (!k.legal) {
      EXPECT_EQ(f.regfile(), rf);
    }
  }
  // ELEN 32: SEW 32 is illegal.
  vector_fixture_t e("rv64imac_zve32x_zvl32b");
  e.config(vtype_of(2, 0), 1);
  // SEW 32 needs a 64-bit wide source, above ELEN 32.
  EXPECT_TRUE(e.run(vns(false, OPIVI, true, 4, 8, 1)).has_value());
}

}  // namespace
