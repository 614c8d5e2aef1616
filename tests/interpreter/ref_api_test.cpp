// The interpreter library through its exported REF API, loaded with dlopen
// as the host loads it. Cases where the process must stop run in a forked
// child (EXPECT_EXIT).
#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cosim/cosim_api.h"
#include "test_util.h"
#include "vorel_config.h"

namespace {

// CSR numbers used below (RISC-V privileged architecture).
enum : unsigned {
  // These numbers index the CSR image directly, because csrs_out returns one word per CSR number.
  kSenvcfg = 0x10a, kStimecmp = 0x14d, kVsstatus = 0x200,
  kVstimecmp = 0x24d, kMstatus = 0x300, kMisa = 0x301, kMideleg = 0x303,
  kMenvcfg = 0x30a, kHstatus = 0x600, kHenvcfg = 0x60a, kMnstatus = 0x744,
  kMarchid = 0xf12, kVtype = 0xc21, kVlenb = 0xc22,
};

// Holds one function pointer per entry of COSIM_API_FUNCTIONS, named after the exported symbol,
// plus two symbols that the list does not cover; every pointer stays null until api() looks it up.
struct Api {
  void *h = nullptr;
#define X(slot, name, member, need, result, hp, rp) name##_fn name = nullptr;
  COSIM_API_FUNCTIONS(X)
#undef X
  void (*cosim_query_ref)(void *, uint32_t) = nullptr;
  void (*cosim_uarchstatus_cpy)(SyncState *, bool) = nullptr;
};

// Loads the library only on the first call, through a function-local static, so every case in this
// process shares one interpreter state; that is why SetUp initialises again and clears the
// registers. A dlopen failure aborts the whole run rather than failing a single case.
Api &api() {
  static Api a = [] {
    Api r;
    // RTLD_LAZY binds each function at its first call; COSIM_REF_DEEPBIND is added to the flags as
    // given.
    r.h = dlopen(VOREL_LIBRARY_PATH, RTLD_LAZY | COSIM_REF_DEEPBIND);
    if (!r.h) {
      fprintf(stderr, "dlopen: %s\n", dlerror());
      abort();
    }
#define X(slot, name, member, need, result, hp, rp) \
  r.name = reinterpret_cast<name##_fn>(dlsym(r.h, #name));
    COSIM_API_FUNCTIONS(X)
#undef X
    r.cosim_query_ref =
        reinterpret_cast<void (*)(void *, uint32_t)>(dlsym(r.h, "cosim_query_ref"));
    r.cosim_uarchstatus_cpy = reinterpret_cast<void (*)(SyncState *, bool)>(
        dlsym(r.h, "cosim_uarchstatus_cpy"));
    return r;
  }();
  return a;
}

constexpr uint64_t kRamBase = 0x80000000;
constexpr uint64_t kRamSize = 0x100000;  // 1 MiB keeps the tests light

class RefApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The RAM size is set before cosim_init, the same order that every case here uses, including
    // the forked ones.
    api().cosim_set_ramsize(kRamSize);
    api().cosim_init();
    // Loads an empty flash image: a null buffer with length 0.
    api().cosim_load_flash(nullptr, 0);
    // A reset after the first keeps x1-x31, the floating-point and the
    // vector registers, which an earlier case of this process may have
    // written: clear them, as a freshly loaded library has them.
    CosimVecRegBlock b = regs_out();
    memset(b.gpr, 0, sizeof b.gpr);
    memset(b.fpr, 0, sizeof b.fpr);
    memset(b.vr, 0, sizeof b.vr);
    regs_in(b);
  }
  // Fills the block with 0xa5 first, so any field the library leaves unwritten shows that pattern
  // rather than leftover stack bytes.
  CosimVecRegBlock regs_out() {
    CosimVecRegBlock b;
    memset(&b, 0xa5, sizeof b);
    // COSIM_TO_DUT copies REF state out into the buffer; COSIM_TO_REF, as in regs_in, copies the
    // buffer into the REF.
    api().cosim_regcpy(&b, COSIM_TO_DUT, false);
    return b;
  }
  std::vector<uint64_t> csrs_out() {
    // Sized COSIM_CSR_IMAGE_WORDS, with one word per CSR number, so a CSR number such as 0x341 is
    // its index.
    std::vector<uint64_t> img(COSIM_CSR_IMAGE_WORDS);
    api().cosim_csrcpy(img.data(), COSIM_TO_DUT);
    return img;
  }
  PrivateWorkDir work_dir_;
  // The block is taken by value, so the library call never changes the caller's copy.
  void regs_in(CosimVecRegBlock b) { api().cosim_regcpy(&b, COSIM_TO_REF, false); }
  // Copies the four bytes of w as they lie in host memory, so the instruction word lands in guest
  // memory in host byte order.
  void put_word(uint64_t addr, uint32_t w) {
    api().cosim_memcpy(addr, &w, 4, COSIM_TO_REF);
  }
};

TEST_F(RefApi, ResetStateInRegisterBlockAndCsrImage) {
  CosimVecRegBlock b = regs_out();
  // The reset pc is 0x10000000, the address that CopiesOutsideGuestRamAreRefused treats as flash;
  // mode 3 is machine mode.
  EXPECT_EQ(b.pc, 0x10000000u);
  EXPECT_EQ(b.mode, 3u);
  for (int i = 0; i < 32; i++) EXPECT_EQ(b.gpr[i], 0u) << "x" << i;
  EXPECT_EQ(b.mstatus, 0xa00000000u);
  EXPECT_EQ(b.vtype, 0x8000000000000000u);
  EXPECT_EQ(b.vlenb, 16u);
  EXPECT_EQ(b.tselect, 0u);
  EXPECT_EQ(b.tdata1, 0xf000000000000000u);  // trigger 0, disabled mcontrol6
  EXPECT_EQ(b.tinfo, 0x40u);

  // The CSR image must agree with the register block on vtype and vlenb, which are checked below
  // under their CSR numbers.
  std::vector<uint64_t> c = csrs_out();
  EXPECT_EQ(c[kMisa], 0x80000000003411afu);
  EXPECT_EQ(c[kMarchid], 25u);
  EXPECT_EQ(c[kStimecmp], ~0ull);
  EXPECT_EQ(c[kVstimecmp], ~0ull);
  EXPECT_EQ(c[kMnstatus] & 8, 8u);
  EXPECT_EQ(c[kMenvcfg], 0x80000000000000f0u);
  EXPECT_EQ(c[kHenvcfg], 0x80000000000000f0u);
  EXPECT_EQ(c[kSenvcfg], 0xf0u);
  EXPECT_EQ(c[kMideleg], 0x1444u);
  EXPECT_EQ(c[kHstatus], 2ull << 32);
  EXPECT_EQ(c[kVsstatus], 2ull << 32);
  EXPECT_EQ(c[kVtype], 0x8000000000000000u);
  EXPECT_EQ(c[kVlenb], 16u);
}

TEST_F(RefApi, DisplayText) {
  // capture_stdout runs the lambda and returns everything it printed, which is searched fragment
  // by fragment.
  std::string out = capture_stdout([] { api().cosim_display(); });
  const char *lines[] = {
      "---------------- Intger Registers ----------------\n",
      "  $0: 0x0000000000000000   ra: 0x0000000000000000   sp: "
      "0x0000000000000000   gp: 0x0000000000000000 \n",
      "---------------- Float Registers ----------------\n",
      " fcsr: 0x0000000000000000 fflags: 0x0000000000000000 frm: "
      "0x0000000000000000\n",
      "pc: 0x0000000010000000  privilege mode: M (mode: 3  v: 0  debug: 0)\n",
      "   mstatus: 0x0000000a00000000   sstatus: 0x0000000200000000  "
      "vsstatus: 0x0000000200000000\n",
      "---------------- PMP CSRs ----------------\npmp: 16 entries active, "
      "details:\n 0: cfg:0x00 addr:0x0000000000000000| 1: cfg:0x00 "
      "addr:0x0000000000000000\n",
      "---------------- PMA CSRs ----------------\npma: 16 entries active, "
      "details:\n",
      "---------------- Vector Registers ----------------\nv0 : "
      "0x0000000000000000_0000000000000000  v1 : "
      "0x0000000000000000_0000000000000000  \n",
      "  vtype: 0x8000000000000000 vstart: 0x0000000000000000  vxsat: "
      "0x0000000000000000\n",
      "---------------- Triggers ----------------\n tselect: "
      "0x0000000000000000\n"
      " 0: tdata1: 0xf000000000000000 tdata2: 0x0000000000000000\n"
      " 1: tdata1: 0xf000000000000000 tdata2: 0x0000000000000000\n"
      " 2: tdata1: 0xf000000000000000 tdata2: 0x0000000000000000\n"
      " 3: tdata1: 0xf000000000000000 tdata2: 0x0000000000000000\n"
      " 4: tdata1: 0x0000000000000000 tdata2: 0x0000000000000000\n",
  };
  // Each fragment must appear somewhere in the output, in any position; a missing fragment is
  // printed with the failure.
  for (const char *l : lines) EXPECT_NE(out.find(l), std::string::npos) << l;
  // Section order.
  EXPECT_LT(out.find("Intger"), out.find("Float Registers"));
  EXPECT_LT(out.find("Privileged CSRs"), out.find("PMP CSRs"));
  EXPECT_LT(out.find("Vector Registers"), out.find("Triggers"));
}

TEST_F(RefApi, RegisterBlockCopyIn) {
  CosimVecRegBlock b = regs_out();
  // x0 is written with 0x55 to show that the REF drops any value sent for it.
  b.gpr[0] = 0x55;
  b.gpr[10] = 0x1234;
  // Every 64 bits of this value, the all-ones upper half included, must come back unchanged.
  b.fpr[3] = 0xffffffff3f800000;
  b.vr[7][0] = 0x0706050403020100;
  b.vr[7][1] = 0x0f0e0d0c0b0a0908;
  // FS dirty, with SD set as given.
  b.mstatus = (1ull << 63) | (3ull << 13) | 0xa00000000;
  b.mepc = 0x80001000;
  // tselect 2 chooses trigger 2, so the tdata1 below must be stored in that entry and read back
  // through it.
  b.tselect = 2;
  b.tdata1 = 0x2000000000000044;
  b.pc = 0x80000000;
  regs_in(b);

  CosimVecRegBlock o = regs_out();
  EXPECT_EQ(o.gpr[0], 0u);  // x0 stays zero whatever comes in
  EXPECT_EQ(o.gpr[10], 0x1234u);
  EXPECT_EQ(o.fpr[3], 0xffffffff3f800000u);
  EXPECT_EQ(o.vr[7][0], 0x0706050403020100u);
  EXPECT_EQ(o.vr[7][1], 0x0f0e0d0c0b0a0908u);
  EXPECT_EQ(o.pc, 0x80000000u);
  EXPECT_EQ(o.tselect, 2u);
  EXPECT_EQ(o.tdata1, 0x2000000000000044u);
  // SD is composed from FS = Dirty on the way out.
  EXPECT_EQ(o.mstatus, (1ull << 63) | (3ull << 13) | 0xa00000000);

  std::vector<uint64_t> c = csrs_out();
  EXPECT_EQ(c[kMstatus], (3ull << 13) | 0xa00000000);  // stored without SD
  EXPECT_EQ(c[0x341], 0x80001000u);                     // mepc
}

// The trigger entries as the register display shows them.
std::string trigger_lines() {
  // Returns everything from the first trigger entry to the end of the display, or an empty string
  // if no entry is printed.
  std::string out = capture_stdout([] { api().cosim_display(); });
  size_t at = out.find(" 0: tdata1:");
  return at == std::string::npos ? "" : out.substr(at);
}

TEST_F(RefApi, TselectBeyondTriggersWritesNoDataWord) {
  std::string before = trigger_lines();
  ASSERT_FALSE(before.empty());
  // Each selector must be kept exactly as written, but the tdata1 sent with it must change none of
  // the displayed trigger entries.
  for (uint64_t sel : {4ull, 5ull, 1000ull}) {
    CosimVecRegBlock b = regs_out();
    b.tselect = sel;
    b.tdata1 = 0x1111222233334444;
    regs_in(b);
    EXPECT_EQ(regs_out().tselect, sel);
  }
  EXPECT_EQ(trigger_lines(), before);
}

TEST_F(RefApi, CsrImageRoundTrip) {
  std::vector<uint64_t> img(COSIM_CSR_IMAGE_WORDS);
  // Multiplying the index by an odd 64-bit constant, with wraparound, maps each index to a
  // different word, so a swapped or dropped word would show; index 0 gives 0.
  for (size_t i = 0; i < img.size(); i++) img[i] = i * 0x9e3779b97f4a7c15ull;
  api().cosim_csrcpy(img.data(), COSIM_TO_REF);
  // Every word must come back unchanged, so for this image csrcpy masks nothing in either
  // direction.
  EXPECT_EQ(csrs_out(), img);
}

TEST_F(RefApi, MemcpyAndMemcpyInit) {
  uint64_t old[3] = {0x1111111111111111, 0x2222222222222222, 0x3333333333333333};
  // Seeds three non-zero words so that a skipped word is visible afterwards.
  api().cosim_memcpy(kRamBase + 0x100, old, sizeof old, COSIM_TO_REF);
  // memcpy_init writes only the non-zero words.
  uint64_t in[3] = {0xaaaa, 0, 0xcccc};
  api().cosim_memcpy_init(kRamBase + 0x100, in, sizeof in, COSIM_TO_REF);
  uint64_t got[3] = {};
  api().cosim_memcpy(kRamBase + 0x100, got, sizeof got, COSIM_TO_DUT);
  EXPECT_EQ(got[0], 0xaaaau);
  // The zero input word was not written, so the old contents survive.
  EXPECT_EQ(got[1], 0x2222222222222222u);
  EXPECT_EQ(got[2], 0xccccu);
  // A tail shorter than a word is copied byte by byte, zeros included.
  uint8_t tail[11] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 9};
  // The 11 bytes are one full word (1 to 8) followed by a tail of {0, 0, 9}; the tail's zeros must
  // be written too.
  api().cosim_memcpy_init(kRamBase + 0x200, tail, sizeof tail, COSIM_TO_REF);
  uint8_t back[11] = {};
  api().cosim_memcpy(kRamBase + 0x200, back, sizeof back, COSIM_TO_DUT);
  EXPECT_EQ(memcmp(tail, back, sizeof tail), 0);
  // memcpy overwrites every byte.
  api().cosim_memcpy(kRamBase + 0x100, in, sizeof in, COSIM_TO_REF);
  api().cosim_memcpy(kRamBase + 0x100, got, sizeof got, COSIM_TO_DUT);
  // A plain copy writes the zero word that cosim_memcpy_init skipped.
  EXPECT_EQ(got[1], 0u);
}

TEST_F(RefApi, CopiesOutsideGuestRamAreRefused) {
  // ok says whether n bytes at addr lie inside [kRamBase, kRamBase + kRamSize) and so must be
  // accepted.
  struct Case {
    uint64_t addr, n;
    bool ok;
  } cases[] = {
      {kRamBase, kRamSize, true},
      {kRamBase + kRamSize - 8, 8, true},
      {kRamBase + kRamSize, 0, true},
      {kRamBase - 8, 16, false},
      {kRamBase + kRamSize - 8, 16, false},
      {kRamBase + kRamSize, 1, false},
      {kRamBase + 8, ~0ull - 4, false},  // length that wraps around
      {0x10000000, 4, false},            // the flash is not guest RAM
  };
  std::vector<uint8_t> ones(kRamSize, 0xff), back(kRamSize);
  for (const Case &c : cases) {
    // Both copy functions must accept and refuse exactly the same ranges.
    for (auto fn : {api().cosim_memcpy, api().cosim_memcpy_init}) {
      // Start from zero RAM; a refused copy changes nothing either way.
      std::vector<uint8_t> zero(kRamSize, 0);
      api().cosim_memcpy(kRamBase, zero.data(), kRamSize, COSIM_TO_REF);
      // A refused case passes only a 64-byte buffer while n may be far larger, so the range must
      // be rejected before any byte is read.
      std::vector<uint8_t> src(c.ok ? c.n : 64, 0x5a);
      std::string err = capture_stderr([&] {
        fn(c.addr, src.data(), c.n, COSIM_TO_REF);
      });
      api().cosim_memcpy(kRamBase, back.data(), kRamSize, COSIM_TO_DUT);
      size_t written = 0;
      // With RAM zeroed and every source byte 0x5a, the number of non-zero bytes equals the number
      // written; for example, 8 bytes at the last word gives 8.
      for (uint8_t v : back) written += v != 0;
      if (c.ok) {
        EXPECT_TRUE(err.empty()) << err;
        EXPECT_EQ(written, c.n);
      } else {
        EXPECT_NE(err.find("outside guest RAM"), std::string::npos)
            << std::hex << c.addr << " " << c.n;
        EXPECT_EQ(written, 0u);
        // Nor is anything copied out.
        std::vector<uint8_t> dst(64, 0x77);
        // A refused copy out must also leave the whole 0x77 fill untouched.
        capture_stderr([&] { fn(c.addr, dst.data(), c.n, COSIM_TO_DUT); });
        for (uint8_t v : dst) EXPECT_EQ(v, 0x77);
      }
    }
  }
}

TEST_F(RefApi, ExecZeroRunsNothingAndIllegalInstructionTraps) {
  put_word(kRamBase, 0x1234500b);  // custom-0: reserved, illegal here
  CosimVecRegBlock b = regs_out();
  b.pc = kRamBase;
  b.mtvec = kRamBase + 0x400;
  regs_in(b);

  // A count of 0 executes nothing, so the pc stays at the instruction.
  api().cosim_exec(0);
  EXPECT_EQ(regs_out().pc, kRamBase);

  api().cosim_exec(1);
  CosimVecRegBlock o = regs_out();
  EXPECT_EQ(o.pc, kRamBase + 0x400);
  // mcause 2 is an illegal instruction, mepc is the pc of the failing instruction and mtval holds
  // its bits; the trap is taken into M, so the mode stays 3.
  EXPECT_EQ(o.mcause, 2u);
  EXPECT_EQ(o.mepc, kRamBase);
  EXPECT_EQ(o.mtval, 0x1234500bu);
  EXPECT_EQ(o.mode, 3u);
}

TEST_F(RefApi, GuidedExecutionClearsItsFlag) {
  put_word(kRamBase, 0x1234500b);
  CosimVecRegBlock b = regs_out();
  b.pc = kRamBase;
  b.mtvec = kRamBase + 0x400;
  regs_in(b);
  // An all-zero guide; one guided step executes the illegal word and reaches mtvec, as
  // cosim_exec(1) does.
  ExecutionGuide g = {};
  api().cosim_guided_exec(&g);
  EXPECT_EQ(regs_out().pc, kRamBase + 0x400);
}

TEST_F(RefApi, RaiseIntrTakesTrapWithoutExecuting) {
  CosimVecRegBlock b = regs_out();
  b.pc = kRamBase + 0x40;
  b.mtvec = kRamBase + 0x800;
  regs_in(b);
  // No instruction is fetched at the pc: the trap is taken at once, so mepc is the pc at the time
  // of the call and mcause is the number passed in.
  api().cosim_raise_intr(19);
  CosimVecRegBlock o = regs_out();
  EXPECT_EQ(o.pc, kRamBase + 0x800);
  EXPECT_EQ(o.mcause, 19u);
  EXPECT_EQ(o.mepc, kRamBase + 0x40);
}

TEST_F(RefApi, StoreCommitWithEmptyQueue) {
  // The outputs are seeded with 1, 2 and 3 so the test can show that, with nothing queued, the
  // call writes none of them, returns 1 and prints the notice.
  uint64_t addr = 1, data = 2;
  uint8_t mask = 3;
  int32_t r = 0;
  std::string out = capture_stdout(
      [&] { r = api().cosim_store_commit(&addr, &data, &mask); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(out, "VOREL does not commit any store instruction.\n");
  EXPECT_EQ(addr, 1u);
  EXPECT_EQ(data, 2u);
  EXPECT_EQ(mask, 3);
}

TEST_F(RefApi, ReservationFollowsTheDesignsStoreConditional) {
  // lr.d a0, (a1): funct5 00010, rs2 0, rs1 a1, funct3 011, rd a0, AMO.
  const uint64_t addr = kRamBase + 0x100;
  put_word(kRamBase, 0x1005b52f);
  CosimVecRegBlock b = regs_out();
  b.pc = kRamBase;
  // a1 (x11) holds the address that lr.d reserves.
  b.gpr[11] = addr;
  regs_in(b);
  api().cosim_exec(1);
  // The reservation as the REF shows it (the copy overwrites both words).
  auto reservation = [] {
    // Both fields are seeded with 7, so a copy that skipped a field would leave a 7 behind.
    SyncState s = {7, 7};
    api().cosim_uarchstatus_cpy(&s, COSIM_TO_DUT);
    return s;
  };
  // ASSERT stops the case if the lr.d did not leave a reservation, because the checks below would
  // mean nothing.
  ASSERT_EQ(reservation().lrscValid, 1u);
  ASSERT_EQ(reservation().lrscAddr, addr);

  // The design's store-conditional succeeded (flag 0): the reservation stays.
  SyncState sc = {0, 0};
  api().cosim_uarchstatus_sync(&sc);
  EXPECT_EQ(reservation().lrscValid, 1u);
  EXPECT_EQ(reservation().lrscAddr, addr);
  // It failed (flag 1): the reservation is dropped.
  sc = {1, 0};
  api().cosim_uarchstatus_sync(&sc);
  EXPECT_EQ(reservation().lrscValid, 0u);
}

TEST_F(RefApi, RamSizeZeroKeepsTheSize) {
  // A size of 0 leaves the 1 MiB set in SetUp in force: the last word is still accepted silently,
  // and the byte just past the end is refused.
  api().cosim_set_ramsize(0);
  uint64_t w = 0x1122334455667788;
  std::string err = capture_stderr(
      [&] { api().cosim_memcpy(kRamBase + kRamSize - 8, &w, 8, COSIM_TO_REF); });
  EXPECT_TRUE(err.empty()) << err;
  err = capture_stderr([&] { api().cosim_memcpy(kRamBase + kRamSize, &w, 1, COSIM_TO_REF); });
  EXPECT_NE(err.find("outside guest RAM"), std::string::npos);
}

TEST_F(RefApi, SmallStateCalls) {

  // Argument 1 must set scountovf bit 3 and bit 63 (OF) of mhpmevent3 (CSR 0x323), and no other
  // event's OF; the comparison masks out scountovf's low three bits.
  api().cosim_raise_mhpmevent_overflow(1);
  std::vector<uint64_t> c = csrs_out();
  EXPECT_EQ(c[0xda0] & ~7ull, 1ull << 3);  // scountovf bit 3
  EXPECT_EQ(c[0x323] >> 63, 1u);           // mhpmevent3.OF
  for (unsigned i = 0x324; i <= 0x33f; i++) EXPECT_EQ(c[i] >> 63, 0u);

  api().cosim_sync_custom_mflushpwr(true);
  // After the sync with true, bit 1 of CSR 0xbc1 must be set.
  EXPECT_EQ(csrs_out()[0xbc1] & 2, 2u);
  EXPECT_FALSE(api().cosim_raise_critical_error());

  MemEventQueryResult q;
  // The 0xff fill shows whether the query writes the result; after the second query, no memory
  // access is reported and the address reads 0.
  memset(&q, 0xff, sizeof q);
  api().cosim_query_ref(&q, REF_QUERY_MEM_EVENT);
  api().cosim_query_ref(&q, REF_QUERY_MEM_EVENT);
  EXPECT_FALSE(q.mem_access);
  EXPECT_EQ(q.mem_access_vaddr, 0u);
}

TEST_F(RefApi, LogFileGetsTraceLine) {
  put_word(kRamBase, 0x1234500b);
  CosimVecRegBlock b = regs_out();
  b.pc = kRamBase;
  regs_in(b);
  api().cosim_exec(1);
  // The trace file is opened by relative path in the working directory; its first line must start
  // with the fetch/decode entry for the word at the RAM base in M mode.
  FILE *fp = fopen("vorel-hart-0.log", "r");
  ASSERT_NE(fp, nullptr);
  char line[512] = {};
  ASSERT_NE(fgets(line, sizeof line, fp), nullptr);
  fclose(fp);
  // rfind with start position 0 can only match at position 0, so this is a prefix test.
  EXPECT_EQ(std::string(line).rfind("[fetch_decode] (M) 0x0000000080000000:   ", 0), 0u)
      << line;
}

/* ---- cases that end the process ---------------------------------------- */

TEST(RefApiStops, ExecCountAboveOne) {
  // EXPECT_EXIT runs the block in a child process and passes only if the child exits with code 1
  // and its stderr matches "n <= 1"; any count above one must be fatal.
  EXPECT_EXIT(
      {
        api().cosim_set_ramsize(kRamSize);
        api().cosim_init();
        api().cosim_exec(2);
      },
      ::testing::ExitedWithCode(1), "n <= 1");
}

// Type 7 is not one of the query types, so the child must exit with code 1; the buffer gives the
// call somewhere to write.
TEST(RefApiStops, UnknownQueryTypeIsFatal) {
  EXPECT_EXIT(
      {
        api().cosim_set_ramsize(kRamSize);
        api().cosim_init();
        uint8_t buf[64];
        api().cosim_query_ref(buf, 7);
      },
      ::testing::ExitedWithCode(1), "Invalid ref query type");
}

// The case places hart 5's RAM at PMEMBASE + 5 * kRamSize. MAP_FIXED_NOREPLACE fails with EEXIST
// ("File exists") rather than replacing a mapping; exit 3 marks a failure of the case's own mmap,
// exits 4 and 5 mark that init returned, and only exit 1 with the message passes.
TEST(RefApiStops, TakenRamRangeIsNotReplaced) {
  EXPECT_EXIT(
      {
        // Something else already lives where the RAM of hart 5 must go.
        void *p = mmap((void *)(PMEMBASE + 5 * kRamSize), 0x1000, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == MAP_FAILED) _exit(3);
        *(volatile uint32_t *)p = 0x600d;
        api().cosim_set_ramsize(kRamSize);
        api().cosim_set_mhartid(5);
        api().cosim_init();
        // Not reached: had the mapping been replaced, the word would be 0.
        _exit(*(volatile uint32_t *)p == 0x600d ? 4 : 5);
      },
      ::testing::ExitedWithCode(1), "mmap: File exists");
}

TEST(RefApiStops, TakenFlashRangeIsNotReplaced) {
  // The child runs this binary anew: the flash range is free there however
  // many earlier cases of this process mapped it.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style makes the child run the test binary again and execute only this case,
  // rather than forking the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        void *p = mmap((void *)FLASH_HOST_ADDR, 0x1000, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == MAP_FAILED) _exit(3);
        api().cosim_set_ramsize(kRamSize);
        api().cosim_init();
        api().cosim_load_flash(nullptr, 0);
        _exit(4);
      },
      ::testing::ExitedWithCode(1), "mmap: File exists");
  // Restores the previous style so that later death tests run as before.
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
