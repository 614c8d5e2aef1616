// Base integer and multiply/divide instructions: results worked from the
// ISA for the corner values, in the fast and the logged builds, the XLEN-32
// sign extension, the E register limit, x0, branches and jumps, loads and
// stores.
#include <gtest/gtest.h>

#include "intcore_fixture.h"

namespace {

// Major opcodes: OP and OP-IMM for XLEN-wide arithmetic, OP-32 and OP-IMM-32 for the RV64 word
// forms.
constexpr uint32_t OP = 0x33, OP_IMM = 0x13, OP_32 = 0x3b, OP_IMM_32 = 0x1b;
constexpr reg_t MIN64 = 0x8000000000000000, ALL = ~reg_t(0);
// Sign-extends a 32-bit value to 64 bits, the form that RV32 registers and RV64 word results take:
// S32(0x80000000) is 0xffffffff80000000.
constexpr reg_t S32(uint32_t v) { return reg_t(int64_t(int32_t(v))); }

// rd = x3, rs1 = x1, rs2 = x2.
uint32_t R(uint32_t f7, uint32_t f3, uint32_t op = OP) { return enc_r(f7, 2, 1, f3, 3, op); }
// I-type with rd = x3 and rs1 = x1. The immediate keeps only its low 12 bits, so shift amounts go
// in the low bits and 0x400 sets the bit that selects the arithmetic right shift.
uint32_t I(int32_t imm, uint32_t f3, uint32_t op = OP_IMM) { return enc_i(imm, 1, f3, 3, op); }

// One row: the encoded instruction, the values put in x1 and x2, and the expected x3.
struct alu_case {
  const char* what;
  const char* isa;
  uint32_t bits;
  reg_t rs1, rs2;
  std::optional<reg_t> rd;  // none: illegal instruction
};

// Worked rows: sll by 127 uses 127 & 63 = 63, giving MIN64. mulh of MIN64 by itself is 2^126,
// whose high half is 0x4000000000000000. mulhsu of ALL (signed -1) by ALL (unsigned 2^64 - 1) is
// -(2^64 - 1), whose high half is ALL. divw sees only the low word of 0x100000000, a zero divisor,
// so it gives ALL. rv32 sll by 32 uses 32 & 31 = 0, leaving 1.
const alu_case kAlu[] = {
    // RV64
    {"add wraps", "rv64imac", R(0, 0), 0x7fffffffffffffff, 1, MIN64},
    {"sub below zero", "rv64imac", R(0x20, 0), 0, 1, ALL},
    {"sll by 63 (amount from the low 6 bits)", "rv64imac", R(0, 1), 1, 127, MIN64},
    {"srl by 63", "rv64imac", R(0, 5), MIN64, 63, 1},
    {"sra by 63", "rv64imac", R(0x20, 5), MIN64, 63, ALL},
    {"slt signed", "rv64imac", R(0, 2), ALL, 0, 1},
    {"sltu unsigned", "rv64imac", R(0, 3), ALL, 0, 0},
    {"xor", "rv64imac", R(0, 4), 0xff00, 0x0ff0, 0xf0f0},
    {"addw sign-extends", "rv64imac", R(0, 0, OP_32), 0x7fffffff, 1, S32(0x80000000)},
    {"subw", "rv64imac", R(0x20, 0, OP_32), 0, 0x80000000, S32(0x80000000)},
    {"sllw by 31 (low 5 bits)", "rv64imac", R(0, 1, OP_32), 1, 63, S32(0x80000000)},
    {"srlw of the low word", "rv64imac", R(0, 5, OP_32), S32(0x80000000), 31, 1},
    {"sraw", "rv64imac", R(0x20, 5, OP_32), 0x80000000, 31, ALL},
    {"slliw 31", "rv64imac", I(31, 1, OP_IMM_32), 1, 0, S32(0x80000000)},
    {"sraiw 31", "rv64imac", I(0x400 | 31, 5, OP_IMM_32), 0x80000000, 0, ALL},
    {"addiw wraps", "rv64imac", I(1, 0, OP_IMM_32), 0x7fffffff, 0, S32(0x80000000)},
    {"srai 63", "rv64imac", I(0x400 | 63, 5), MIN64, 0, ALL},
    {"slli 32 at XLEN 64", "rv64imac", I(32, 1), 1, 0, reg_t(1) << 32},
    {"sltiu against the sign-extended immediate", "rv64imac", I(-1, 3), 0, 0, 1},
    {"slti", "rv64imac", I(-1, 2), reg_t(-2), 0, 1},
    {"andi with a negative immediate", "rv64imac", I(-16, 7), 0x1234567f, 0, 0x12345670},
    // RV64 M
    {"div by zero", "rv64imac", R(1, 4), 7, 0, ALL},
    {"divu by zero", "rv64imac", R(1, 5), 7, 0, ALL},
    {"rem by zero keeps the dividend", "rv64imac", R(1, 6), reg_t(-7), 0, reg_t(-7)},
    {"remu by zero keeps the dividend", "rv64imac", R(1, 7), 7, 0, 7},
    {"div overflow", "rv64imac", R(1, 4), MIN64, ALL, MIN64},
    {"rem overflow", "rv64imac", R(1, 6), MIN64, ALL, 0},
    {"div rounds toward zero", "rv64imac", R(1, 4), reg_t(-7), 2, reg_t(-3)},
    {"rem takes the dividend's sign", "rv64imac", R(1, 6), reg_t(-7), 2, reg_t(-1)},
    {"divw overflow", "rv64imac", R(1, 4, OP_32), 0x80000000, 0xffffffff, S32(0x80000000)},
    {"remw overflow", "rv64imac", R(1, 6, OP_32), 0x80000000, 0xffffffff, 0},
    {"divw: 0x100000000 is a zero divisor", "rv64imac", R(1, 4, OP_32), 5, 0x100000000, ALL},
    {"remw by zero", "rv64imac", R(1, 6, OP_32), 0xfffffffe, 0x100000000, 0xfffffffffffffffe},
    {"divuw", "rv64imac", R(1, 5, OP_32), 0xffffffff, 2, 0x7fffffff},
    {"divuw by zero", "rv64imac", R(1, 5, OP_32), 0xffffffff, 0, ALL},
    {"remuw by zero", "rv64imac", R(1, 7, OP_32), 0x80000000, 0, S32(0x80000000)},
    {"mul", "rv64imac", R(1, 0), 0x100000000, 0x100000000, 0},
    {"mulh", "rv64imac", R(1, 1), MIN64, MIN64, 0x4000000000000000},
    {"mulhsu", "rv64imac", R(1, 2), ALL, ALL, ALL},
    {"mulhu", "rv64imac", R(1, 3), ALL, ALL, 0xfffffffffffffffe},
    {"mulw", "rv64imac", R(1, 0, OP_32), 0x7fffffff, 2, 0xfffffffffffffffe},
    // Zmmul alone: multiplications only
    {"Zmmul mul", "rv64i_zmmul", R(1, 0), 3, 5, 15},
    {"Zmmul mulw", "rv64i_zmmul", R(1, 0, OP_32), 3, 5, 15},
    {"Zmmul div", "rv64i_zmmul", R(1, 4), 3, 5, std::nullopt},
    {"Zmmul remw", "rv64i_zmmul", R(1, 6, OP_32), 3, 5, std::nullopt},
    {"no M: mul", "rv64i", R(1, 0), 3, 5, std::nullopt},
    // RV32: values are sign-extended from bit 31
    {"rv32 add wraps", "rv32imac", R(0, 0), 0x7fffffff, 1, S32(0x80000000)},
    {"rv32 sll by 31", "rv32imac", R(0, 1), 1, 31, S32(0x80000000)},
    {"rv32 sll amount from the low 5 bits", "rv32imac", R(0, 1), 1, 32, 1},
    {"rv32 srl of the 32-bit value", "rv32imac", R(0, 5), S32(0x80000000), 31, 1},
    {"rv32 sra", "rv32imac", R(0x20, 5), S32(0x80000000), 31, ALL},
    {"rv32 sltu of the 32-bit values", "rv32imac", R(0, 3), S32(0x80000000), 1, 0},
    {"rv32 slt", "rv32imac", R(0, 2), S32(0x80000000), 1, 1},
    {"rv32 srli 31", "rv32imac", I(31, 5), S32(0x80000000), 0, 1},
    {"rv32 slli 32 is illegal", "rv32imac", I(32, 1), 1, 0, std::nullopt},
    {"rv32 srai 32 is illegal", "rv32imac", I(0x400 | 32, 5), 1, 0, std::nullopt},
    {"rv32 sltiu", "rv32imac", I(-1, 3), 0x7fffffff, 0, 1},
    {"rv32 addiw is illegal", "rv32imac", I(1, 0, OP_IMM_32), 1, 0, std::nullopt},
    {"rv32 addw is illegal", "rv32imac", R(0, 0, OP_32), 1, 1, std::nullopt},
    {"rv32 mulw is illegal", "rv32imac", R(1, 0, OP_32), 1, 1, std::nullopt},
    {"rv32 divw is illegal", "rv32imac", R(1, 4, OP_32), 1, 1, std::nullopt},
    {"rv32 mulhu", "rv32imac", R(1, 3), S32(0xffffffff), S32(0xffffffff), 0xfffffffffffffffe},
    {"rv32 mulh", "rv32imac", R(1, 1), S32(0x80000000), S32(0x80000000), 0x40000000},
    {"rv32 mulhsu", "rv32imac", R(1, 2), ALL, S32(0xffffffff), ALL},
    {"rv32 div overflow", "rv32imac", R(1, 4), S32(0x80000000), ALL, S32(0x80000000)},
    {"rv32 rem overflow", "rv32imac", R(1, 6), S32(0x80000000), ALL, 0},
    {"rv32 divu by zero", "rv32imac", R(1, 5), 9, 0, ALL},
    {"rv32 remu by zero", "rv32imac", R(1, 7), S32(0x80000001), 0, S32(0x80000001)},
    {"rv32 divu of the 32-bit values", "rv32imac", R(1, 5), S32(0x80000000), 2, 0x40000000},
    // E: registers x16 and up are refused
    {"rv64e add within x0-x15", "rv64emac", R(0, 0), 2, 3, 5},
    {"rv32e div within x0-x15", "rv32emac", R(1, 4), 9, 3, 3},
};

// Each row runs twice, with the commit log off and on, so both builds of a handler are checked.
class AluCase : public ::testing::TestWithParam<std::tuple<alu_case, bool>> {};

TEST_P(AluCase, ResultWorkedFromTheIsa) {
  const auto& [c, logged] = GetParam();
  intcore_fixture_t f(c.isa);
  if (logged) f.hart->enable_log_commits();
  f.x(1) = c.rs1;
  f.x(2) = c.rs2;
  // x3 starts at a marker value, so a refused instruction that still wrote rd would show.
  f.x(3) = 0x5a5a;
  const auto trap = f.try_exec(c.bits);
  // A refused instruction must raise cause 2 with its bits as tval, write nothing and leave pc at
  // start.
  if (!c.rd) {
    ASSERT_TRUE(trap);
    EXPECT_EQ(trap->cause, 2u);
    EXPECT_EQ(trap->tval, c.bits);
    EXPECT_EQ(f.x(3), 0x5a5au) << "a refused instruction writes nothing";
    EXPECT_EQ(f.st().pc, f.start);
    return;
  }
  ASSERT_FALSE(trap) << "cause " << trap->cause;
  EXPECT_EQ(f.x(3), *c.rd) << std::hex << f.x(3);
  EXPECT_EQ(f.st().pc, f.start + 4);
  // With logging on, exactly one entry for x3 (key 3 << 4) must record the result with a zero
  // upper half. With logging off, nothing is logged at all.
  if (logged) {
    ASSERT_EQ(f.st().reg_write_log.count(3 << 4), 1u);
    EXPECT_EQ(f.st().reg_write_log.at(3 << 4).v[0], *c.rd);
    EXPECT_EQ(f.st().reg_write_log.at(3 << 4).v[1], 0u);
  } else {
    EXPECT_TRUE(f.st().reg_write_log.empty());
  }
}

// Combine yields every row with both flag values, so the suffix keeps the generated names apart.
// Non-alphanumerics become '_' as gtest names require.
INSTANTIATE_TEST_SUITE_P(Table, AluCase, ::testing::Combine(::testing::ValuesIn(kAlu), ::testing::Bool()),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param).what;
                           for (auto& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n + (std::get<1>(info.param) ? "_logged" : "_fast");
                         });

TEST(Registers, X0WritesAreDiscardedButLogged) {
  intcore_fixture_t f("rv64imac");
  f.hart->enable_log_commits();
  f.x(1) = 40;
  f.x(2) = 2;
  // The sum 42 is dropped from x0 but still appears in the log under key 0.
  f.exec(enc_r(0, 2, 1, 0, 0, OP));  // add x0, x1, x2
  EXPECT_EQ(f.x(0), 0u);
  ASSERT_EQ(f.st().reg_write_log.count(0), 1u);
  EXPECT_EQ(f.st().reg_write_log.at(0).v[0], 42u);

  f.st().reg_write_log.clear();
  f.x(2) = 0;
  // With x2 zero this divides by zero. The result ALL is logged for x0 while x0 stays 0.
  f.exec(enc_r(1, 2, 1, 4, 0, OP));  // div x0, x1, x0-valued x2
  EXPECT_EQ(f.x(0), 0u);
  EXPECT_EQ(f.st().reg_write_log.at(0).v[0], ALL);
}

// The six encodings name x16 or x17 as rd, rs2 or rs1, and include a div, a load and a store. Each
// must be refused before any effect, so x1, the log and pc are unchanged after all six run on one
// hart.
TEST(Registers, EBuildsRefuseX16AndUpBeforeAnyEffect) {
  for (const char* isa : {"rv32emac", "rv64emac"}) {
    for (bool logged : {false, true}) {
      intcore_fixture_t f(isa);
      if (logged) f.hart->enable_log_commits();
      f.x(1) = 1;
      f.x(2) = 2;
      for (uint32_t bits : {enc_r(0, 2, 1, 0, 16, OP), enc_r(0, 17, 1, 0, 1, OP), enc_r(0, 2, 16, 0, 1, OP),
                            enc_r(1, 2, 1, 4, 16, OP), enc_i(0, 1, 2, 16, 0x03) /* lw x16 */,
                            enc_s(0, 16, 1, 2) /* sw x16 */}) {
        const auto trap = f.try_exec(bits);
        ASSERT_TRUE(trap) << isa << " " << std::hex << bits;
        EXPECT_EQ(trap->cause, 2u);
        EXPECT_EQ(trap->tval, bits);
      }
      EXPECT_EQ(f.x(1), 1u);
      EXPECT_TRUE(f.st().reg_write_log.empty());
      EXPECT_EQ(f.st().pc, f.start);
    }
  }
}

// ---- pcs, branches and jumps -----------------------------------------------------------

TEST(ControlFlow, Rv32SequentialPcWrapsToTheSignExtension) {
  intcore_fixture_t f("rv32imac");
  // In RV32, 0x7ffffffc + 4 = 0x80000000, which is sign-extended, so the next pc is
  // 0xffffffff80000000.
  f.st().pc = 0x7ffffffc;
  f.exec(enc_i(1, 0, 0, 5, OP_IMM));  // addi x5, x0, 1
  EXPECT_EQ(f.st().pc, 0xffffffff80000000u);

  f.st().pc = 0x7ffff000;
  // auipc adds 1 << 12 to 0x7ffff000, again reaching 0x80000000, and x6 holds it sign-extended.
  f.exec(enc_u(1, 6, 0x17));  // auipc x6, 1
  EXPECT_EQ(f.x(6), 0xffffffff80000000u);
}

TEST(ControlFlow, TakenBranchToAHalfwordTargetNeedsCompressed) {
  // The target pc + 6 is not four-byte aligned, which only a hart with compressed instructions
  // accepts.
  const uint32_t beq6 = enc_b(6, 0, 0, 0);  // beq x0, x0, .+6
  {
    intcore_fixture_t f("rv64im");
    const auto trap = f.try_exec(beq6);
    ASSERT_TRUE(trap);
    // Without C, a taken branch raises cause 0 with the target as tval and leaves pc in place.
    EXPECT_EQ(trap->cause, 0u);
    EXPECT_EQ(trap->tval, RAM + 6);
    EXPECT_EQ(f.st().pc, RAM);
    // Not taken: no target check.
    f.x(1) = 1;
    // x1 = 1 differs from x0, so this branch falls through to pc + 4 even though its target is
    // misaligned.
    EXPECT_FALSE(f.try_exec(enc_b(6, 1, 0, 0)));
    EXPECT_EQ(f.st().pc, RAM + 4);
  }
  {
    intcore_fixture_t f("rv64imc");
    f.exec(beq6);
    EXPECT_EQ(f.st().pc, RAM + 6);
  }
}

TEST(ControlFlow, BranchConditions) {
  // funct3 values 0, 1, 4, 5, 6 and 7 are beq, bne, blt, bge, bltu and bgeu. ALL is -1 as signed
  // and the largest value as unsigned. Against 0, blt is taken and bge is not, while bltu is not
  // taken and bgeu is.
  struct bc { uint32_t f3; reg_t a, b; bool taken; } cases[] = {
      {0, 5, 5, true}, {1, 5, 5, false}, {4, ALL, 0, true}, {5, ALL, 0, false},
      {6, ALL, 0, false}, {7, ALL, 0, true}, {6, 0, ALL, true}, {5, 0, 0, true}};
  for (const auto& c : cases) {
    intcore_fixture_t f("rv64imac");
    f.x(1) = c.a;
    f.x(2) = c.b;
    // A taken branch goes back 16 bytes to RAM - 16; a fall-through goes to RAM + 4.
    f.exec(enc_b(-16, 2, 1, c.f3));
    EXPECT_EQ(f.st().pc, c.taken ? RAM - 16 : RAM + 4) << "funct3 " << c.f3;
  }
}

TEST(ControlFlow, JalAndJalr) {
  intcore_fixture_t f("rv64im");
  f.exec(enc_j(0x800, 1));  // jal x1, .+0x800
  EXPECT_EQ(f.st().pc, RAM + 0x800);
  EXPECT_EQ(f.x(1), RAM + 4);

  // jalr clears bit 0 and reads rs1 before writing rd (rd = rs1).
  f.st().pc = RAM;
  // x5 - 0x100 = RAM + 1. Clearing bit 0 gives the target RAM, and only then does the link pc + 4
  // = RAM + 4 go to x5.
  f.x(5) = RAM + 0x101;
  f.exec(enc_i(-0x100, 5, 0, 5, 0x67));  // jalr x5, -0x100(x5)
  EXPECT_EQ(f.st().pc, RAM);
  EXPECT_EQ(f.x(5), RAM + 4);

  // bit 1 set without compressed: trap, rd untouched.
  f.x(6) = RAM + 0x22;
  f.x(7) = 77;
  // RAM + 0x22 has bit 1 set, which rv64im cannot fetch: the result is cause 0 with the target as
  // tval, and x7 keeps 77.
  const auto trap = f.try_exec(enc_i(0, 6, 0, 7, 0x67));
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->cause, 0u);
  EXPECT_EQ(trap->tval, RAM + 0x22);
  EXPECT_EQ(f.x(7), 77u);

  // jal to a halfword target traps before writing rd.
  const auto t2 = f.try_exec(enc_j(0x402, 7));
  ASSERT_TRUE(t2);
  EXPECT_EQ(t2->cause, 0u);
  EXPECT_EQ(f.x(7), 77u);
}

// ---- loads and stores ------------------------------------------------------------------------

TEST(Memory, LoadsExtendAsTheyShould) {
  intcore_fixture_t f("rv64imac");
  // Memory is little-endian: the byte at RAM + 0x100 is 0x87 and the word at + 4 is 0x80818283.
  // lb, lh and lw sign-extend these, while lbu, lhu and lwu zero-extend them (funct3 0-2 signed,
  // 4-6 unsigned, 3 for ld).
  f.wr_mem<uint64_t>(RAM + 0x100, 0x8081828384858687);
  f.x(1) = RAM + 0x100;
  struct lc { uint32_t f3; int32_t off; reg_t want; } cases[] = {
      {0, 0, 0xffffffffffffff87}, {4, 0, 0x87}, {1, 0, 0xffffffffffff8687}, {5, 0, 0x8687},
      {2, 4, 0xffffffff80818283}, {6, 4, 0x80818283}, {3, 0, 0x8081828384858687}};
  for (const auto& c : cases) {
    f.exec(enc_i(c.off, 1, c.f3, 3, 0x03));
    EXPECT_EQ(f.x(3), c.want) << "funct3 " << c.f3;
  }
  intcore_fixture_t g("rv32imac");
  g.wr_mem<uint32_t>(RAM + 0x100, 0x80000001);
  g.x(1) = RAM + 0x100;
  // funct3 6 (lwu) is refused at XLEN 32, and lw there sign-extends into the 64-bit register
  // storage.
  EXPECT_EQ(g.try_exec(enc_i(0, 1, 6, 3, 0x03))->cause, 2u) << "lwu is RV64 only";
  g.exec(enc_i(0, 1, 2, 3, 0x03));
  EXPECT_EQ(g.x(3), S32(0x80000001));
}

TEST(Memory, StoresWriteTheLowBytesAndMisalignmentTraps) {
  intcore_fixture_t f("rv64imac");
  f.x(1) = RAM + 0x200;
  f.x(2) = 0x1122334455667788;
  // sb at 0, sh at 2, sw at 4 and sd at 8 each write the low bytes of x2. Bytes 0-7 become 88 00
  // 88 77 88 77 66 55, which read back as 0x5566778877880088, with byte 1 left zero.
  f.exec(enc_s(0, 2, 1, 0));
  f.exec(enc_s(2, 2, 1, 1));
  f.exec(enc_s(4, 2, 1, 2));
  f.exec(enc_s(8, 2, 1, 3));
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x200), 0x5566778877880088u);
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x208), 0x1122334455667788u);

  // RAM + 0x202 is not four-byte aligned and this hart has misaligned access off, so the load
  // gives cause 4 with the address as tval. The odd sh gives cause 6.
  const auto t = f.try_exec(enc_i(2, 1, 2, 3, 0x03));  // lw x3, 2(x1)
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 4u);
  EXPECT_EQ(t->tval, RAM + 0x202);
  const auto s = f.try_exec(enc_s(1, 2, 1, 1));  // sh at an odd address
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cause, 6u);
}

TEST(Memory, MisalignedAccessesWhereTheHartAllowsThem) {
  intcore_fixture_t f("rv64imac", "MSU", true);
  f.wr_mem<uint64_t>(RAM + 0x300, 0x0706050403020100);
  f.x(1) = RAM + 0x301;
  // Bytes 01 02 03 04 from RAM + 0x301 form 0x04030201, which is positive, so sign extension
  // changes nothing.
  f.exec(enc_i(0, 1, 2, 3, 0x03));  // lw x3, 0(x1)
  EXPECT_EQ(f.x(3), 0x04030201u);
}

TEST(Memory, Rv32RegisterPairsWithZilsd) {
  intcore_fixture_t f("rv32i_zilsd");
  f.wr_mem<uint64_t>(RAM + 0x40, 0x80000001fffffffe);
  f.x(1) = RAM + 0x40;
  // ld to x6 fills the pair x6 (low word) and x7 (high word), each sign-extended from bit 31.
  f.exec(enc_i(0, 1, 3, 6, 0x03));  // ld x6, 0(x1): x6, x7
  EXPECT_EQ(f.x(6), S32(0xfffffffe));
  EXPECT_EQ(f.x(7), S32(0x80000001));
  EXPECT_EQ(f.try_exec(enc_i(0, 1, 3, 5, 0x03))->cause, 2u) << "odd pair";

  // rd = x0 touches no memory, even at a faulting address.
  f.x(2) = 0x10;
  // 0x10 is outside RAM, yet with rd = x0 no access is made and no trap is raised.
  EXPECT_FALSE(f.try_exec(enc_i(0, 2, 3, 0, 0x03)));

  // sd of x0 stores eight zero bytes; sd of a pair stores low | high << 32.
  f.wr_mem<uint64_t>(RAM + 0x50, ALL);
  f.exec(enc_s(0x10, 0, 1, 3));  // sd x0, 0x10(x1)
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x50), 0u);
  f.x(8) = S32(0x89abcdef);
  f.x(9) = 0x01234567;
  // The pair x8, x9 stores x8's low word below x9's: 0x89abcdef | 0x01234567 << 32.
  f.exec(enc_s(0x18, 8, 1, 3));
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x58), 0x0123456789abcdefu);
  EXPECT_EQ(f.try_exec(enc_s(0x18, 9, 1, 3))->cause, 2u) << "odd pair";

  intcore_fixture_t g("rv32i");
  g.x(1) = RAM + 0x40;
  EXPECT_EQ(g.try_exec(enc_i(0, 1, 3, 6, 0x03))->cause, 2u) << "no Zilsd";
}

TEST(Memory, ReportsOfPlainLoadsAndStores) {
  intcore_fixture_t f("rv64imac");
  // Store reports are collected in store_trace and also written as text lines, which are counted
  // by prefix.
  f.sim.trace_enabled = true;
  captured_trace_lines().clear();
  f.x(1) = RAM + 0x400;
  f.x(2) = 0x1234abcd;
  // The first access takes the slow path and fills the TLB, and the second hits it; both must
  // report the same store.
  f.exec(enc_s(3, 2, 1, 0));  // sb x2, 3(x1): slow path
  f.exec(enc_s(3, 2, 1, 0));  // again, through the TLB
  // The misaligned sd traps before storing, so only the two sb reports remain.
  EXPECT_EQ(f.try_exec(enc_s(4, 2, 1, 3))->cause, 6u);  // sd x2, 4(x1): misaligned
  ASSERT_EQ(f.sim.store_trace.size(), 2u);
  // Reports are per eight-byte block: the byte at RAM + 0x403 shows as address RAM + 0x400, with
  // data 0xcd shifted into lane 3 and mask bit 3 (0x08). The text line keeps the byte address.
  for (const auto& r : f.sim.store_trace) {
    EXPECT_EQ(r.addr, RAM + 0x400);
    EXPECT_EQ(r.data, 0xcdull << 24);
    EXPECT_EQ(r.mask, 0x08);
  }
  f.exec(enc_s(8, 2, 1, 3));  // sd: all eight bytes
  // The sd covers the whole block, so the data is x2 unshifted and every mask bit is set.
  EXPECT_EQ(f.sim.store_trace.back().data, 0x1234abcdu);
  EXPECT_EQ(f.sim.store_trace.back().mask, 0xff);
  EXPECT_EQ(count_trace_lines("mem_store addr: 0x80000403"), 2);

  f.wr_mem<uint32_t>(RAM + 0x410, 0xdeadbeef);
  captured_trace_lines().clear();
  f.exec(enc_i(0x10, 1, 2, 3, 0x03));  // lw x3, 0x10(x1)
  f.exec(enc_i(0x10, 1, 2, 3, 0x03));  // through the TLB
  // Both loads, the slow path and the TLB hit, must print the same line, with the word
  // zero-extended in the data field.
  EXPECT_EQ(count_trace_lines("mem_load  addr: 0x80000410, data: 0x00000000deadbeef, len: 4"), 2);
}

TEST(Memory, CommitLogOfLoadsAndStores) {
  intcore_fixture_t f("rv64imac");
  f.hart->enable_log_commits();
  f.x(1) = RAM + 0x500;
  f.x(2) = 0x1234;
  f.exec(enc_s(4, 2, 1, 1));             // sh x2, 4(x1)
  f.exec(enc_i(4, 1, 5, 3, 0x03));       // lhu x3, 4(x1)
  ASSERT_EQ(f.st().mem_write_log.size(), 1u);
  // The write log holds address, stored value and size in bytes. The read log records the load
  // with zero in its data slot, and the loaded value appears only in the register log.
  EXPECT_EQ(f.st().mem_write_log[0], std::make_tuple(RAM + 0x504, uint64_t(0x1234), uint8_t(2)));
  ASSERT_EQ(f.st().mem_read_log.size(), 1u);
  EXPECT_EQ(f.st().mem_read_log[0], std::make_tuple(RAM + 0x504, uint64_t(0), uint8_t(2)));
  EXPECT_EQ(f.st().reg_write_log.at(3 << 4).v[0], 0x1234u);

  // A faulting load writes nothing and logs nothing.
  f.st().mem_read_log.clear();
  f.st().reg_write_log.clear();
  f.x(1) = 0x10;
  // 0x10 lies outside RAM, so the load traps, and x3 keeps the 0x1234 from the earlier lhu.
  EXPECT_TRUE(f.try_exec(enc_i(0, 1, 2, 3, 0x03)));
  EXPECT_TRUE(f.st().mem_read_log.empty());
  EXPECT_TRUE(f.st().reg_write_log.empty());
  EXPECT_EQ(f.x(3), 0x1234u);
}

TEST(Memory, FenceIEmptiesTheFetchTracker) {
  intcore_fixture_t f("rv64imac");
  // Marks a store at RAM that fence.i must clear.
  f.sim.fetch_tracker.note_store(RAM);
  f.exec(0x0000100f);  // fence.i
  EXPECT_TRUE(f.sim.fetch_tracker.empty());
  f.exec(0x0ff0000f);  // fence
  // fence falls through like any four-byte instruction, so after two of them pc is at RAM + 8.
  EXPECT_EQ(f.st().pc, RAM + 8);
}

}  // namespace

namespace {

// Landing pads on in S mode (menvcfg.LPE): an indirect jump through x1, x5
// or x7 expects no landing pad, any other register one; the handler stores
// the target and ends the run.
TEST(ControlFlow, IndirectJumpsSetTheLandingPadExpectation) {
  // Each row names the register that holds the target; c.jr x6 and c.jalr x1 cover the compressed
  // forms.
  struct lp_case { uint32_t bits; unsigned rs1; elp_t want; } cases[] = {
      {enc_i(0, 5, 0, 1, 0x67), 5, elp_no_lp_expected},  // jalr x1, 0(x5)
      {enc_i(0, 6, 0, 1, 0x67), 6, elp_lp_expected},     // jalr x1, 0(x6)
      {0x8302, 6, elp_lp_expected},                      // c.jr x6
      {0x9082, 1, elp_no_lp_expected},                   // c.jalr x1
  };
  for (const auto& c : cases) {
    intcore_fixture_t f("rv64imac_zicsr_zicfilp");
    f.st().menvcfg->write(f.st().menvcfg->read() | ENVCFG_LPE);
    f.hart->set_privilege(PRV_S, false);
    // elp starts at the opposite of the wanted value, so only a write by the handler can pass the
    // check.
    f.st().elp = c.want == elp_lp_expected ? elp_no_lp_expected : elp_lp_expected;
    f.x(c.rs1) = RAM + 0x400;
    const insn_t insn(c.bits);
    // The handler is called directly because, with landing pads on, it stores the target itself
    // and answers NPC_SERIALIZE_DONE.
    EXPECT_EQ(f.hart->decode_insn(insn)(f.hart.get(), insn, f.st().pc), NPC_SERIALIZE_DONE);
    EXPECT_EQ(f.st().pc, RAM + 0x400);
    EXPECT_EQ(f.st().elp, c.want) << std::hex << c.bits;
  }
  // Landing pads off: a plain jump.
  intcore_fixture_t g("rv64imac_zicsr_zicfilp");
  g.x(6) = RAM + 0x400;
  const insn_t jalr(enc_i(0, 6, 0, 1, 0x67));
  // With LPE clear, the handler returns the target as the next pc and elp stays at no landing pad
  // expected.
  EXPECT_EQ(g.hart->decode_insn(jalr)(g.hart.get(), jalr, RAM), RAM + 0x400);
  EXPECT_EQ(g.st().elp, elp_no_lp_expected);
}

}  // namespace
