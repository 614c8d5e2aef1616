// The debug module: its window and ROM, the abstract-command programs
// against the assembler's encodings, the DMI registers, a hart halted,
// read and resumed through the ROM, halt groups, system-bus access,
// authentication, and the guarded notifications and configuration.
#include <gtest/gtest.h>

#include "debug_fixture.h"

namespace {

// DMI register addresses. PROGBUF0 + i and DATA0 + i reach the later buffer and data words, and
// DMCS2 is the halt-group register.
constexpr unsigned DATA0 = 0x04, DATA1 = 0x05, DMCONTROL = 0x10, DMSTATUS = 0x11, HARTINFO = 0x12,
                   ABSTRACTCS = 0x16, COMMAND = 0x17, ABSTRACTAUTO = 0x18, PROGBUF0 = 0x20, AUTHDATA = 0x30,
                   DMCS2 = 0x32, SBCS = 0x38, SBADDRESS0 = 0x39, SBADDRESS1 = 0x3a, SBDATA0 = 0x3c,
                   SBDATA1 = 0x3d;
// dmcontrol bits. The tests keep DMACTIVE in each write, because ResetsAndHaveReset shows that
// while dmactive is low, later writes such as HALTREQ do nothing.
constexpr uint32_t DMACTIVE = 1, HALTREQ = 1u << 31, RESUMEREQ = 1u << 30, NDMRESET = 1u << 1;

// The configuration the REF gives the module.
debug_module_config_t ref_config() {
  // Two program-buffer words without an implicit ebreak give the window layout checked in
  // RefLayout. A system-bus data width of 0 leaves SBCS reading 0, and every bus access then fails
  // with a bad size.
  debug_module_config_t c;
  c.progbufsize = 2;
  c.max_sba_data_width = 0;
  c.require_authentication = false;
  c.abstract_rti = 0;
  c.support_hasel = true;
  c.support_abstract_csr_access = true;
  c.support_abstract_fpr_access = true;
  c.support_haltgroups = true;
  c.support_impebreak = false;
  return c;
}

// Access-register command: aarsize, postexec, transfer, write, regno.
uint32_t access_register(unsigned aarsize, bool postexec, bool transfer, bool write, unsigned regno) {
  // cmdtype (bits 31:24) stays 0, which makes this an access-register command. aarsize sits in
  // bits 22:20 and regno in bits 15:0. Example: access_register(3, false, true, false, 0x1001) is
  // 0x300000 | 0x20000 | 0x1001 = 0x00321001, a 64-bit read of x1.
  return (aarsize << 20) | (uint32_t(postexec) << 18) | (uint32_t(transfer) << 17) | (uint32_t(write) << 16) |
         regno;
}

// Assembles the four bytes little-endian. A refused load records a nonfatal failure naming the
// address in hex.
uint32_t word_at(debug_module_t& dm, reg_t addr) {
  uint8_t b[4];
  EXPECT_TRUE(dm.load(addr, 4, b)) << std::hex << addr;
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// Little-endian bytes of v. A len below 4 sends only the first bytes, which is how DebugGuards
// issues a 2-byte store.
bool store_word(debug_module_t& dm, reg_t addr, uint32_t v, size_t len = 4) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return dm.store(addr, len, b);
}

// A refused read records a nonfatal failure naming the DMI address.
uint32_t rd(debug_module_t& dm, unsigned address) {
  uint32_t v = 0xdeadbeef;
  EXPECT_TRUE(dm.dmi_read(address, &v)) << std::hex << address;
  return v;
}

// The assembled expectations.
std::vector<uint32_t> expected_words(size_t offset, size_t count) {
  // offset is in bytes. If the file is shorter than offset + 4 * count, the expectation fails and
  // the words stay zero, so nothing is copied past the end of the buffer.
  const std::vector<char> bytes = debug_hart_t::read_file(std::string(DEBUG_PROGRAM_DIR) + "/abstract_words.bin");
  std::vector<uint32_t> words(count);
  EXPECT_GE(bytes.size(), offset + 4 * count);
  if (bytes.size() >= offset + 4 * count) memcpy(words.data(), bytes.data() + offset, 4 * count);
  return words;
}

// A single hart with a debug module already attached and activated. add_debug_module must run
// before any DMI access, because dm is null until then.
struct dm_hart_t : debug_hart_t {
  explicit dm_hart_t(const debug_module_config_t& c = ref_config()) {
    add_debug_module(c);
    // From here on, DMCONTROL reads 1, as ValuesAfterActivation checks.
    EXPECT_TRUE(dm->dmi_write(DMCONTROL, DMACTIVE));
  }
  // The hart reports HALTED as the ROM would.
  void notify_halted() { ASSERT_TRUE(store_word(*dm, 0x100, 0)); }
  // Checks done before each single step and gives up after limit steps, even if done never holds.
  // Callers therefore assert on the state afterwards.
  void step_until(const std::function<bool()>& done, int limit = 200) {
    for (int i = 0; i < limit && !done(); i++) hart->step(1);
  }
};

// ---- window and ROM ---------------------------------------------------------------

TEST(DebugWindow, RomMatchesTheAssembledListing) {
  // 29 words starting at 0x800 end at 0x800 + 4 * 29 = 0x874. A load at 0x874, or a 4-byte load at
  // 0x872, lies partly or wholly past the ROM.
  dm_hart_t h;
  const std::vector<uint32_t> rom = expected_words(0, 29);
  for (unsigned i = 0; i < rom.size(); i++) EXPECT_EQ(word_at(*h.dm, 0x800 + 4 * i), rom[i]) << "word " << i;
  uint8_t b[4];
  EXPECT_FALSE(h.dm->load(0x874, 4, b));
  EXPECT_FALSE(h.dm->load(0x872, 4, b));  // reaches past the ROM
  EXPECT_FALSE(store_word(*h.dm, 0x800, 0));
}

TEST(DebugWindow, RefLayout) {
  dm_hart_t h;
  // With two buffer words, the buffer spans 0x378–0x37f, data0 sits at 0x380 and data1 at 0x384.
  // The abstract program runs from 0x348 up to 0x378. The jump at 0x300 targets 0x348.
  EXPECT_EQ(h.dm->get_debug_progbuf_start(), 0x378u);
  EXPECT_EQ(h.dm->get_debug_abstract_start(), 0x348u);
  EXPECT_EQ(word_at(*h.dm, 0x300), 0x0480006fu);  // jal x0, +0x48
  EXPECT_TRUE(store_word(*h.dm, 0x378, 0x11111111));
  EXPECT_TRUE(store_word(*h.dm, 0x37c, 0x22222222));
  EXPECT_EQ(rd(*h.dm, PROGBUF0 + 1), 0x22222222u);
  EXPECT_TRUE(store_word(*h.dm, 0x384, 0x33333333));  // data1
  EXPECT_EQ(rd(*h.dm, DATA1), 0x33333333u);
  // 0x374 is still inside the abstract program, just below the buffer.
  EXPECT_FALSE(store_word(*h.dm, 0x374, 0));   // the abstract program is read-only
  // Data ends at 0x388, so a 4-byte store at 0x386 runs two bytes past it.
  EXPECT_FALSE(store_word(*h.dm, 0x386, 0));   // crosses the end of data
  EXPECT_FALSE(store_word(*h.dm, 0x400, 0));   // flags are read-only
  uint32_t v;
  // Only PROGBUF0 and PROGBUF0 + 1 exist with two buffer words.
  EXPECT_FALSE(h.dm->dmi_read(PROGBUF0 + 2, &v));
}

TEST(DebugWindow, ImplicitEbreakFollowsTheProgramBuffer) {
  debug_module_config_t c = ref_config();
  c.support_impebreak = true;
  dm_hart_t h(c);
  // The buffer start moves down one word to 0x374, so its two words fill 0x374–0x37b and the
  // ebreak lands at 0x37c, just before data0. dmstatus bit 22 reports the implicit ebreak.
  EXPECT_EQ(h.dm->get_debug_progbuf_start(), 0x374u);
  EXPECT_EQ(word_at(*h.dm, 0x37c), 0x00100073u);
  uint32_t v;
  EXPECT_FALSE(h.dm->dmi_read(PROGBUF0 + 2, &v));
  EXPECT_TRUE(rd(*h.dm, DMSTATUS) & (1u << 22));
}

// ---- abstract commands ------------------------------------------------------------

struct command_case_t {
  // Identifies the case in the generated test name and in failure output.
  const char* name;
  uint32_t command;
  // A byte offset, 0x40 apart between cases in the file, while words counts the 32-bit words that
  // are compared.
  size_t offset;  // in abstract_words.bin
  size_t words;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const command_case_t& c, std::ostream* os) { *os << c.name; }

class AbstractProgram : public ::testing::TestWithParam<command_case_t> {};

TEST_P(AbstractProgram, WordsAsTheAssemblerEncodesThem) {
  // The hart is marked halted but never stepped, so the command stays busy. The generated program,
  // and the flag at 0x400 set to 1, can then be inspected.
  const command_case_t& c = GetParam();
  dm_hart_t h;
  h.notify_halted();
  ASSERT_TRUE(h.dm->dmi_write(COMMAND, c.command));
  // Fields are progbufsize in bits 28:24, busy in bit 12, cmderr in bits 10:8 and datacount in
  // bits 3:0.
  EXPECT_EQ(rd(*h.dm, ABSTRACTCS), 0x02001002u);  // progbufsize 2, busy, no error, datacount 2
  const std::vector<uint32_t> want = expected_words(c.offset, c.words);
  for (unsigned i = 0; i < want.size(); i++)
    EXPECT_EQ(word_at(*h.dm, 0x348 + 4 * i), want[i]) << "word " << i;
  EXPECT_EQ(word_at(*h.dm, 0x400), 1u);  // the hart's command flag
}

// regno 0x1000 + n names xn, 0x1020 + n names fn, and numbers below 0x1000 are CSRs.
INSTANTIATE_TEST_SUITE_P(
    Commands, AbstractProgram,
    ::testing::Values(command_case_t{"read_x1", access_register(3, false, true, false, 0x1001), 0x100, 2},
                      command_case_t{"write_s0", access_register(2, false, true, true, 0x1008), 0x140, 3},
                      command_case_t{"read_mstatus", access_register(3, false, true, false, 0x300), 0x180, 5},
                      command_case_t{"write_fcsr", access_register(2, false, true, true, 0x003), 0x1c0, 11},
                      command_case_t{"read_f3_postexec", access_register(3, true, true, false, 0x1023), 0x200, 10},
                      command_case_t{"postexec_only", access_register(2, true, false, false, 0), 0x240, 1},
                      command_case_t{"write_f5", access_register(2, false, true, true, 0x1025), 0x280, 11}),
    [](const auto& info) { return std::string(info.param.name); });

// cmderr lives in bits 10:8, and writing 7 << 8 clears it. The unsupported commands are a 128-bit
// size (aarsize 4), cmdtype 1 and regno 0x2000. Each gives cmderr 2 and leaves the flag at 0x400
// at 0.
TEST(AbstractCommand, ErrorsAndBusy) {
  dm_hart_t h;
  // Running hart: halt/resume error; it blocks commands until cleared.
  ASSERT_TRUE(h.dm->dmi_write(COMMAND, access_register(3, false, true, false, 0x1001)));
  EXPECT_EQ((rd(*h.dm, ABSTRACTCS) >> 8) & 7, 4u);
  ASSERT_TRUE(h.dm->dmi_write(ABSTRACTCS, 7 << 8));
  h.notify_halted();
  for (uint32_t cmd : {access_register(4, false, true, false, 0x1001), 1u << 24,
                       access_register(3, false, true, false, 0x2000)}) {
    ASSERT_TRUE(h.dm->dmi_write(COMMAND, cmd));
    EXPECT_EQ((rd(*h.dm, ABSTRACTCS) >> 8) & 7, 2u) << std::hex << cmd;
    EXPECT_EQ(word_at(*h.dm, 0x400), 0u) << "the hart was not asked to run";
    ASSERT_TRUE(h.dm->dmi_write(ABSTRACTCS, 7 << 8));
  }
  // Busy: data0 reads all ones and sets cmderr 1; progbuf0 leaves cmderr.
  ASSERT_TRUE(h.dm->dmi_write(DATA0, 0x1234));
  ASSERT_TRUE(h.dm->dmi_write(COMMAND, access_register(3, false, true, false, 0x1001)));
  EXPECT_EQ(rd(*h.dm, PROGBUF0), 0xffffffffu);
  EXPECT_EQ((rd(*h.dm, ABSTRACTCS) >> 8) & 7, 0u);
  EXPECT_TRUE(h.dm->dmi_write(PROGBUF0, 0x5555));
  EXPECT_EQ(rd(*h.dm, DATA0), 0xffffffffu);
  EXPECT_EQ((rd(*h.dm, ABSTRACTCS) >> 8) & 7, 1u);
  EXPECT_TRUE(h.dm->dmi_write(DATA0, 0x9999));
  EXPECT_EQ(word_at(*h.dm, 0x378), 0u);
  EXPECT_EQ(word_at(*h.dm, 0x380), 0x1234u);
}

// Registers 0xc001 and 0xc003 complete at once, even though the hart never steps. Writing 100 and
// then reading yields 102 in data0 and 0 in data1.
TEST(AbstractCommand, CustomRegistersAnswerWithoutTheHart) {
  dm_hart_t h;
  h.notify_halted();
  ASSERT_TRUE(h.dm->dmi_write(DATA0, 100));
  ASSERT_TRUE(h.dm->dmi_write(COMMAND, access_register(2, false, true, true, 0xc001)));
  ASSERT_TRUE(h.dm->dmi_write(COMMAND, access_register(2, false, true, false, 0xc003)));
  EXPECT_EQ(rd(*h.dm, DATA0), 102u);
  EXPECT_EQ(rd(*h.dm, DATA1), 0u);
  EXPECT_EQ(rd(*h.dm, ABSTRACTCS) & (1u << 12), 0u);  // never busy
}

// ---- registers ------------------------------------------------------------------------

TEST(DmiRegisters, ValuesAfterActivation) {
  // Expected raw values right after dmactive is set. Each mismatch reports its address in hex.
  dm_hart_t h;
  struct {
    unsigned address;
    uint32_t value;
  } table[] = {
      {DMCONTROL, 1},
      // version 2, authenticated, allrunning, anyrunning, allresumeack false
      {DMSTATUS, 2 | (1u << 7) | (1u << 10) | (1u << 11)},
      {HARTINFO, 0x00112380},
      {ABSTRACTCS, 0x02000002},
      {COMMAND, 0},
      {ABSTRACTAUTO, 0},
      {0x1f, 3},  // both harts available
      {DMCS2, 0},
      {SBCS, 0},  // no system bus
  };
  for (const auto& row : table) EXPECT_EQ(rd(*h.dm, row.address), row.value) << std::hex << row.address;
  uint32_t v = 7;
  // Unimplemented addresses are refused in both directions and never write through v, which stays
  // 7.
  for (unsigned unimplemented : {0x00u, 0x13u, 0x19u, 0x34u, 0x40u}) {
    EXPECT_FALSE(h.dm->dmi_read(unimplemented, &v)) << std::hex << unimplemented;
    EXPECT_FALSE(h.dm->dmi_write(unimplemented, 0)) << std::hex << unimplemented;
  }
  EXPECT_EQ(v, 7u);
  // hartsel beyond the configured harts selects the last one.
  ASSERT_TRUE(h.dm->dmi_write(DMCONTROL, DMACTIVE | (5u << 16)));
  // With a single hart, the hartsel field reads back as 0.
  EXPECT_EQ(rd(*h.dm, DMCONTROL), 1u);
  ASSERT_TRUE(h.dm->dmi_write(ABSTRACTAUTO, 0xffffffff));
  // Only bits 15:12 read back as zero; all the other bits are kept.
  EXPECT_EQ(rd(*h.dm, ABSTRACTAUTO), 0xffff0fffu);
}

// The hart spins in a loop until haltreq takes it into the ROM. step_until then waits until the
// module records it as halted.
TEST(DmiRegisters, HaltReadAndResumeThroughTheRom) {
  dm_hart_t h;
  h.load_program("triggers");  // _start: j _start
  h.x(1) = 0x1122334455667788;
  ASSERT_TRUE(h.dm->dmi_write(DMCONTROL, DMACTIVE | HALTREQ));
  h.step_until([&] { return h.dm->get_hart_state(0).halted; });
  ASSERT_TRUE(h.st().debug_mode);
  EXPECT_TRUE(rd(*h.dm, DMSTATUS) & (1u << 9));  // allhalted
  // Drops haltreq before issuing commands.
  ASSERT_TRUE(h.dm->dmi_write(DMCONTROL, DMACTIVE));

  // Read x1 through the abstract program the hart runs.
  ASSERT_TRUE(h.dm->dmi_write(COMMAND, access_register(3, false, true, false, 0x1001)));
  // Each iteration runs one idle cycle of the module as well as one hart step, until the busy bit
  // clears.
  h.step_until([&] { h.dm->run_test_idle(); return !(rd(*h.dm, ABSTRACTCS) & (1u << 12)); });
  EXPECT_EQ(rd(*h.dm, ABSTRACTCS), 0x02000002u);
  // A 64-bit transfer splits x1: the low half goes to data0 and the high half to data1.
  EXPECT_EQ(rd(*h.dm, DATA0), 0x55667788u);
  EXPECT_EQ(rd(*h.dm, DATA1), 0x11223344u);

  // Write x2, then run the program buffer after it (addi x3, x2, 1).
  ASSERT_TRUE(h.dm->dmi_write(PROGBUF0, 0x00110193));
  ASSERT_TRUE(h.dm->dmi_write(PROGBUF0 + 1, 0x00100073));  // ebreak
  ASSERT_TRUE(h.dm->dmi_write(DATA0, 41));
  // postexec runs the program buffer after the transfer, so x3 = 41 + 1. The ebreak then returns
  // the hart to the ROM.
  ASSERT_TRUE(h.dm->dmi_write(COMMAND, access_register(2, true, true, true, 0x1002)));
  h.step_until([&] { h.dm->run_test_idle(); return !(rd(*h.dm, ABSTRACTCS) & (1u << 12)); });
  EXPECT_EQ(h.x(2), 41u);
  EXPECT_EQ(h.x(3), 42u);
  EXPECT_EQ((rd(*h.dm, ABSTRACTCS) >> 8) & 7, 0u);

  // Resume: the hart leaves debug mode at the pc it halted at.
  const reg_t dpc = h.csr(csr_num::dpc);
  // The hart resumes at dpc, and dmstatus then reports resume acknowledgement and running.
  ASSERT_TRUE(h.dm->dmi_write(DMCONTROL, DMACTIVE | RESUMEREQ));
  h.step_until([&] { return !h.st().debug_mode; });
  EXPECT_FALSE(h.st().debug_mode);
  EXPECT_EQ(h.st().pc, dpc);
  const uint32_t status = rd(*h.dm, DMSTATUS);
  EXPECT_TRUE(status & (1u << 17));  // allresumeack
  EXPECT_TRUE(status & (1u << 11));  // allrunning
}

// ndmreset resets hart 0 through the simulator, which is recorded in sim.resets. Both have-reset
// bits (19:18) stay set until ackhavereset (bit 28) is written.
TEST(DmiRegisters, ResetsAndHaveReset) {
  dm_hart_t h;
  h.sim.resets.clear();
  ASSERT_TRUE(h.dm->dmi_write(DMCONTROL, DMACTIVE | NDMRESET));
  EXPECT_EQ(h.sim.resets, std::vector<unsigned>{0});
  EXPECT_TRUE(rd(*h.dm, DMSTATUS) & (3u << 18));  // allhavereset, anyhavereset
  ASSERT_TRUE(h.dm->dmi_write(DMCONTROL, DMACTIVE | (1u << 28)));  // ackhavereset
  EXPECT_FALSE(rd(*h.dm, DMSTATUS) & (3u << 18));
  // dmactive low: later writes do nothing until it is set again.
  ASSERT_TRUE(h.dm->dmi_write(DMCONTROL, 0));
  ASSERT_TRUE(h.dm->dmi_write(DMCONTROL, HALTREQ));
  EXPECT_EQ(h.hart->pending_halt, processor_t::HR_NONE);
}

// Three harts on one module. The loop puts harts 0 and 1 into group 3 (hgwrite in bit 1, group in
// bits 6:2), while hart 2 stays out of it. hgwrite reads back as 0.
TEST(DmiRegisters, HaltGroupHaltsTheRunningMembers) {
  cfg_t cfg = debug_cfg("rv64imac_zicsr_zifencei", "MSU", 0, {0, 1, 2});
  debug_sim_t sim(cfg);
  std::vector<std::unique_ptr<processor_t>> harts;
  for (unsigned id = 0; id < 3; id++) {
    harts.push_back(std::make_unique<processor_t>(cfg.isa, cfg.priv, &cfg, &sim, id, false, stderr, std::cout));
    sim.harts[id] = harts.back().get();
  }
  debug_module_t dm(&sim, ref_config());
  ASSERT_TRUE(dm.dmi_write(DMCONTROL, DMACTIVE));
  for (unsigned sel : {0u, 1u}) {
    ASSERT_TRUE(dm.dmi_write(DMCONTROL, DMACTIVE | (sel << 16)));
    ASSERT_TRUE(dm.dmi_write(DMCS2, (3u << 2) | 2));
    EXPECT_EQ(rd(dm, DMCS2), 3u << 2);
  }
  // Hart 0's halted notification makes the module request a group halt of hart 1 only. Hart 0 has
  // already halted and hart 2 is outside the group.
  ASSERT_TRUE(store_word(dm, 0x100, 0));  // hart 0 halts
  EXPECT_EQ(harts[1]->pending_halt, processor_t::HR_GROUP);
  EXPECT_EQ(harts[2]->pending_halt, processor_t::HR_NONE);
  EXPECT_EQ(harts[0]->pending_halt, processor_t::HR_NONE);
}

// ---- system bus ------------------------------------------------------------------------

TEST(SystemBus, ReadsWritesAndErrors) {
  // SBCS fields are sbversion 31:29, sbbusyerror 22, sbbusy 21, sbreadonaddr 20, sbaccess 19:17,
  // sbautoincrement 16, sberror 14:12, sbasize 11:5 and the access-size bits 4:0. sbaccess 2 means
  // 32 bits, 3 means 64 and 4 means 128.
  debug_module_config_t c = ref_config();
  c.max_sba_data_width = 64;
  dm_hart_t h(c);
  auto idle = [&](int n) {
    for (int i = 0; i < n; i++) h.dm->run_test_idle();
  };
  // sbversion 1, sbasize 64, 8/16/32/64-bit accesses.
  EXPECT_EQ(rd(*h.dm, SBCS), (1u << 29) | (64u << 5) | 0xf);
  uint64_t word = 0x0123456789abcdef;
  memcpy(h.sim.addr_to_mem(RAM + 0x10), &word, 8);

  // 32-bit read on address write, with auto-increment.
  ASSERT_TRUE(h.dm->dmi_write(SBCS, (1u << 20) | (2u << 17) | (1u << 16)));
  ASSERT_TRUE(h.dm->dmi_write(SBADDRESS1, 0));
  ASSERT_TRUE(h.dm->dmi_write(SBADDRESS0, uint32_t(RAM + 0x10)));
  EXPECT_TRUE(rd(*h.dm, SBCS) & (1u << 21));  // busy for 20 cycles
  ASSERT_TRUE(h.dm->dmi_write(SBADDRESS0, 0));  // ignored while busy
  EXPECT_TRUE(rd(*h.dm, SBCS) & (1u << 22));
  idle(20);
  // Little-endian, so the low word of 0x0123456789abcdef is read back. Auto-increment then
  // advances the address by 4 for a 32-bit access.
  EXPECT_EQ(rd(*h.dm, SBDATA0), 0x89abcdefu);
  EXPECT_EQ(rd(*h.dm, SBADDRESS0), uint32_t(RAM + 0x14));
  ASSERT_TRUE(h.dm->dmi_write(SBCS, 1u << 22));  // clear the busy error
  EXPECT_FALSE(rd(*h.dm, SBCS) & (1u << 22));

  // 64-bit write.
  ASSERT_TRUE(h.dm->dmi_write(SBCS, 3u << 17));
  ASSERT_TRUE(h.dm->dmi_write(SBADDRESS0, uint32_t(RAM + 0x20)));
  // sbdata1 is written first, because the write to sbdata0 starts the 64-bit access.
  ASSERT_TRUE(h.dm->dmi_write(SBDATA1, 0xcafef00d));
  ASSERT_TRUE(h.dm->dmi_write(SBDATA0, 0x12345678));
  idle(20);
  uint64_t got;
  memcpy(&got, h.sim.addr_to_mem(RAM + 0x20), 8);
  EXPECT_EQ(got, 0xcafef00d12345678u);

  // A failing access (nothing at 0x10000000) and a size above the width.
  ASSERT_TRUE(h.dm->dmi_write(SBCS, (1u << 20) | (2u << 17)));
  ASSERT_TRUE(h.dm->dmi_write(SBADDRESS0, 0x10000000));
  idle(20);
  EXPECT_EQ((rd(*h.dm, SBCS) >> 12) & 7, 2u);
  ASSERT_TRUE(h.dm->dmi_write(SBCS, (7u << 12) | (1u << 20) | (4u << 17)));
  ASSERT_TRUE(h.dm->dmi_write(SBADDRESS0, uint32_t(RAM)));
  idle(20);
  EXPECT_EQ((rd(*h.dm, SBCS) >> 12) & 7, 3u);
}

// Without a data width, the configuration fields read back as written, but sbasize and the size
// bits read 0. Every access then ends with sberror 3.
TEST(SystemBus, WithoutWidthEveryAccessIsBadSize) {
  dm_hart_t h;
  ASSERT_TRUE(h.dm->dmi_write(SBCS, (1u << 20) | (2u << 17)));
  EXPECT_EQ(rd(*h.dm, SBCS), (1u << 20) | (2u << 17));
  ASSERT_TRUE(h.dm->dmi_write(SBADDRESS0, uint32_t(RAM)));
  for (int i = 0; i < 20; i++) h.dm->run_test_idle();
  EXPECT_EQ((rd(*h.dm, SBCS) >> 12) & 7, 3u);
}

// ---- authentication ------------------------------------------------------------------

TEST(Authentication, WritesWaitForTheResponse) {
  // dmstatus bit 7 shows authentication. The response must equal the challenge plus
  // AUTH_RESPONSE_OFFSET. A wrong response leaves DMI writes refused, and a fresh challenge is
  // read before retrying.
  debug_module_config_t c = ref_config();
  c.require_authentication = true;
  dm_hart_t h(c);
  EXPECT_FALSE(rd(*h.dm, DMSTATUS) & (1u << 7));
  EXPECT_FALSE(h.dm->dmi_write(DATA0, 1));
  const uint32_t challenge = rd(*h.dm, AUTHDATA);
  ASSERT_TRUE(h.dm->dmi_write(AUTHDATA, challenge + debug_module_t::AUTH_RESPONSE_OFFSET + 1));
  EXPECT_FALSE(h.dm->dmi_write(DATA0, 1));
  const uint32_t second = rd(*h.dm, AUTHDATA);
  ASSERT_TRUE(h.dm->dmi_write(AUTHDATA, second + debug_module_t::AUTH_RESPONSE_OFFSET));
  EXPECT_TRUE(rd(*h.dm, DMSTATUS) & (1u << 7));
  EXPECT_TRUE(h.dm->dmi_write(DATA0, 1));
}

// ---- guarded inputs ----------------------------------------------------------------------

TEST(DebugGuards, NotificationsNameOnlyHartsOfTheTables) {
  // Notification stores at 0x100, 0x104 and 0x108 carry a hart id. An id that is not in the
  // module's tables is refused, as is a store narrower than 4 bytes. Only hart 0's 4-byte store at
  // 0x100 marks a hart halted.
  dm_hart_t h;  // one hart: the tables hold id 0 only
  for (uint32_t bad : {1u, 5u, 1024u, 0xffffffffu}) {
    EXPECT_FALSE(store_word(*h.dm, 0x100, bad)) << bad;
    EXPECT_FALSE(store_word(*h.dm, 0x104, bad)) << bad;
    EXPECT_FALSE(store_word(*h.dm, 0x108, bad)) << bad;
  }
  EXPECT_FALSE(store_word(*h.dm, 0x100, 0, 2));  // not a 4-byte store
  EXPECT_FALSE(h.dm->get_hart_state(0).halted);
  EXPECT_TRUE(store_word(*h.dm, 0x100, 0));
  EXPECT_TRUE(h.dm->get_hart_state(0).halted);
  h.dm->proc_reset(99);  // ignored
}

// A buffer size of 17 ends the process with code 1. Sixteen words with the implicit ebreak is
// still accepted, and the abstract program then starts at or above 0x304, past the jump word at
// 0x300.
TEST(DebugGuards, ConfigurationLimits) {
  cfg_t cfg = debug_cfg("rv64imac_zicsr_zifencei", "MSU", 0);
  debug_sim_t sim(cfg);
  debug_module_config_t c = ref_config();
  c.progbufsize = 17;
  EXPECT_EXIT({ debug_module_t dm(&sim, c); }, ::testing::ExitedWithCode(1), "error: ");
  c.progbufsize = 16;
  c.support_impebreak = true;
  debug_module_t largest(&sim, c);
  EXPECT_GE(largest.get_debug_abstract_start(), 0x304u);

  // A hart id above 1023 also ends the process with code 1 and a message naming the count and the
  // largest id.
  cfg_t many = debug_cfg("rv64imac_zicsr_zifencei", "MSU", 0, {0, 1024});
  debug_sim_t many_sim(many);
  EXPECT_EXIT({ debug_module_t dm(&many_sim, ref_config()); }, ::testing::ExitedWithCode(1),
              "Hart IDs must not exceed 1023 \\(2 harts with max hart ID 1024 requested\\)");
}

}  // namespace
