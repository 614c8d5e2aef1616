// Compressed instructions: halfwords encoded by hand from the compressed
// instruction tables, the reserved encodings, the one-handler-several-
// meanings rows, the RV32 register pairs and the floating-point forms.
#include <gtest/gtest.h>

#include "intcore_fixture.h"

namespace {

// Every bit set at XLEN 64, the expected result of c.li x10, -1 and of c.srai 63 on a value with
// only the top bit set.
constexpr reg_t ALL = ~reg_t(0);

// One table row: a halfword run at the fixture's start pc under the given ISA, plus one register
// whose value before and after is checked. The test also sets x2 and x9 to RAM + 0x1000, and the
// c.addi4spn and c.sub rows count on that.
struct c_case {
  const char* what;
  const char* isa;
  uint16_t bits;
  unsigned reg;     // register to check (0: none)
  reg_t before;     // its value before
  std::optional<reg_t> after;  // none: illegal instruction
  // How far pc moves when nothing traps: 2 for a halfword that falls through, otherwise the branch
  // or jump distance. reg_t(-4) wraps, so start + (-4) lands four bytes back.
  reg_t npc_offset = 2;
};

// Worked rows: c.addi16sp -64 takes sp from RAM + 0x100 to RAM + 0xc0. c.addi4spn gives x8 = RAM +
// 0x1000 + 4 because sp is RAM + 0x1000. The rv32 c.jal link is start + 2, where start is RAM
// sign-extended. c.sub gives 5 minus the preset x9.
const c_case kCases[] = {
    {"the all-zero halfword", "rv64imac", 0x0000, 0, 0, std::nullopt},
    {"c.li x10, -1", "rv64imac", 0x557d, 10, 0, ALL},
    {"c.lui x0, 1 is a hint", "rv64imac", 0x6005, 0, 0, 0},
    {"c.lui x10 with the sign bit", "rv64imac", 0x7501, 10, 0, 0xfffffffffffe0000},
    {"c.addi16sp -64", "rv64imac", 0x7139, 2, RAM + 0x100, RAM + 0xc0},
    {"c.addi16sp 0 is reserved", "rv64imac", 0x6101, 2, RAM, std::nullopt},
    {"c.mop.1 without Zcmop", "rv64imac", 0x6081, 1, 7, std::nullopt},
    {"c.mop.1 with Zcmop does nothing", "rv64imac_zcmop", 0x6081, 1, 7, 7},
    {"c.lui space with rd even and zero immediate", "rv64imac_zcmop", 0x6201, 4, 7, std::nullopt},
    {"c.addiw x0 is reserved", "rv64imac", 0x2005, 0, 0, std::nullopt},
    {"c.addiw sign-extends", "rv64imac", 0x357d, 10, 0x80000000, 0x7fffffff},
    {"rv32 c.jal links x1", "rv32imac", 0x2005, 1, 0, 0xffffffff80000002, 32},
    {"c.jr x0 is reserved", "rv64imac", 0x8002, 0, 0, std::nullopt},
    {"rv32 c.slli 32 is reserved", "rv32imac", 0x1502, 10, 1, std::nullopt},
    {"rv64 c.slli 32", "rv64imac", 0x1502, 10, 1, reg_t(1) << 32},
    {"c.srai 63", "rv64imac", 0x947d, 8, 0x8000000000000000, ALL},
    {"c.lwsp x0 is reserved", "rv64imac", 0x4002, 0, 0, std::nullopt},
    {"c.addi4spn", "rv64imac", 0x0040, 8, 0, RAM + 0x1000 + 4},
    {"c.beqz taken backwards", "rv64imac", 0xdc75, 8, 0, 0, reg_t(-4)},
    {"c.beqz not taken", "rv64imac", 0xdc75, 8, 1, 1, 2},
    {"rv32e c.li x16 is refused", "rv32ec", 0x4805, 0, 0, std::nullopt},
    {"c.sub", "rv64imac", 0x8c05, 8, 5, 5 - (RAM + 0x1000 + 0)},  // c.sub x8, x9 (x9 = sp + 0, see below)
};

class CompressedCase : public ::testing::TestWithParam<c_case> {};

// x2 and x9 are set before the row's register, so a row that names x2 overrides sp. A refused
// halfword must raise cause 2 with the halfword as tval and leave pc at start.
TEST_P(CompressedCase, EffectWorkedFromTheExpansion) {
  const c_case& c = GetParam();
  intcore_fixture_t f(c.isa);
  f.x(2) = RAM + 0x1000;
  f.x(9) = RAM + 0x1000;
  if (c.reg) f.x(c.reg) = c.before;
  const auto trap = f.try_exec(c.bits);
  if (!c.after) {
    ASSERT_TRUE(trap) << c.what;
    EXPECT_EQ(trap->cause, 2u);
    EXPECT_EQ(trap->tval, c.bits);
    EXPECT_EQ(f.st().pc, f.start);
    return;
  }
  // The streamed message is evaluated only when the assertion fails, so trap is dereferenced only
  // when it holds a value.
  ASSERT_FALSE(trap) << c.what << ": cause " << trap->cause;
  if (c.reg) {
    EXPECT_EQ(f.x(c.reg), *c.after) << c.what << std::hex << " got " << f.x(c.reg);
  }
  EXPECT_EQ(f.st().pc, f.start + c.npc_offset) << c.what;
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// Each row's text must stay distinct after this mapping or instantiation fails. The unsigned char
// cast keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Table, CompressedCase, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.what;
  for (auto& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// c.jalr x1 both reads and writes x1. The target must come from the old value, so pc ends at RAM +
// 0x40 while x1 gets the link RAM + 2.
TEST(Compressed, JalrReadsTheOldLink) {
  intcore_fixture_t f("rv64imac");
  f.x(1) = RAM + 0x40;
  f.exec(0x9082);  // c.jalr x1
  EXPECT_EQ(f.st().pc, RAM + 0x40);
  EXPECT_EQ(f.x(1), RAM + 2);
}

TEST(Compressed, LoadsAndStores) {
  intcore_fixture_t f("rv64imac");
  f.x(8) = RAM + 0x100;
  f.wr_mem<uint32_t>(RAM + 0x104, 0x80000000);
  f.exec(0x4044);  // c.lw x9, 4(x8)
  // c.lw sign-extends the word: 0x80000000 becomes 0xffffffff80000000.
  EXPECT_EQ(f.x(9), 0xffffffff80000000u);
  f.x(9) = 0x1122334455667788;
  f.exec(0xe404);  // c.sd x9, 8(x8)
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x108), 0x1122334455667788u);
}

// Under RV32 with Zclsd, c.ldsp and c.sdsp move an even-odd register pair. An odd x3 is refused,
// and x0 as the source stores eight zero bytes. Loading 0x00000001ffffffff puts the low word,
// sign-extended to ALL, in x4 and 1 in x5. Without Zclsd the same halfword is refused.
TEST(Compressed, Rv32Zclsd) {
  intcore_fixture_t f("rv32imac_zilsd_zclsd");
  f.x(2) = RAM + 0x100;
  EXPECT_EQ(f.try_exec(0x6182)->cause, 2u) << "c.ldsp x3: odd pair";
  f.wr_mem<uint64_t>(RAM + 0x100, ALL);
  f.exec(0xe002);  // c.sdsp x0, 0(sp)
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x100), 0u);
  f.wr_mem<uint64_t>(RAM + 0x100, 0x00000001ffffffff);
  f.exec(0x6202);  // c.ldsp x4, 0(sp)
  EXPECT_EQ(f.x(4), ALL);
  EXPECT_EQ(f.x(5), 1u);

  intcore_fixture_t g("rv32imac");
  g.x(2) = RAM + 0x100;
  EXPECT_EQ(g.try_exec(0x6202)->cause, 2u) << "no Zclsd";
}

// FS is the two-bit field at bit 13; setting only bit 13 gives the value 1, and the load must
// raise it to 3. A single-precision value in a wider register is NaN-boxed with its upper bits all
// ones. The log key (8 << 4) | 1 names f8, as the key 3 << 4 names x3 in the integer tests.
TEST(Compressed, FloatLoadNanBoxesAndDirtiesTheState) {
  intcore_fixture_t f("rv32imafc");
  f.st().mstatus->write(f.st().mstatus->read() | (reg_t(1) << 13));  // FS initial
  f.x(9) = RAM + 0x40;
  f.wr_mem<uint32_t>(RAM + 0x40, 0x3f800000);
  f.hart->enable_log_commits();
  f.exec(0x6080);  // c.flw f8, 0(x9)
  EXPECT_EQ(f.st().fpr[8].v[0], 0xffffffff3f800000u);
  EXPECT_EQ(f.st().fpr[8].v[1], ALL);
  EXPECT_EQ((f.st().mstatus->read() & MSTATUS_FS) >> 13, 3u);
  EXPECT_EQ(f.st().reg_write_log.at((8 << 4) | 1).v[0], 0xffffffff3f800000u);

  // With FS cleared to 0 the same load is refused.
  f.st().mstatus->write(f.st().mstatus->read() & ~MSTATUS_FS);
  EXPECT_EQ(f.try_exec(0x6080)->cause, 2u) << "floating-point unit off";
}

// The store reads f8's low 64 bits without checking the box and does not dirty the state, so FS
// stays at 1.
TEST(Compressed, FloatStoreTakesTheLowBitsAsTheyAre) {
  intcore_fixture_t f("rv64imafdc");
  f.st().mstatus->write(f.st().mstatus->read() | (reg_t(1) << 13));
  f.st().fpr[8] = float128_t{{0xffffffff3f800000, ALL}};
  f.x(9) = RAM + 0x80;
  f.exec(0xa080);  // c.fsd f8, 0(x9)
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x80), 0xffffffff3f800000u);
  EXPECT_EQ((f.st().mstatus->read() & MSTATUS_FS) >> 13, 1u) << "a store leaves FS";
}

// c.ebreak raises cause 3 with the pc, RAM, as tval.
TEST(Compressed, EbreakNeedsNothingMore) {
  intcore_fixture_t f("rv64imac");
  const auto t = f.try_exec(0x9002);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 3u);
  EXPECT_EQ(t->tval, RAM);
}

}  // namespace

namespace {

// The c.lui row serves c.sspush x1 while the shadow-stack rows are not
// registered: nothing in M (shadow stack off); in S with menvcfg.SSE the
// push is a shadow-stack store, which bare translation refuses.
TEST(Compressed, SspushThroughTheLuiRow) {
  intcore_fixture_t f("rv64imac_zicsr_zimop_zcmop_zicfiss");
  f.x(1) = 0x1234;
  // In M no shadow stack is active, so the push does nothing and pc steps by 2.
  EXPECT_FALSE(f.try_exec(0x6081));
  EXPECT_EQ(f.st().pc, RAM + 2);
  f.st().menvcfg->write(f.st().menvcfg->read() | ENVCFG_SSE);
  f.hart->set_privilege(PRV_S, false);
  f.st().ssp->write(RAM + 0x800);
  // The push would write at ssp - 8 = RAM + 0x7f8. The fault there is cause 7, with that address
  // as tval.
  const auto t = f.try_exec(0x6081);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 7u);
  EXPECT_EQ(t->tval, RAM + 0x7f8);
  EXPECT_EQ(f.st().ssp->read(), RAM + 0x800) << "a faulting push leaves ssp";
}

}  // namespace
