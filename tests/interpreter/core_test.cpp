// Internal operations of the interpreter core, with its objects linked in:
// the store-commit records, the physical access path and its faults, the
// flash and CLINT devices, golden memory and the saved contexts. Cases where
// the process must stop run in a forked child (EXPECT_EXIT).
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "cpu/loop_clock.h"
#include "cpu/decode_seam.h"
#include "device/map.h"
#include "isa-def.h"
#include "isa.h"
#include "memory/paddr.h"
#include "memory/store_queue.h"
#include "test_util.h"
#include "utils.h"
#include "guest_context.h"

namespace {

constexpr uint64_t kRamBase = 0x80000000;
constexpr uint64_t kRamSize = 0x100000;

class Core : public ::testing::Test {
 protected:
  PrivateWorkDir work_dir_;
  void SetUp() override {
    cosim_set_ramsize(kRamSize);
    cosim_init();
    dynamic_config = DynamicConfig{false, false, false};
  }
  void TearDown() override { context_idx = -1; }
};

std::vector<store_commit_t> drain_queue() {
  std::vector<store_commit_t> v;
  int flag = 1;
  for (;;) {
    store_commit_t r = store_commit_queue_pop(&flag);
    if (!flag) break;
    v.push_back(r);
  }
  return v;
}

// Independent model of the records of one store: every byte lands in the
// lane (address mod 8) of its doubleword; one record per doubleword touched,
// in address order.
std::vector<store_commit_t> model_records(uint64_t addr, int len,
                                          uint64_t value) {
  std::vector<store_commit_t> v;
  for (int i = 0; i < len; i++) {
    uint64_t a = addr + i;
    uint64_t dw = a & ~7ull;
    if (v.empty() || v.back().addr != dw) v.push_back({dw, 0, 0, 0});
    uint64_t byte = (value >> (8 * i)) & 0xff;
    v.back().data |= byte << (8 * (a & 7));
    v.back().mask |= 1u << (a & 7);
  }
  return v;
}

TEST_F(Core, StoreRecordsFollowByteLanes) {
  const uint64_t value = 0x8877665544332211;
  for (int len : {1, 2, 4, 8}) {
    for (uint64_t off = 0; off < 32; off++) {
      paddr_write(kRamBase + off, len, value, MODE_M, kRamBase + off);
      std::vector<store_commit_t> got = drain_queue();
      std::vector<store_commit_t> want = model_records(kRamBase + off, len, value);
      ASSERT_EQ(got.size(), want.size()) << "len " << len << " off " << off;
      for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].addr, want[i].addr) << "len " << len << " off " << off;
        EXPECT_EQ(got[i].data, want[i].data) << "len " << len << " off " << off;
        EXPECT_EQ(got[i].mask, want[i].mask) << "len " << len << " off " << off;
      }
      // The bytes themselves are in RAM.
      uint64_t back = 0;
      memcpy(&back, guest_to_host(kRamBase + off), len);
      EXPECT_EQ(back, len == 8 ? value : value & ((1ull << (8 * len)) - 1));
    }
  }
}

TEST_F(Core, StoreRecordExamples) {
  struct Case {
    uint64_t off;
    int len;
    uint64_t value;
    std::vector<store_commit_t> want;
  } cases[] = {
      {3, 2, 0xbeef, {{kRamBase, 0xbeefull << 24, 0x18, 0}}},
      {9, 2, 0xbeef, {{kRamBase + 8, 0xbeefull << 8, 0x06, 0}}},
      // Crossing a 16-byte block.
      {0xe, 4, 0xddccbbaa,
       {{kRamBase + 8, 0xbbaaull << 48, 0xc0, 0},
        {kRamBase + 0x10, 0xddcc, 0x03, 0}}},
      // Crossing a doubleword inside a 16-byte block: no byte is lost.
      {5, 4, 0xddccbbaa,
       {{kRamBase, 0xccbbaaull << 40, 0xe0, 0},
        {kRamBase + 8, 0xdd, 0x01, 0}}},
      {7, 8, 0x0807060504030201,
       {{kRamBase, 0x01ull << 56, 0x80, 0},
        {kRamBase + 8, 0x08070605040302, 0x7f, 0}}},
  };
  for (const Case &c : cases) {
    paddr_write(kRamBase + c.off, c.len, c.value, MODE_M, kRamBase + c.off);
    std::vector<store_commit_t> got = drain_queue();
    ASSERT_EQ(got.size(), c.want.size()) << "off " << c.off;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].addr, c.want[i].addr) << "off " << c.off;
      EXPECT_EQ(got[i].data, c.want[i].data) << "off " << c.off;
      EXPECT_EQ(got[i].mask, c.want[i].mask) << "off " << c.off;
    }
  }
}

TEST_F(Core, PageCrossingPartsGiveOneRecordEach) {
  // An 8-byte store at page offset 0xffd arrives as 3 bytes then 5 bytes.
  uint64_t a = kRamBase + 0xffd;
  paddr_write(a, 3, 0x332211, MODE_M | CROSS_PAGE_ST_FLAG, a);
  paddr_write(kRamBase + 0x1000, 5, 0x8877665544, MODE_M | CROSS_PAGE_ST_FLAG,
              a + 3);
  std::vector<store_commit_t> got = drain_queue();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].addr, kRamBase + 0xff8);
  EXPECT_EQ(got[0].data, 0x332211ull << 40);
  EXPECT_EQ(got[0].mask, 0xe0);
  EXPECT_EQ(got[1].addr, kRamBase + 0x1000);
  EXPECT_EQ(got[1].data, 0x8877665544u);
  EXPECT_EQ(got[1].mask, 0x1f);
}

TEST_F(Core, AtomicAndDeviceStoresLeaveNoRecord) {
  cpu.amo = true;
  paddr_write(kRamBase, 8, 1, MODE_M, kRamBase);
  cpu.amo = false;
  paddr_write(CONFIG_CLINT_MMIO + 0x4000, 8, 5, MODE_M, CONFIG_CLINT_MMIO + 0x4000);
  EXPECT_TRUE(store_queue_empty());
}

TEST_F(Core, StoreCommitMatchesOldestRecord) {
  paddr_write(kRamBase + 0x10, 4, 0xaabbccdd, MODE_M, kRamBase + 0x10);
  paddr_write(kRamBase + 0x24, 2, 0x1234, MODE_M, kRamBase + 0x24);

  uint64_t addr = kRamBase + 0x10, data = 0xaabbccdd;
  uint8_t mask = 0x0f;
  EXPECT_EQ(cosim_store_commit(&addr, &data, &mask), 0);

  // A mismatch hands back the REF's record, which is consumed as well.
  addr = kRamBase + 0x20;
  data = 0x1234;  // wrong lane
  mask = 0x03;
  EXPECT_EQ(cosim_store_commit(&addr, &data, &mask), 1);
  EXPECT_EQ(addr, kRamBase + 0x20);
  EXPECT_EQ(data, 0x1234ull << 32);
  EXPECT_EQ(mask, 0x30);
  EXPECT_TRUE(store_queue_empty());
}

TEST_F(Core, QueueIsBoundedAndDropsOldest) {
  std::string err = capture_stderr([] {
    for (uint64_t i = 0; i < STORE_QUEUE_CAP + 3; i++)
      paddr_write(kRamBase + 8 * (i % 1024), 8, i, MODE_M, 0);
  });
  EXPECT_EQ(store_queue_size(), (size_t)STORE_QUEUE_CAP);
  EXPECT_EQ(store_queue_front().data, 3u);  // records 0, 1, 2 dropped
  EXPECT_EQ(store_queue_back().data, STORE_QUEUE_CAP + 2);
  // One warning, not one per dropped record.
  size_t first = err.find("store-commit queue");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(err.find("store-commit queue", first + 1), std::string::npos);
}

// Records come out oldest first whatever mix of pushes and pops came
// before.
TEST_F(Core, QueueStaysFirstInFirstOut) {
  uint64_t next_in = 0, next_out = 0;
  auto push = [&](int n) {
    for (int i = 0; i < n; i++, next_in++)
      paddr_write(kRamBase + 8 * (next_in % 512), 8, next_in, MODE_M, 0);
  };
  auto pop = [&](int n) {
    for (int i = 0; i < n; i++, next_out++) {
      int flag = 0;
      store_commit_t r = store_commit_queue_pop(&flag);
      ASSERT_EQ(flag, 1);
      ASSERT_EQ(r.data, next_out);
    }
  };
  for (int round : {700, 900, 3000, 5, 20000}) {
    push(round);
    pop(round / 2 + 3);
    ASSERT_EQ(store_queue_size(), (size_t)(next_in - next_out));
    ASSERT_EQ(store_queue_front().data, next_out);
    ASSERT_EQ(store_queue_back().data, next_in - 1);
  }
  pop((int)(next_in - next_out));
  EXPECT_TRUE(store_queue_empty());
}

TEST_F(Core, ReadAndWriteFaults) {
  cpu.trapInfo.tval = 0;
  // Device space without a device.
  EXPECT_EQ(raised_by([] { paddr_read(0x40000000, 4, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, 0x1234); }), 5);
  EXPECT_EQ(cpu.trapInfo.tval, 0x1234u);
  EXPECT_EQ(raised_by([] { paddr_read(0x40000000, 4, MEM_TYPE_IFETCH, MEM_TYPE_IFETCH, MODE_M, 0x40000000); }), 1);
  // Above RAM: reads fault; writes fault with a message.
  uint64_t above = kRamBase + kRamSize;
  EXPECT_EQ(raised_by([] { paddr_read(kRamBase + kRamSize, 8, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, 0); }), 5);
  std::string out = capture_stdout([&] {
    EXPECT_EQ(raised_by([&] { paddr_write(above, 8, 1, MODE_M, 0x99); }), 7);
  });
  EXPECT_NE(out.find("ERROR: invalid mem write to paddr 0x0000000080100000"), std::string::npos);
  EXPECT_EQ(cpu.trapInfo.tval, 0x99u);
  // An atomic's read of a missing address reports a store/AMO fault.
  cpu.amo = true;
  EXPECT_EQ(raised_by([] { paddr_read(0x40000000, 8, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, 0); }), 7);
  EXPECT_FALSE(cpu.amo);
  // A RAM access running past the end of RAM faults instead of reading on.
  EXPECT_EQ(raised_by([] { paddr_read(kRamBase + kRamSize - 4, 8, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, 0); }), 5);
  // Misaligned device access.
  EXPECT_EQ(raised_by([] { paddr_read(CONFIG_CLINT_MMIO + 2, 4, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, 0); }), 4);
  EXPECT_EQ(raised_by([] { paddr_write(CONFIG_CLINT_MMIO + 2, 4, 0, MODE_M, 0); }), 6);

  dynamic_config.ignore_illegal_mem_access = true;
  EXPECT_EQ(raised_by([&] { EXPECT_EQ(paddr_read(above, 8, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, 0), 0u); }), 0);
  out = capture_stdout([&] { EXPECT_EQ(raised_by([&] { paddr_write(above, 8, 1, MODE_M, 0); }), 0); });
  EXPECT_EQ(out, "");
  EXPECT_TRUE(store_queue_empty());
}

TEST_F(Core, DebugTracesOfPhysicalAccesses) {
  DynamicConfig on = {false, true, false};
  update_dynamic_config(&on);
  std::string err = capture_stderr([] {
    paddr_write(kRamBase + 0x18, 4, 0xabcd, MODE_M, kRamBase + 0x18);
    paddr_read(kRamBase + 0x18, 2, MEM_TYPE_READ, MEM_TYPE_READ,
               MODE_M | CROSS_PAGE_LD_FLAG, kRamBase + 0x18);
  });
  EXPECT_EQ(err,
            "[VOREL] paddr write addr:0x0000000080000018, "
            "data:000000000000abcd, len:4, mode:3\n"
            "[VOREL] paddr read addr:0x0000000080000018, "
            "data: 000000000000abcd, len:2, type:1, mode:3\n");
  // cosim_init turns the traces off again.
  cosim_init();
  err = capture_stderr([] {
    paddr_read(kRamBase, 8, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, kRamBase);
  });
  EXPECT_EQ(err, "");
}

TEST_F(Core, NestedContextsReachTheInnermostOwner) {
  context_idx = 0;
  int inner = -1;
  int outer = run_in_context([&] {
    inner = run_in_context([] { longjmp_exception(13); });
    EXPECT_EQ(context_idx, 1);
    longjmp_exception(inner + 2);  // the owner converts and raises again
  });
  EXPECT_EQ(inner, 13);
  EXPECT_EQ(outer, 15);
  EXPECT_EQ(context_idx, 0);
}

TEST(CoreStops, ContextStackOverflowIsFatal) {
  EXPECT_EXIT(
      {
        context_idx = 0;
        std::function<void(int)> nest = [&](int d) {
          run_in_context([&] { nest(d + 1); });
        };
        nest(0);
      },
      ::testing::ExitedWithCode(1), "Unexcepted exeception context idx = 4");
}

TEST_F(Core, FlashPresetAndImages) {
  auto word = [](uint64_t off) {
    return paddr_read(CONFIG_FLASH_START_ADDR + off, 4, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, 0);
  };
  // Before any image the flash reads zeros.  The backing lives as long as
  // the process, so an earlier run of this case left its image there: clear
  // it to the state a process starts with.
  memset(get_flash_base(), 0, get_flash_size());
  EXPECT_EQ(word(0), 0u);

  cosim_load_flash(nullptr, 0);
  EXPECT_EQ(word(0), 0x0010029bu);  // addiw t0, zero, 1
  EXPECT_EQ(word(4), 0x01f29293u);  // slli t0, t0, 31
  EXPECT_EQ(word(8), 0x00028067u);  // jr t0
  EXPECT_EQ(word(12), 0u);

  // An image of exactly the flash size loads whole.
  std::vector<uint8_t> img(0x100000);
  for (size_t i = 0; i < img.size(); i++) img[i] = (uint8_t)(i * 7 + 1);
  char path[] = "flash-full.bin";
  FILE *fp = fopen(path, "wb");
  ASSERT_NE(fp, nullptr);
  fwrite(img.data(), 1, img.size(), fp);
  fclose(fp);
  cosim_load_flash(path, img.size());
  uint32_t last;
  memcpy(&last, &img[img.size() - 4], 4);
  EXPECT_EQ(word(img.size() - 4), last);
  uint32_t first;
  memcpy(&first, &img[0], 4);
  EXPECT_EQ(word(0), first);

  // A path that cannot be opened keeps the preset program and says so.
  std::string err = capture_stderr([] { cosim_load_flash("no/such/flash.bin", 0); });
  EXPECT_NE(err.find("no/such/flash.bin"), std::string::npos);
  EXPECT_EQ(word(0), 0x0010029bu);
  EXPECT_EQ(word(0x100), 0u);  // nothing of the earlier image is left
}

TEST(CoreStops, OversizedFlashImage) {
  std::vector<uint8_t> img(0x100001, 0x13);
  const char *path = "flash-oversized.bin";
  FILE *fp = fopen(path, "wb");
  ASSERT_NE(fp, nullptr);
  fwrite(img.data(), 1, img.size(), fp);
  fclose(fp);
  EXPECT_EXIT(
      {
        cosim_set_ramsize(kRamSize);
        cosim_init();
        cosim_load_flash(path, img.size());
      },
      ::testing::ExitedWithCode(1), "img size 1048577 is larger than flash size 1048576");
}

TEST(CoreStops, WriteToFlashIsFatal) {
  EXPECT_EXIT(
      {
        cosim_set_ramsize(kRamSize);
        cosim_init();
        cosim_load_flash(nullptr, 0);
        paddr_write(CONFIG_FLASH_START_ADDR, 4, 0, MODE_M, 0);
      },
      ::testing::ExitedWithCode(1), "write to flash is illegal");
}

TEST_F(Core, ClintRegistersAndRepeatedResets) {
  const paddr_t mtime_addr = CONFIG_CLINT_MMIO + CLINT_MTIME;
  const paddr_t mtimecmp_addr = CONFIG_CLINT_MMIO + CLINT_MTIMECMP;
  auto rd = [](paddr_t a) { return paddr_read(a, 8, MEM_TYPE_READ, MEM_TYPE_READ, MODE_M, a); };
  EXPECT_EQ(rd(mtime_addr), 0u);
  paddr_write(mtime_addr, 8, 0x123456789, MODE_M, mtime_addr);
  paddr_write(mtimecmp_addr, 8, 0x42, MODE_M, mtimecmp_addr);
  EXPECT_EQ(rd(mtime_addr), 0x123456789u);
  EXPECT_EQ(get_mtime(), 0x123456789u);
  EXPECT_EQ(rd(mtimecmp_addr), 0x42u);
  // Time does not advance by itself.
  EXPECT_EQ(rd(mtime_addr), 0x123456789u);

  // Many resets: the registers start again at zero and the process goes on.
  for (int i = 0; i < 40; i++) cosim_init();
  EXPECT_EQ(rd(mtime_addr), 0u);
  EXPECT_EQ(rd(mtimecmp_addr), 0u);
}

TEST_F(Core, RegisterLookupByName) {
  cpu.gpr[10]._64 = 0xa0;
  cpu.fpr[31]._64 = 0xf31;
  cpu.pc = 0x80000040;
  cpu.vr[1]._64[0] = 0x10;
  cpu.vr[1]._64[1] = 0x11;
  cpu.vr[10]._64[0] = 0x100;
  struct Case {
    const char *name;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"a0", true, 0xa0},   {"ft11", true, 0xf31}, {"pc", true, 0x80000040},
      {"v1_1", true, 0x11}, {"v1_0", true, 0x10},  {"v10_0", true, 0x100},
      {"v1_2", false, 0},   {"v1_", false, 0},     {"x99", false, 0},
      {"", false, 0},
  };
  for (const Case &c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(isa_reg_str2val(c.name, &ok), c.value) << c.name;
    EXPECT_EQ(ok, c.ok) << c.name;
  }
}

TEST_F(Core, PrivilegeModeText) {
  struct Case {
    uint64_t v, mode;
    const char *text;
  } cases[] = {{0, 0, "U"},  {0, 1, "S"},  {0, 3, "M"},        {0, 2, "Reserved"},
               {1, 0, "VU"}, {1, 1, "VS"}, {1, 3, "Reserved"}};
  for (const Case &c : cases) {
    cpu.v = c.v;
    cpu.mode = c.mode;
    EXPECT_STREQ(isa_get_privilege_mode_str(), c.text) << c.v << " " << c.mode;
  }
}

TEST_F(Core, HostCallExitEndsTheRun) {
  rtlreg_t a0 = 0x100000007;  // only the low 32 bits are the code
  prev_s->pc = 0x80000123;
  rtl_hostcall(prev_s, HOSTCALL_EXIT, nullptr, &a0, nullptr, 0);
  EXPECT_EQ(vorel_state.state, VOREL_END);
  EXPECT_EQ(vorel_state.halt_pc, 0x80000123u);
  EXPECT_EQ(vorel_state.halt_ret, 7u);
  set_vorel_state(VOREL_RUNNING, 0, 0);
  EXPECT_EQ(raised_by([] { rtl_hostcall(prev_s, HOSTCALL_INV, nullptr, nullptr, nullptr, 0); }), 2);
}

TEST_F(Core, InterruptStatePushedByTheHost) {
  NonRegInterruptPending p = {};
  p.lcofi_req = true;
  p.from_aia_meip = true;
  cosim_non_reg_interrupt_pending(&p);
  EXPECT_EQ((csr_array[0x344] >> 13) & 1, 1u);  // mip.LCOFIP
  EXPECT_TRUE(cpu.external_interrupt_select);
  p = {};
  p.platform_irp_mtip = true;  // no external source: selection kept
  cosim_non_reg_interrupt_pending(&p);
  EXPECT_EQ((csr_array[0x344] >> 13) & 1, 0u);
  EXPECT_TRUE(cpu.external_interrupt_select);
  p.platform_irp_meip = true;
  cosim_non_reg_interrupt_pending(&p);
  EXPECT_FALSE(cpu.external_interrupt_select);

  FromAIA aia = {1, 2, 3, 0x3e};
  cosim_sync_aia(&aia);
  EXPECT_EQ(csr_array[0xe12], 0x3eu);  // hgeip
  EXPECT_EQ(cpu.fromaia.vstopei, 3u);
}

// Last line of the per-hart log file.
std::string last_log_line() {
  FILE *fp = fopen("vorel-hart-0.log", "r");
  if (!fp) return "";
  char buf[1024];
  std::string last;
  while (fgets(buf, sizeof buf, fp)) last = buf;
  fclose(fp);
  return last;
}

TEST_F(Core, TraceLinePadsByInstructionLength) {
  uint32_t w32 = 0x1234500b;                // reserved 32-bit encoding
  memcpy(guest_to_host(kRamBase), &w32, 4);
  memset(guest_to_host(kRamBase + 4), 0, 2);  // 16-bit all-zero: illegal
  csr_array[0x305] = kRamBase + 0x100;       // mtvec
  struct Case {
    uint64_t pc;
    int pad;
  } cases[] = {{kRamBase, 4}, {kRamBase + 4, 10}};
  for (const Case &c : cases) {
    cpu.pc = c.pc;
    uint64_t count = g_nr_guest_instr;
    cosim_exec(1);
    EXPECT_EQ(g_nr_guest_instr, count);  // a trapping instruction is not counted
    EXPECT_EQ(vorel_state.state, VOREL_QUIT);
    char head[64];
    snprintf(head, sizeof head, "[fetch_decode] (M) 0x%016lx:   ",
             (unsigned long)c.pc);
    std::string want = std::string(head) + log_bytebuf +
                       std::string(c.pad, ' ') + log_asmbuf + "\n";
    EXPECT_EQ(last_log_line(), want);
    EXPECT_EQ(cpu.pc, kRamBase + 0x100);  // trapped, nothing more executed
  }
}

TEST_F(Core, PortReadOfUnregisteredPort) {
  EXPECT_EQ(pio_read(0x3f8, 1), 0xffffffffu);
}

TEST(CoreStops, SeventeenthDeviceRangeIsFatal) {
  EXPECT_EXIT(
      {
        cosim_set_ramsize(kRamSize);
        cosim_init();  // registers the CLINT and the flash
        static uint8_t backing[16];
        for (int i = 0; i < 15; i++)
          add_mmio_map("dummy", 0x20000000 + 0x100 * i, backing, 16, nullptr);
      },
      ::testing::ExitedWithCode(1), "nr_map < 16");
}

TEST_F(Core, EndedRunExecutesNothing) {
  cpu.pc = kRamBase;
  set_vorel_state(VOREL_END, kRamBase, 0);
  uint64_t count = g_nr_guest_instr;
  std::string out = capture_stdout([] { cosim_exec(1); });
  EXPECT_EQ(out,
            "Program execution has ended. To restart the program, exit VOREL "
            "and run again.\n");
  EXPECT_EQ(cpu.pc, kRamBase);
  EXPECT_EQ(g_nr_guest_instr, count);
  set_vorel_state(VOREL_RUNNING, 0, 0);
}

TEST_F(Core, GoldenMemoryReadsThroughGivenBase) {
  std::vector<uint64_t> golden(16);
  golden[2] = 0xfeedfacecafebeef;
  cosim_put_gmaddr(golden.data());
  EXPECT_EQ(golden_pmem_read(kRamBase + 16, 8), 0xfeedfacecafebeefu);
  EXPECT_EQ(golden_pmem_read(kRamBase + 16, 2), 0xbeefu);
  cosim_put_gmaddr(nullptr);
}

TEST(CoreStops, GoldenMemoryReadWithoutBase) {
  EXPECT_EXIT(
      {
        cosim_set_ramsize(kRamSize);
        cosim_init();
        golden_pmem_read(kRamBase, 8);
      },
      ::testing::ExitedWithCode(1), "cosim_put_gmaddr was not called\n");
}

}  // namespace

// The loop clock's ticks stand for the wall-clock time that passed: over a
// pause measured with gettimeofday, the converted ticks agree with it (the
// tolerance is the microsecond rounding of the rate measurement).
TEST(LoopClock, TicksConvertToWallClockMicroseconds) {
  EXPECT_EQ(loop_clock::to_us(0), 0u);
  for (int pause_us : {20000, 60000}) {
    struct timeval a, b;
    gettimeofday(&a, nullptr);
    uint64_t t0 = loop_clock::now();
    usleep(pause_us);
    uint64_t t1 = loop_clock::now();
    gettimeofday(&b, nullptr);
    int64_t wall = (b.tv_sec - a.tv_sec) * 1000000 + (b.tv_usec - a.tv_usec);
    int64_t got = (int64_t)loop_clock::to_us(t1 - t0);
    EXPECT_LE(got, wall + 5);
    EXPECT_GE(got, pause_us - 5);
  }
}

namespace {

// The buffered log modes with a ring of four rows: what the file holds
// after each line and after closing.
TEST(LogModes, RingOfFourRows) {
  PrivateWorkDir dir;
  struct Case {
    const char *name;
    bool fast, small;
    int lines;
    int file_after_lines;  // lines in the file before log_close
    int first_kept;        // first line in the file after log_close
  } cases[] = {
      {"fast, six lines", true, false, 6, 4, 1},   // a full buffer goes out
      {"fast, three lines", true, false, 3, 0, 1},
      {"small, six lines", false, true, 6, 0, 3},  // only the last four stay
      {"small, two lines", false, true, 2, 0, 1},
      {"small, eight lines", false, true, 8, 0, 5},
  };
  auto lines = [](int from, int to) {
    std::string s;
    for (int i = from; i <= to; i++) s += "line " + std::to_string(i) + "\n";
    return s;
  };
  const uint64_t saved_rows = log_ring_rows;
  log_ring_rows = 4;
  for (const Case &c : cases) {
    init_log("ring.log", c.fast, c.small);
    for (int i = 1; i <= c.lines; i++) log_write("line %d\n", i);
    EXPECT_EQ(read_file("ring.log"), lines(1, c.file_after_lines)) << c.name;
    log_close();
    EXPECT_EQ(read_file("ring.log"), lines(c.first_kept, c.lines)) << c.name;
  }
  log_ring_rows = saved_rows;
}

// A buffered line keeps its first 511 characters; the next line follows it
// directly. Unbuffered, the line is written whole.
TEST(LogModes, BufferedLineIsCutAfter511Characters) {
  PrivateWorkDir dir;
  const std::string longline = std::string(300, 'a') + std::string(300, 'b') + "\n";
  const uint64_t saved_rows = log_ring_rows;
  log_ring_rows = 4;
  for (bool fast : {true, false}) {
    init_log("cut.log", fast, !fast);
    log_write("%s", longline.c_str());
    log_write("next\n");
    log_close();
    EXPECT_EQ(read_file("cut.log"), longline.substr(0, 511) + "next\n") << fast;
  }
  init_log("whole.log", false, false);
  log_write("%s", longline.c_str());
  log_close();
  EXPECT_EQ(read_file("whole.log"), longline);
  log_ring_rows = saved_rows;
}

}  // namespace
