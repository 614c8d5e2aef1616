// Compare-and-swap and byte and halfword atomics through the hart: results
// worked from the ISA, the register pairs of amocas.q and of amocas.d at
// XLEN 32 with their odd-register and x0 rules, alignment, the extension
// tests, what reaches the REF's store trace, and a reservation that a
// wrs.nto between lr and sc leaves alone.
#include <gtest/gtest.h>

#include "intext_fixture.h"

namespace {

// RV64 with A, Zacas and Zabha, so both the compare-and-swap forms and the byte and halfword
// atomics are legal.
constexpr const char* kCas64 = "rv64imac_zacas_zabha";
// Operand address inside RAM, aligned to 16 bytes so that amocas.q is legal there.
constexpr reg_t ADDR = RAM + 0x1000;

// Places rd, rs1 and rs2 in an AMO match pattern through with_regs, in that order.
uint32_t amo(uint32_t match, unsigned rd, unsigned rs1, unsigned rs2) { return with_regs(match, rd, rs1, rs2); }

TEST(Amocas, WordCompareOnTheLowWordOnly) {
  intcore_fixture_t f(kCas64);
  f.wr_mem<uint64_t>(ADDR, 0xaaaaaaaa00000005);
  f.x(10) = ADDR;
  // Only the low word of the compare register counts: its upper half is all ones but the low word
  // 5 matches memory.
  f.x(12) = 0xffffffff00000005;  // compare: low word 5
  f.x(11) = 0x1234567887654321;
  f.exec(amo(INSN_amocas_w, 12, 10, 11));
  // Only the low word changes, taking the low word of x11; the upper word 0xaaaaaaaa stays.
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), 0xaaaaaaaa87654321u);
  EXPECT_EQ(f.x(12), 5u);
  // A successful compare-and-swap leaves the store trace empty and must not leave skip_store_trace
  // set behind it.
  EXPECT_TRUE(f.sim.store_trace.empty()) << "a matching compare-and-swap stays out of the store trace";
  EXPECT_FALSE(f.sim.skip_store_trace);

  // A different word: nothing stored, rd = old sign-extended, and the next
  // plain store enters the trace.
  f.x(12) = 0;
  // With the compare value now 0 the swap fails: memory keeps its value and rd gets the old word
  // 0x87654321 sign-extended.
  f.exec(amo(INSN_amocas_w, 12, 10, 11));
  EXPECT_EQ(f.x(12), 0xffffffff87654321u);
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), 0xaaaaaaaa87654321u);
  // A plain sw right after the failed swap must be recorded, so the failed swap does not suppress
  // the next store.
  f.exec(0x00b52023);  // sw x11, 0(x10)
  EXPECT_EQ(f.sim.store_trace.size(), 1u);
}

TEST(Amocas, DoublewordWithRdX0ComparesWithZero) {
  intcore_fixture_t f(kCas64);
  f.hart->enable_log_commits();
  f.wr_mem<uint64_t>(ADDR, 0);
  f.x(10) = ADDR;
  f.x(11) = 0x77;
  f.exec(amo(INSN_amocas_d, 0, 10, 11));
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), 0x77u);
  EXPECT_EQ(f.x(0), 0u);
  // With rd = x0 the compare value is zero, which matches the zeroed memory, so 0x77 is stored;
  // the x0 write is still logged under key 0, with one memory read and one memory write.
  EXPECT_EQ(f.st().reg_write_log.count(0), 1u) << "the dropped write is logged";
  EXPECT_EQ(f.st().mem_read_log.size(), 1u);
  EXPECT_EQ(f.st().mem_write_log.size(), 1u);
}

TEST(Amocas, QuadwordRegisterPairs) {
  intcore_fixture_t f(kCas64);
  f.hart->enable_log_commits();
  // Memory holds the pair 1:2 at ADDR and ADDR + 8, the same pair as x12:x13, so the swap
  // succeeds.
  f.wr_mem<uint64_t>(ADDR, 1);
  f.wr_mem<uint64_t>(ADDR + 8, 2);
  f.x(10) = ADDR;
  f.x(12) = 1;  // compare pair x12:x13
  f.x(13) = 2;
  f.x(14) = 0x30;  // swap pair x14:x15
  f.x(15) = 0x40;
  // amocas.q takes even register pairs: x12:x13 as compare value and result, and x14:x15 as swap
  // value.
  f.exec(amo(INSN_amocas_q, 12, 10, 14));
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), 0x30u);
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR + 8), 0x40u);
  EXPECT_EQ(f.x(12), 1u);
  EXPECT_EQ(f.x(13), 2u);
  ASSERT_EQ(f.st().mem_write_log.size(), 1u);
  // The 16-byte store is logged once, as address, low doubleword and size 16.
  EXPECT_EQ(f.st().mem_write_log[0], std::make_tuple(ADDR, uint64_t(0x30), uint8_t(16)));
  EXPECT_EQ(f.st().reg_write_log.count(12 << 4), 1u);
  EXPECT_EQ(f.st().reg_write_log.count(13 << 4), 1u);
  EXPECT_TRUE(f.sim.store_trace.empty());

  // rd = x0: compares with zero, writes and logs no register.
  f.st().reg_write_log.clear();
  f.wr_mem<uint64_t>(ADDR, 0);
  f.wr_mem<uint64_t>(ADDR + 8, 0);
  f.exec(amo(INSN_amocas_q, 0, 10, 14));
  // Memory was zeroed, so comparing with zero succeeds and the pair x14:x15 (0x30 at ADDR) is
  // stored again.
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), 0x30u);
  EXPECT_TRUE(f.st().reg_write_log.empty());

  // Odd registers: illegal, no access.
  for (uint32_t bits : {amo(INSN_amocas_q, 3, 10, 14), amo(INSN_amocas_q, 12, 10, 5)}) {
    // An odd rd or an odd rs2 raises illegal instruction with the instruction word as trap value.
    const auto t = f.try_exec(bits);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, 2u);
    EXPECT_EQ(t->tval, bits);
  }
  // 8- but not 16-aligned: 6, or 7 where misaligned accesses are allowed.
  f.x(10) = ADDR + 8;
  // ADDR + 8 is 8-aligned but not 16-aligned: cause 6, address misaligned, by default.
  auto t = f.try_exec(amo(INSN_amocas_q, 12, 10, 14));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 6u);
  // The third fixture argument permits misaligned accesses; an amocas.q that is not 16-aligned
  // then gets cause 7, access fault, instead.
  intcore_fixture_t m(kCas64, "MSU", true);
  m.x(10) = ADDR + 8;
  t = m.try_exec(amo(INSN_amocas_q, 12, 10, 14));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 7u);
}

TEST(Amocas, Xlen32PairsAndEBuilds) {
  intcore_fixture_t f("rv32imac_zacas");
  // At XLEN 32 amocas.d uses register pairs; memory holds 0x90000002 in its low word and
  // 0x80000001 in its high word.
  f.wr_mem<uint64_t>(ADDR, 0x8000000190000002);
  f.x(10) = sext32(ADDR);
  // The compare pair 0:0 does not match, so memory stays, and each result register gets one word
  // sign-extended: the low word in x12, the high word in x13.
  f.x(12) = 0;  // compare pair x12:x13 = 0: fails
  f.x(13) = 0;
  f.x(14) = 5;
  f.x(15) = 6;
  f.exec(amo(INSN_amocas_d, 12, 10, 14));
  EXPECT_EQ(f.x(12), 0xffffffff90000002u);
  EXPECT_EQ(f.x(13), 0xffffffff80000001u);
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), 0x8000000190000002u);
  // x12:x13 now hold the old value, so the same instruction matches and stores x15:x14 as
  // 0x00000006:00000005.
  f.exec(amo(INSN_amocas_d, 12, 10, 14));  // now it matches
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), 0x0000000600000005u);
  const auto t = f.try_exec(amo(INSN_amocas_q, 12, 10, 14));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 2u) << "amocas.q at XLEN 32";

  intcore_fixture_t e("rv64emac_zacas");
  e.x(10) = ADDR;
  // In the E build x14:x15 is the last pair, since x15 is the highest register; rd = x16 is
  // outside the file and raises illegal instruction.
  e.exec(amo(INSN_amocas_q, 14, 10, 12));  // x14:x15 legal
  const auto te = e.try_exec(amo(INSN_amocas_q, 16, 10, 12));
  ASSERT_TRUE(te.has_value());
  EXPECT_EQ(te->cause, 2u);
}

// old_mem and new_mem are the whole doubleword around the accessed byte or halfword, to show the
// upper bytes are untouched; rd is the expected sign-extended old value.
struct byte_amo_case {
  const char* what;
  uint32_t match;
  uint64_t old_mem, rs2, new_mem;
  reg_t rd;
};

// Worked rows: for amomax_b the old byte 0x80 is -128, so 0x7f is stored and rd gets 0x80
// sign-extended; for amoadd_b 0xff + 0x02 keeps only the byte 0x01, and its carry does not reach
// the 0x11 above.
const byte_amo_case kByte[] = {
    {"amomax_b", INSN_amomax_b, 0x1180, 0x7f, 0x117f, 0xffffffffffffff80},
    {"amomaxu_b", INSN_amomaxu_b, 0x1180, 0x7f, 0x1180, 0xffffffffffffff80},
    {"amomin_b", INSN_amomin_b, 0x1180, 0x7f, 0x1180, 0xffffffffffffff80},
    {"amominu_b", INSN_amominu_b, 0x1180, 0x7f, 0x117f, 0xffffffffffffff80},
    {"amoadd_b", INSN_amoadd_b, 0x11ff, 0x102, 0x1101, 0xffffffffffffffff},
    {"amoswap_h", INSN_amoswap_h, 0x1111222233334444, 0xabcd1234, 0x1111222233331234, 0x4444},
    {"amoand_h", INSN_amoand_h, 0xffff, 0xf0f0, 0xf0f0, 0xffffffffffffffff},
    {"amoor_h", INSN_amoor_h, 0x00010000, 0x8000, 0x00018000, 0},
    {"amoxor_b", INSN_amoxor_b, 0x0f0f, 0xff, 0x0ff0, 0x0f},
    {"amomax_h", INSN_amomax_h, 0x8000, 1, 1, 0xffffffffffff8000},
    {"amominu_h", INSN_amominu_h, 0x8000, 1, 1, 0xffffffffffff8000},
    {"amocas_b", INSN_amocas_b, 0x2280, 0x33, 0x2233, 0xffffffffffffff80},
    {"amocas_h", INSN_amocas_h, 0x8001, 0x33, 0x0033, 0xffffffffffff8001},
};

class ByteHalfAmo : public ::testing::TestWithParam<byte_amo_case> {};

TEST_P(ByteHalfAmo, MemoryAndRdWorkedFromTheIsa) {
  const byte_amo_case& c = GetParam();
  intcore_fixture_t f(kCas64);
  f.wr_mem<uint64_t>(ADDR, c.old_mem);
  f.x(10) = ADDR;
  f.x(11) = c.rs2;
  // Only the compare-and-swap rows read x12 before writing it; with the old value there, the
  // compare succeeds and rs2's low byte or halfword is stored.
  f.x(12) = c.old_mem;  // the compare value of amocas.b/h: the old value's low bytes
  f.exec(amo(c.match, 12, 10, 11));
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), c.new_mem) << std::hex << f.rd_mem<uint64_t>(ADDR);
  EXPECT_EQ(f.x(12), c.rd) << std::hex << f.x(12);
  // Like the word form, a byte or halfword AMO stays out of the store trace and clears the skip
  // flag.
  EXPECT_TRUE(f.sim.store_trace.empty());
  EXPECT_FALSE(f.sim.skip_store_trace);
}

INSTANTIATE_TEST_SUITE_P(Table, ByteHalfAmo, ::testing::ValuesIn(kByte),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Zabha, AlignmentAndExtensionTests) {
  intcore_fixture_t f(kCas64);
  // A halfword access at an odd address gives cause 6 with the address as trap value; a byte
  // access at the same address completes.
  f.x(10) = ADDR + 1;
  auto t = f.try_exec(amo(INSN_amoadd_h, 12, 10, 11));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 6u);
  EXPECT_EQ(t->tval, ADDR + 1);
  EXPECT_FALSE(f.try_exec(amo(INSN_amoadd_b, 12, 10, 11)).has_value()) << "a byte is never misaligned";

  // Zabha with Zaamo but without A still admits the byte AMOs.
  intcore_fixture_t noa("rv64imc_zaamo_zabha");
  noa.x(10) = ADDR;
  EXPECT_FALSE(noa.try_exec(amo(INSN_amoadd_b, 12, 10, 11)).has_value()) << "Zabha without A";
  intcore_fixture_t nocas("rv64imac_zabha");
  nocas.x(10) = ADDR;
  t = nocas.try_exec(amo(INSN_amocas_b, 12, 10, 11));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 2u) << "amocas.b needs Zacas";
  intcore_fixture_t none("rv64imac");
  none.x(10) = ADDR;
  // Without Zacas or Zabha the word compare-and-swap and the byte and halfword AMOs are all
  // illegal.
  for (uint32_t m : {INSN_amocas_w, INSN_amoswap_b, INSN_amomax_h}) {
    t = none.try_exec(amo(m, 12, 10, 11));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, 2u);
  }
}

TEST(Zawrs, ReservationSurvivesWrsBetweenLrAndSc) {
  intcore_fixture_t f("rv64imac_zawrs");
  f.x(10) = ADDR;
  f.x(11) = 0x99;
  // lr.w sets a reservation on ADDR; both wrs forms run between it and sc.w, which must still
  // succeed (rd = 0) and store 0x99.
  f.exec(with_regs(0x1000202f, 12, 10));  // lr.w x12, (x10)
  f.exec(INSN_wrs_nto);
  f.exec(INSN_wrs_sto);
  f.exec(amo(0x1800202f, 13, 10, 11));  // sc.w x13, x11, (x10)
  EXPECT_EQ(f.x(13), 0u);
  EXPECT_EQ(f.rd_mem<uint32_t>(ADDR), 0x99u);
}

}  // namespace
