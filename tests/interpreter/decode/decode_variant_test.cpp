// The build without instruction trace and without Zawrs: the handler list
// loses the two Zawrs entries and every later index moves down by two.
#include <gtest/gtest.h>

#include "decode_support.h"

namespace {

TEST(DecodeVariant, ZawrsLeftOutRenumbersTheHandlers) {
  EXPECT_EQ(EXEC_ID_COUNT, 601);
  EXPECT_STREQ(g_exec_name[15], "p_ret");
  EXPECT_STREQ(g_exec_name[16], "c_mop");
  EXPECT_STREQ(g_exec_name[17], "p_li_0");
  EXPECT_STREQ(g_exec_name[600], "csrrci");
}

TEST(DecodeVariant, ZawrsEncodingsAreIllegal) {
  fake::set_state({});
  fake::map(fake::kPc, 4);
  Decode s{};
  EXPECT_EQ(fake::decode_at(&s, fake::kPc, 0x00d00073, 4), EXEC_ID_inv);  // wrs.nto
  EXPECT_EQ(fake::decode_at(&s, fake::kPc, 0x01d00073, 4), EXEC_ID_inv);  // wrs.sto
  EXPECT_EQ(fake::decode_at(&s, fake::kPc, 0x10500073, 4), EXEC_ID_wfi);
}

TEST(DecodeVariant, OperandsWithoutTraceText) {
  fake::set_state({});
  fake::map(fake::kPc, 4);
  Decode s{};
  EXPECT_EQ(fake::decode_at(&s, fake::kPc, 0xffb58513, 4), EXEC_ID_addi);  // addi a0, a1, -5
  EXPECT_EQ(s.dest.preg, &cpu.gpr[10]._64);
  EXPECT_EQ(s.src1.preg, &cpu.gpr[11]._64);
  EXPECT_EQ((int64_t)s.src2.imm, -5);
  static_assert(sizeof(Decode) == 192, "record without trace fields");
}

}  // namespace
