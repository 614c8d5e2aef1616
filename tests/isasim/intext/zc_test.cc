// Code-size extras through the hart: the Zcb loads, stores and register
// operations with their extension tests; cm.push and cm.pop with their
// register lists, stack adjustments, order of accesses and a fault part-way;
// the moves; and the table jump through jvt.
#include <gtest/gtest.h>

#include "intext_fixture.h"

namespace {

// Compressed register fields: rs1'/rd' in bits 9:7, rs2'/rd' in bits 4:2.
constexpr uint32_t c_rs1s(unsigned r) { return (r - 8) << 7; }
// Both helpers subtract 8, so they apply only to x8 through x15.
constexpr uint32_t c_rs2s(unsigned r) { return (r - 8) << 2; }

// pc is reset first, so each pc check compares against start + 2.
void exec16(intcore_fixture_t& f, uint32_t bits) {
  f.st().pc = f.start;
  f.exec(bits);
}

TEST(Zcb, LoadsStoresAndRegisterOperations) {
  // Zbb, Zba and M are included so that every Zcb form here is admitted.
  intcore_fixture_t f("rv64imc_zcb_zbb_zba");
  const reg_t buf = RAM + 0x100;
  // The bytes 0x11 to 0x88 sit at increasing addresses.
  f.wr_mem<uint64_t>(buf, 0x8877665544332211);
  f.x(8) = buf;
  // In c.lbu, bit 6 carries offset bit 0 and bit 5 carries offset bit 1, so the byte read is 0x44.
  exec16(f, INSN_c_lbu | c_rs1s(8) | c_rs2s(9) | (1 << 6) | (1 << 5));  // offset 3
  EXPECT_EQ(f.x(9), 0x44u);
  EXPECT_EQ(f.st().pc, f.start + 2);
  // In c.lhu, bit 5 is offset bit 1, so the load reads bytes 0x33 and 0x44.
  exec16(f, INSN_c_lhu | c_rs1s(8) | c_rs2s(9) | (1 << 5));  // offset 2
  EXPECT_EQ(f.x(9), 0x4433u);
  f.wr_mem<uint16_t>(buf, 0x8001);
  exec16(f, INSN_c_lh | c_rs1s(8) | c_rs2s(9));
  EXPECT_EQ(f.x(9), 0xffffffffffff8001u);
  f.x(10) = 0x1234567890abcdef;
  // c.sb stores 0xef at offset 1, then c.sh stores 0xcdef at offset 2. With 0x01 still at offset 0
  // from the 0x8001 above, the word becomes 0xcdefef01.
  exec16(f, INSN_c_sb | c_rs1s(8) | c_rs2s(10) | (1 << 6));  // offset 1
  exec16(f, INSN_c_sh | c_rs1s(8) | c_rs2s(10) | (1 << 5));  // offset 2
  EXPECT_EQ(f.rd_mem<uint32_t>(buf), 0xcdefef01u);
  EXPECT_EQ(f.sim.store_trace.size(), 2u) << "plain stores reach the store trace";

  struct op_case {
    uint32_t match;
    reg_t in, out;
  };
  // These unary operations read and write the rs1'/rd' register in place, and sext.h leaves the
  // positive 0x7fff unchanged.
  const op_case ops[] = {
      {INSN_c_zext_b, 0xffffffffffffff80, 0x80},
      {INSN_c_zext_h, 0xffffffffffff8000, 0x8000},
      {INSN_c_zext_w, 0xffffffff80000000, 0x80000000},
      {INSN_c_sext_b, 0x80, 0xffffffffffffff80},
      {INSN_c_sext_h, 0x7fff, 0x7fff},
      {INSN_c_not, 0x00ff00ff00ff00ff, 0xff00ff00ff00ff00},
  };
  for (const auto& o : ops) {
    f.x(11) = o.in;
    exec16(f, o.match | c_rs1s(11));
    EXPECT_EQ(f.x(11), o.out) << std::hex << o.match;
  }
  f.x(12) = 0x100000001;
  f.x(13) = 0x100000003;
  // (2^32 + 1)(2^32 + 3) = 2^64 + 4·2^32 + 3, and keeping the low 64 bits gives 0x400000003.
  exec16(f, INSN_c_mul | c_rs1s(12) | c_rs2s(13));
  EXPECT_EQ(f.x(12), 0x400000003u);
}

TEST(Zcb, ExtensionTestsAndXlen) {
  struct admit_case {
    const char* isa;
    uint32_t bits;
    bool executes;
  };
  // Rows marked false must be illegal, and the zext.w row at XLEN 32 fails even with Zba present.
  const admit_case cases[] = {
      {"rv64imc_zcb", INSN_c_zext_h | c_rs1s(8), false},  // needs Zbb as well
      {"rv64imc_zcb", INSN_c_sext_b | c_rs1s(8), false},
      {"rv64imc_zcb", INSN_c_zext_w | c_rs1s(8), false},  // needs Zba
      {"rv64imc_zcb", INSN_c_zext_b | c_rs1s(8), true},
      {"rv64imc_zcb", INSN_c_not | c_rs1s(8), true},
      {"rv64ic_zcb", INSN_c_mul | c_rs1s(8), false},      // needs M or Zmmul
      {"rv64ic_zcb_zmmul", INSN_c_mul | c_rs1s(8), true},
      {"rv32imc_zcb_zba", INSN_c_zext_w | c_rs1s(8), false},  // XLEN 64 only
      {"rv64imc", INSN_c_lbu | c_rs1s(8), true},  // without Zcb the encoding is reserved
  };
  for (const auto& c : cases) {
    intcore_fixture_t f(c.isa);
    // x8 points inside memory for any access the rows admit.
    f.x(8) = f.start + 0x200;
    const auto t = f.try_exec(c.bits);
    // A row is expected to execute only if its string names Zcb. The last row is marked true but
    // still expects illegal, because its encoding is reserved without Zcb.
    const bool zcb = std::string(c.isa).find("zcb") != std::string::npos;
    if (c.executes && zcb) {
      EXPECT_FALSE(t.has_value()) << c.isa << std::hex << " " << c.bits;
    } else {
      ASSERT_TRUE(t.has_value()) << c.isa << std::hex << " " << c.bits;
      EXPECT_EQ(t->cause, 2u);
      EXPECT_EQ(t->tval, c.bits);
    }
  }
}

// rlist goes in bits 7:4 and spimm in bits 3:2.
constexpr uint32_t push(unsigned rlist, unsigned spimm) { return INSN_cm_push | (rlist << 4) | (spimm << 2); }
constexpr uint32_t pop(uint32_t match, unsigned rlist, unsigned spimm) { return match | (rlist << 4) | (spimm << 2); }

TEST(Zcmp, PushStoresHighestFirstAndLowersSp) {
  intcore_fixture_t f("rv64imc_zcmp");
  const reg_t sp = RAM + 0x1000;
  f.x(2) = sp;
  f.x(1) = 0x1111;
  f.x(8) = 0x8888;
  f.x(9) = 0x9999;
  // Three 8-byte registers take 24 bytes, rounded up to 32. They are stored downward from sp with
  // s1 highest.
  exec16(f, push(6, 0));  // {ra, s0-s1}, -32
  EXPECT_EQ(f.rd_mem<uint64_t>(sp - 8), 0x9999u);
  EXPECT_EQ(f.rd_mem<uint64_t>(sp - 16), 0x8888u);
  EXPECT_EQ(f.rd_mem<uint64_t>(sp - 24), 0x1111u);
  EXPECT_EQ(f.x(2), sp - 32);
  EXPECT_EQ(f.st().pc, f.start + 2);
  ASSERT_EQ(f.sim.store_trace.size(), 3u);
  EXPECT_EQ(f.sim.store_trace[0].addr, sp - 8) << "s1 is stored first";
}

TEST(Zcmp, FullListAtXlen32AndThePopForms) {
  intcore_fixture_t f("rv32imc_zcmp");
  // An RV32 hart holds the address sign-extended.
  const reg_t sp = sext32(RAM + 0x1000);
  f.x(2) = sp;
  const unsigned regs[13] = {27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 9, 8, 1};  // s11 .. s0, ra
  for (unsigned r : regs) f.x(r) = sext32(0x80000000 | r);
  f.x(1) = sext32(RAM + 0x303);  // a return address with bit 0 set
  // Thirteen 4-byte registers take 52 bytes, rounded up to 64, and spimm 1 adds 16, for 80 in all.
  exec16(f, push(15, 1));        // {ra, s0-s11}, -(64 + 16)
  // s11 lies just below sp and ra lies lowest, at sp - 52.
  for (unsigned i = 0; i < 13; i++)
    EXPECT_EQ(f.rd_mem<uint32_t>(uint32_t(sp) - 4 * (i + 1)), uint32_t(f.x(regs[i]))) << "x" << regs[i];
  EXPECT_EQ(f.x(2), sp - 80);

  // The registers are cleared so the pop must reload each one.
  for (unsigned r : regs) f.x(r) = 0;
  f.x(10) = 7;
  // cm.popretz reloads the list, restores sp, zeroes a0 and returns through the reloaded ra.
  exec16(f, pop(INSN_cm_popretz, 15, 1));
  for (unsigned r : regs)
    if (r != 1) {
      EXPECT_EQ(f.x(r), sext32(0x80000000 | r)) << "x" << r << " sign-extended from 32 bits";
    }
  EXPECT_EQ(f.x(2), sp);
  EXPECT_EQ(f.x(10), 0u);
  EXPECT_EQ(f.st().pc, sext32(RAM + 0x302)) << "the loaded ra with bit 0 cleared";

  // sp is set back to the frame so that the same saved values reload.
  f.x(2) = sp - 80;
  exec16(f, pop(INSN_cm_pop, 15, 1));
  EXPECT_EQ(f.st().pc, f.start + 2);
  EXPECT_EQ(f.x(2), sp);
  f.x(2) = sp - 80;
  f.x(10) = 7;
  exec16(f, pop(INSN_cm_popret, 15, 1));
  EXPECT_EQ(f.st().pc, sext32(RAM + 0x302));
  EXPECT_EQ(f.x(10), 7u) << "popret leaves a0";
}

TEST(Zcmp, StackAdjustmentsOfEveryList) {
  // base by rlist 4..15, XLEN 32 and 64 (spimm 0 and 3 add 0 and 48).
  const reg_t base32[12] = {16, 16, 16, 16, 32, 32, 32, 32, 48, 48, 48, 64};
  // For RV64, rlist 15 saves 13 eight-byte registers, 104 bytes rounded up to 112, and spimm 3
  // adds 48 for 160 in all.
  const reg_t base64[12] = {16, 16, 32, 32, 48, 48, 64, 64, 80, 80, 96, 112};
  for (unsigned xlen : {32u, 64u}) {
    intcore_fixture_t f(xlen == 32 ? "rv32imc_zcmp" : "rv64imc_zcmp");
    for (unsigned rlist = 4; rlist < 16; rlist++) {
      for (unsigned spimm : {0u, 3u}) {
        // Each push starts from the same sp, in the form a hart of this XLEN holds it.
        const reg_t sp = held(xlen, RAM + 0x1000);
        f.x(2) = sp;
        exec16(f, push(rlist, spimm));
        const reg_t adj = (xlen == 32 ? base32 : base64)[rlist - 4] + 16 * spimm;
        EXPECT_EQ(f.x(2), sp - adj) << xlen << " rlist " << rlist;
        // The pop with the same rlist and spimm must raise sp by exactly the amount the push
        // lowered it.
        exec16(f, pop(INSN_cm_pop, rlist, spimm));
        EXPECT_EQ(f.x(2), sp);
      }
    }
  }
}

TEST(Zcmp, PopWhoseThirdLoadFaultsKeepsTheFirstTwo) {
  intcore_fixture_t f("rv64imc_zcmp");
  // Frame [RAM - 16, RAM + 16): s1 at RAM + 8, s0 at RAM, ra below RAM.
  f.wr_mem<uint64_t>(RAM + 8, 0x99);
  f.wr_mem<uint64_t>(RAM, 0x88);
  // The rlist 6 frame is 32 bytes from RAM - 16. It holds s1 at sp + 24, s0 at sp + 16, and ra at
  // sp + 8 = RAM - 8, which is outside memory.
  const reg_t sp = RAM - 16;
  f.x(2) = sp;
  f.x(1) = 0x1234;
  f.st().pc = RAM + 0x100;
  // The loads run s1, s0, then ra, and the third raises a load access fault.
  const auto t = f.try_exec(pop(INSN_cm_pop, 6, 0));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 5u);
  EXPECT_EQ(t->tval, RAM - 8);
  EXPECT_EQ(f.x(9), 0x99u);
  EXPECT_EQ(f.x(8), 0x88u);
  EXPECT_EQ(f.x(1), 0x1234u);
  // sp is not adjusted when a load faults.
  EXPECT_EQ(f.x(2), sp);
}

TEST(Zcmp, ReservedListsMovesAndEBuilds) {
  intcore_fixture_t f("rv64imc_zcmp");
  // rlist values 0 to 3 are reserved encodings.
  for (unsigned rlist = 0; rlist < 4; rlist++) {
    const auto t = f.try_exec(push(rlist, 0));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, 2u);
  }
  // cm.mva01s s0, s0 copies s0 into both; cm.mvsa01 s0, s0 is reserved.
  f.x(8) = 0x42;
  // The fields at bits 9:7 and 4:2 select s registers: 0 and 1 are s0 and s1, and 2 to 7 are x18
  // to x23.
  exec16(f, INSN_cm_mva01s | (0 << 7) | (0 << 2));
  EXPECT_EQ(f.x(10), 0x42u);
  EXPECT_EQ(f.x(11), 0x42u);
  // With both fields zero, the instruction names s0 for both destinations.
  const auto t = f.try_exec(INSN_cm_mvsa01);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 2u);
  // cm.mvsa01 s1, s7: s1 = a0, s7 (x23) = a1.
  f.x(10) = 1;
  f.x(11) = 2;
  exec16(f, INSN_cm_mvsa01 | (1 << 7) | (7 << 2));
  EXPECT_EQ(f.x(9), 1u);
  EXPECT_EQ(f.x(23), 2u);

  // RV32E has only x0 to x15, and rlist 7 already includes s2 (x18).
  intcore_fixture_t e("rv32emc_zcmp");
  e.x(2) = sext32(RAM + 0x1000);
  for (unsigned rlist : {7u, 15u}) {
    const auto te = e.try_exec(push(rlist, 0));
    ASSERT_TRUE(te.has_value());
    EXPECT_EQ(te->cause, 2u);
    EXPECT_TRUE(e.sim.store_trace.empty()) << "refused before any access";
  }
  // cm.mva01s s0, s2: a0 = s0, then s2 (x18) is refused with a1 unchanged.
  e.x(8) = 5;
  e.x(11) = 9;
  const auto tm = e.try_exec(INSN_cm_mva01s | (0 << 7) | (2 << 2));
  ASSERT_TRUE(tm.has_value());
  EXPECT_EQ(tm->cause, 2u);
  EXPECT_EQ(e.x(10), 5u);
  EXPECT_EQ(e.x(11), 9u);
}

TEST(Zcmt, TableJumpThroughJvt) {
  intcore_fixture_t f("rv64imc_zicsr_zcmt");
  const reg_t table = RAM + 0x400;
  // Entry i holds RAM + 0x1000 + 0x10·i with bit 0 set, and the jump clears that bit.
  for (unsigned i = 0; i < 64; i++) f.wr_mem<uint64_t>(table + 8 * i, RAM + 0x1000 + 0x10 * i + 1);
  f.st().jvt->write(table);
  f.x(1) = 0x77;
  // Index 40 is 32 or more, so this acts as cm.jalt and links ra.
  exec16(f, INSN_cm_jalt | (40 << 2));
  EXPECT_EQ(f.st().pc, RAM + 0x1000 + 0x10 * 40) << "the 41st entry, bit 0 cleared";
  EXPECT_EQ(f.x(1), f.start + 2);
  EXPECT_TRUE(f.sim.store_trace.empty());
  f.x(1) = 0x77;
  exec16(f, INSN_cm_jalt | (3 << 2));  // cm.jt: no link
  // Index 3 picks the entry RAM + 0x1031, whose bit 0 is cleared.
  EXPECT_EQ(f.st().pc, RAM + 0x1030);
  EXPECT_EQ(f.x(1), 0x77u);

  // A nonzero mode in jvt's low bits makes the table jump illegal.
  f.st().jvt->write(table | 1);
  const auto t = f.try_exec(INSN_cm_jalt | (40 << 2));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 2u) << "jvt mode 1";

  intcore_fixture_t g("rv32imc_zicsr_zcmt");
  // At XLEN 32 each entry is 4 bytes, so index 33 reads table + 132.
  for (unsigned i = 0; i < 64; i++) g.wr_mem<uint32_t>(table + 4 * i, uint32_t(RAM + 0x2000 + 4 * i));
  g.st().jvt->write(sext32(table));
  exec16(g, INSN_cm_jalt | (33 << 2));
  EXPECT_EQ(g.st().pc, sext32(RAM + 0x2000 + 4 * 33)) << "a 4-byte entry, sign-extended";
  EXPECT_EQ(g.x(1), g.start + 2);

  // A table outside memory: the fetch path's instruction access fault.
  g.st().jvt->write(0x1000);
  // The entry is read at 0x1000 + 132, outside memory, and tval holds that entry address.
  const auto tf = g.try_exec(INSN_cm_jalt | (33 << 2));
  ASSERT_TRUE(tf.has_value());
  EXPECT_EQ(tf->cause, 1u);
  EXPECT_EQ(tf->tval, 0x1000u + 4 * 33);
}

}  // namespace
