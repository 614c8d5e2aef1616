// The rtl_ helpers that no decoded instruction can drive to their limits:
// the relation codes on boundary values, and the assertions that guard
// extension widths and register names.
#include <cstdint>

#include <gtest/gtest.h>

#include "isa/riscv64/instr/rtl.h"

namespace {

TEST(Rtl, RelationCodes) {
  // kMin has only bit 63 set, so it is the most negative signed value but a large unsigned one;
  // kMax is the largest positive signed value and kOnes is -1 signed and the largest unsigned.
  // Pairs of them split signed from unsigned order: LT(kMin, kMax) is true while LTU(kMin, kMax)
  // is false.
  const uint64_t kMin = 1ull << 63, kMax = kMin - 1, kOnes = ~0ull;
  struct Case {
    uint32_t relop;
    uint64_t a, b;
    bool want;
  } cases[] = {
      {RELOP_FALSE, 0, 0, false}, {RELOP_TRUE, 1, 2, true},
      {RELOP_EQ, kOnes, kOnes, true}, {RELOP_EQ, 0, kMin, false},
      {RELOP_NE, 0, kMin, true},   {RELOP_NE, 5, 5, false},
      {RELOP_LT, kMin, kMax, true}, {RELOP_LT, kMax, kMin, false},
      {RELOP_GE, kOnes, kOnes, true}, {RELOP_GE, kOnes, 0, false},
      {RELOP_LE, kMin, kMin, true}, {RELOP_LE, 0, kOnes, false},
      {RELOP_GT, 0, kOnes, true},  {RELOP_GT, 3, 3, false},
      {RELOP_LTU, 0, kOnes, true}, {RELOP_LTU, kMin, kMax, false},
      {RELOP_GEU, kMin, kMax, true}, {RELOP_GEU, 0, 1, false},
      {RELOP_LEU, 7, 7, true},     {RELOP_LEU, kOnes, 0, false},
      {RELOP_GTU, kOnes, 0, true}, {RELOP_GTU, kMax, kMin, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "relop " << c.relop << " a " << c.a << " b " << c.b);
    EXPECT_EQ(interpret_relop(c.relop, c.a, c.b), c.want);
    // d starts at 99, so reading back 0 or 1 shows that rtl_setrelop stored the relation result
    // instead of leaving d alone.
    rtlreg_t d = 99, a = c.a, b = c.b;
    rtl_setrelop(nullptr, c.relop, &d, &a, &b);
    EXPECT_EQ(d, c.want ? 1u : 0u);
  }
}

TEST(Rtl, ExtensionWidths) {
  // src has bits 7, 15, 31 and 63 set, so the top bit of every tested width is 1. Width 1 keeps
  // 0x80 and fills the bits above with ones, width 2 keeps 0x8080 and width 4 keeps 0x80008080.
  // zext at width 4 keeps the same low word with zeros above.
  rtlreg_t src = 0x8000000080008080ull, d = 0;
  rtl_sext(nullptr, &d, &src, 1);
  EXPECT_EQ(d, 0xffffffffffffff80ull);
  rtl_sext(nullptr, &d, &src, 2);
  EXPECT_EQ(d, 0xffffffffffff8080ull);
  rtl_sext(nullptr, &d, &src, 4);
  EXPECT_EQ(d, 0xffffffff80008080ull);
  rtl_zext(nullptr, &d, &src, 4);
  EXPECT_EQ(d, 0x80008080ull);
}

TEST(RtlStops, BadWidthAndRegisterNumber) {
  rtlreg_t src = 1, d = 0;
  // EXPECT_EXIT runs the call in a child process, which must exit with code 1 and print text
  // matching the pattern. The pipes are escaped so they match literally.
  EXPECT_EXIT(rtl_sext(nullptr, &d, &src, 3), ::testing::ExitedWithCode(1),
              "width == 1 \\|\\| width == 2 \\|\\| width == 4");
  // 32 and -1 are the nearest indices outside 0..31 on each side; index 10 must map to "a0".
  EXPECT_EXIT(reg_name(32), ::testing::ExitedWithCode(1), "index >= 0 && index < 32");
  EXPECT_EXIT(reg_name(-1), ::testing::ExitedWithCode(1), "index >= 0 && index < 32");
  EXPECT_STREQ(reg_name(10), "a0");
}

}  // namespace
