// build/riscv64-kestin-so through its REF API, opened with dlopen as the
// host opens a REF library (one library per process): the exported set,
// the 408-byte register block both ways, memory and flash loading,
// execution of a program built at test time, the store trace with
// cosim_store_commit, interrupts, skipped instructions and the trace lines.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cosim/cosim_api.h"

namespace {

// This library's register block: x0-x31, the privilege mode, 17 CSRs, pc.
enum word_t : unsigned {
  W_MODE = 32, W_MSTATUS, W_SSTATUS, W_MEPC, W_SEPC, W_MTVAL, W_STVAL, W_MTVEC, W_STVEC, W_MCAUSE,
  W_SCAUSE, W_SATP, W_MIP, W_MIE, W_MSCRATCH, W_SSCRATCH, W_MIDELEG, W_MEDELEG, W_PC, W_COUNT
};
static_assert(W_COUNT * 8 == 408);
using block_t = std::vector<uint64_t>;

constexpr uint64_t RAM = 0x80000000;
constexpr uint64_t DATA = RAM + 0x1000;  // ref_data
constexpr uint64_t FLASH = 0x40000000;
constexpr uint64_t INTERRUPT = uint64_t(1) << 63;
// Entry points of ref_program.S.
constexpr uint64_t P_STORES = RAM, P_COUNTER = RAM + 0x100, P_RESERVATION = RAM + 0x200, P_SELFMOD = RAM + 0x300,
                   P_HANDLER = RAM + 0x400, P_ARITH = RAM + 0x500;
// mstatus bits.
constexpr uint64_t MIE = 1 << 3, MPIE = 1 << 7, SIE = 1 << 1, MPP = 3 << 11;
constexpr uint64_t MTIE = 1 << 7, MTIP = 1 << 7;

// Every export of this library: exactly the REF API.
const std::set<std::string> kExports = {
    "cosim_set_ramsize", "cosim_set_mhartid", "cosim_init", "cosim_close", "cosim_regcpy",
    "cosim_csrcpy", "cosim_pmpcpy", "cosim_pmp_cfg_cpy", "debug_mem_sync", "cosim_memcpy",
    "cosim_uarchstatus_sync", "update_dynamic_config", "cosim_exec", "cosim_guided_exec",
    "cosim_skip_one", "cosim_raise_intr", "cosim_raise_critical_error", "cosim_dirty_fsvs",
    "cosim_non_reg_interrupt_pending", "cosim_display", "isa_reg_display", "cosim_store_commit",
    "cosim_load_flash_v2", "cosim_load_flash", "cosim_disambiguation_state"};

// The library, opened once for the process, and its REF API bound through
// the slot table.
struct ref_api_t {
  void* handle = nullptr;
#define REF_API_MEMBER(slot, name, member, need, result, host_params, ref_params) name##_fn name = nullptr;
  COSIM_API_FUNCTIONS(REF_API_MEMBER)
#undef REF_API_MEMBER
  std::vector<std::string> bound;  // slot order

  ref_api_t() {
    handle = dlopen(KESTIN_LIBRARY, RTLD_LAZY | COSIM_REF_DEEPBIND);
    if (!handle) return;
#define REF_API_BIND(slot, name, member, need, result, host_params, ref_params)   \
  name = reinterpret_cast<name##_fn>(dlsym(handle, #name));                          \
  if (name) bound.push_back(#name);
    COSIM_API_FUNCTIONS(REF_API_BIND)
#undef REF_API_BIND
  }
  template <class F>
  F extra(const char* name) { return reinterpret_cast<F>(dlsym(handle, name)); }
};

ref_api_t& api() {
  static ref_api_t a;
  return a;
}

std::vector<char> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RefApi : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(api().handle, nullptr) << dlerror();
    api().cosim_set_ramsize(0x100000);
    api().cosim_init();
    program = read_file(REF_PROGRAM);
    ASSERT_GT(program.size(), 0x1000u);
    api().cosim_memcpy(RAM, program.data(), program.size(), COSIM_TO_REF);
  }
  void TearDown() override {
    if (api().cosim_close) api().cosim_close();
  }
  block_t get() {
    block_t b(W_COUNT, 0xdeadbeefdeadbeef);
    api().cosim_regcpy(b.data(), COSIM_TO_DUT, false);
    return b;
  }
  void set(const block_t& b, bool on_demand = false) {
    block_t copy = b;
    api().cosim_regcpy(copy.data(), COSIM_TO_REF, on_demand);
  }
  // Starts the program at pc with register values in machine mode.
  void start(uint64_t pc, std::initializer_list<std::pair<unsigned, uint64_t>> regs = {}) {
    block_t b = get();
    b[W_PC] = pc;
    for (auto [i, v] : regs) b[i] = v;
    set(b);
  }
  int32_t commit(uint64_t a, uint64_t d, uint8_t m) { return api().cosim_store_commit(&a, &d, &m); }
  std::vector<char> program;
};

TEST(RefApiExports, SlotBindingAndDynamicSymbols) {
  ASSERT_NE(api().handle, nullptr) << dlerror();
  // Every slot the library answers binds, in slot order; no other does.
  std::vector<std::string> want;
#define REF_API_WANT(slot, name, member, need, result, host_params, ref_params) \
  if (kExports.count(#name)) want.push_back(#name);
  COSIM_API_FUNCTIONS(REF_API_WANT)
#undef REF_API_WANT
  EXPECT_EQ(api().bound, want);
  for (const char* extra : {"cosim_pmpcpy", "cosim_pmp_cfg_cpy", "debug_mem_sync", "cosim_dirty_fsvs", "isa_reg_display"})
    EXPECT_NE(dlsym(api().handle, extra), nullptr) << extra;

  // nm -D --defined-only: exactly the list, nothing of the simulator.
  FILE* p = popen(NM_PROGRAM " -D --defined-only " KESTIN_LIBRARY, "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> defined;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    s.erase(s.find_last_not_of("\n") + 1);
    defined.insert(s.substr(s.rfind(' ') + 1));
  }
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(defined, kExports);
}

TEST_F(RefApi, RegisterBlockAfterInit) {
  block_t b = get();
  for (unsigned i = 0; i < 32; i++) EXPECT_EQ(b[i], 0u) << "x" << i;
  EXPECT_EQ(b[W_MODE], 3u) << "machine mode";
  // rv64 with S and U: UXL = SXL = 2 (64 bits), everything else clear.
  EXPECT_EQ(b[W_MSTATUS], 0x0000000a00000000u);
  EXPECT_EQ(b[W_SSTATUS], 0x0000000200000000u) << "UXL only";
  EXPECT_EQ(b[W_MCAUSE], 0u);
  EXPECT_EQ(b[W_MIP], 0u);
}

TEST_F(RefApi, RegisterBlockBothWays) {
  block_t b = get();
  for (unsigned i = 0; i < 32; i++) b[i] = 0x1000 + i;
  b[W_PC] = 0x80000100;
  b[W_MEPC] = 0x80000003;     // bit 0 always reads 0
  b[W_MTVEC] = 0x80000400;
  b[W_MSCRATCH] = 0x1111;
  b[W_SSCRATCH] = 0x2222;
  b[W_MCAUSE] = 0x800000000000000b;
  b[W_STVAL] = 0x55;
  b[W_MEDELEG] = 1 << 8;      // ecall from U
  b[W_MIE] = MTIE;
  b[W_MODE] = 1;
  set(b);
  block_t r = get();
  EXPECT_EQ(r[0], 0u) << "x0 stays 0";
  for (unsigned i = 1; i < 32; i++) EXPECT_EQ(r[i], 0x1000 + i) << "x" << i;
  EXPECT_EQ(r[W_PC], 0x80000100u);
  EXPECT_EQ(r[W_MEPC], 0x80000002u);
  EXPECT_EQ(r[W_MTVEC], 0x80000400u);
  EXPECT_EQ(r[W_MSCRATCH], 0x1111u);
  EXPECT_EQ(r[W_SSCRATCH], 0x2222u);
  EXPECT_EQ(r[W_MCAUSE], 0x800000000000000bu);
  EXPECT_EQ(r[W_STVAL], 0x55u);
  EXPECT_EQ(r[W_MEDELEG], 1u << 8);
  EXPECT_EQ(r[W_MIE], MTIE);
  EXPECT_EQ(r[W_MODE], 1u);

  // sstatus is a view of mstatus: written after it, its SIE lands there.
  b = r;
  b[W_SSTATUS] |= SIE;
  set(b);
  EXPECT_TRUE(get()[W_MSTATUS] & SIE);

  // Back and forth on demand writes nothing.
  block_t before = get();
  set(before, true);
  EXPECT_EQ(get(), before);
}

// A block whose mode or pc the hart cannot hold is refused whole with one
// line, and the hart runs on from the state it had.
TEST_F(RefApi, RegisterBlockTheHartCannotHoldIsRefused) {
  struct bad_t {
    uint64_t mode, pc;
    const char* line;
  };
  const bad_t cases[] = {
      {2, P_ARITH, "cosim_regcpy: privilege mode 2 does not exist on the REF's hart"},
      {7, P_ARITH, "cosim_regcpy: privilege mode 7 does not exist"},
      {uint64_t(1) << 40, P_ARITH, "cosim_regcpy: privilege mode 1099511627776 does not exist"},
      {3, 0x80000003, "cosim_regcpy: pc 0x80000003 is odd"},
      {2, 0x80000003, "cosim_regcpy: privilege mode 2"},
  };
  for (const bad_t& c : cases) {
    start(P_ARITH, {{10, 0x55}});
    const block_t before = get();
    block_t b = before;
    b[W_MODE] = c.mode;
    b[W_PC] = c.pc;
    b[10] = 0x66;
    for (bool on_demand : {false, true}) {
      testing::internal::CaptureStderr();
      set(b, on_demand);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_EQ(get(), before) << "nothing of the block is written";
    }
    api().cosim_exec(1);  // addi: the next step runs from the kept state
    EXPECT_EQ(get()[W_PC], P_ARITH + 4);
  }
  // What the hart has is taken: user and supervisor mode, a pc two bytes
  // past a word (the hart has compressed instructions).
  for (uint64_t mode : {0, 1, 3}) {
    block_t b = get();
    b[W_MODE] = mode;
    b[W_PC] = RAM + 2;
    testing::internal::CaptureStderr();
    set(b);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(get()[W_MODE], mode);
    EXPECT_EQ(get()[W_PC], RAM + 2);
  }
}

TEST_F(RefApi, ExecutesAProgram) {
  start(P_ARITH);
  api().cosim_exec(7);
  block_t r = get();
  EXPECT_EQ(r[10], 12u);
  EXPECT_EQ(r[11], 192u);
  EXPECT_EQ(r[12], 2304u);
  EXPECT_EQ(r[13], 192u);
  EXPECT_EQ(r[14], uint64_t(-10));
  EXPECT_EQ(r[W_PC], P_ARITH + 0x1a) << "six 4-byte and one 2-byte instruction";
  api().cosim_guided_exec(nullptr);
  EXPECT_EQ(get()[W_PC], P_ARITH + 0x1a) << "the spin";
}

TEST_F(RefApi, StoreTraceAndStoreCommit) {
  start(P_STORES, {{10, 0x1122334455667788}, {11, DATA}, {W_MTVEC, P_HANDLER}});
  api().cosim_exec(5);
  block_t r = get();
  EXPECT_EQ(r[W_MCAUSE], 6u) << "the misaligned word store traps";
  EXPECT_EQ(r[W_MTVAL], DATA + 46);

  // Worked by hand: each store in its doubleword's byte lanes.
  EXPECT_EQ(commit(DATA, 0x1122334455667788, 0xff), 0);
  // A mismatch returns the REF's record and keeps it.
  uint64_t a = DATA + 12, d = 0x55667789;
  uint8_t m = 0x0f;
  EXPECT_EQ(api().cosim_store_commit(&a, &d, &m), -1);
  EXPECT_EQ(a, DATA + 8);
  EXPECT_EQ(d, 0x5566778800000000u);
  EXPECT_EQ(m, 0xf0);
  EXPECT_EQ(commit(DATA + 12, 0x55667788, 0x0f), 0) << "unaligned DUT form";
  EXPECT_EQ(commit(DATA + 16, 0x77880000, 0x0c), 0) << "aligned DUT form";
  EXPECT_EQ(commit(DATA + 35, 0x88, 0x01), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(commit(DATA, 0, 0xff), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Store commit error: the store trace is empty.\n");
}

TEST_F(RefApi, StoreTraceIsBounded) {
  // 70,000 stores no one commits: the oldest are dropped.
  start(P_COUNTER, {{10, 70000}, {11, DATA}});
  api().cosim_exec(3 * 70000);
  EXPECT_EQ(get()[5], 70000u);
  uint64_t a = DATA, d = 0;
  uint8_t m = 0x0f;
  EXPECT_EQ(api().cosim_store_commit(&a, &d, &m), -1);
  EXPECT_EQ(d, 70000u - 65536u) << "the oldest record kept";
}

TEST_F(RefApi, MemcpyAcrossPagesAndOutsideRam) {
  // The program came in as one 8 KiB+ copy across a page; its data page is
  // intact and the code runs (ExecutesAProgram).  Outside RAM nothing is
  // copied.
  std::vector<uint8_t> ones(0x20, 0xff);
  testing::internal::CaptureStderr();
  api().cosim_memcpy(RAM + 0x100000 - 0x10, ones.data(), ones.size(), COSIM_TO_REF);  // runs past the 1 MiB
  api().cosim_memcpy(0x10000000, ones.data(), ones.size(), COSIM_TO_REF);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cosim_memcpy: [0x800ffff0, 0x80100010) is not all RAM of the REF; nothing copied"), std::string::npos) << err;
  EXPECT_NE(err.find("cosim_memcpy: [0x10000000, 0x10000020)"), std::string::npos) << err;
  // Read the last RAM doubleword back through a load: still zero.
  // ld a0, 0(a1) = 0x0005b503
  uint32_t ld = 0x0005b503;
  api().cosim_memcpy(DATA + 0x800, &ld, 4, COSIM_TO_REF);
  start(DATA + 0x800, {{11, RAM + 0x100000 - 8}, {10, 7}});
  api().cosim_exec(1);
  EXPECT_EQ(get()[10], 0u);

  // A copy that crosses a page inside RAM lands whole.
  std::vector<uint8_t> pattern(0x1800);
  for (size_t i = 0; i < pattern.size(); i++) pattern[i] = uint8_t(i * 7 + 1);
  api().cosim_memcpy(RAM + 0x10800, pattern.data(), pattern.size(), COSIM_TO_REF);
  for (uint64_t off : {0x7f8, 0x800, 0x17f8}) {
    start(DATA + 0x800, {{11, RAM + 0x10800 + off}});
    api().cosim_exec(1);
    uint64_t want = 0;
    memcpy(&want, pattern.data() + off, 8);
    EXPECT_EQ(get()[10], want) << "offset " << off;
  }
}

TEST_F(RefApi, MemcpyRangeIsCheckedWithoutTouchingTheRam) {
  // ld a0, 0(a1) (0x0005b503) reads a doubleword back through the hart.
  uint32_t ld = 0x0005b503;
  api().cosim_memcpy(DATA + 0x800, &ld, 4, COSIM_TO_REF);
  auto read_back = [&](uint64_t addr) {
    start(DATA + 0x800, {{11, addr}});
    api().cosim_exec(1);
    return get()[10];
  };
  constexpr uint64_t END = RAM + 0x100000;  // the 1 MiB of RAM ends here
  uint64_t ones[2] = {~uint64_t(0), ~uint64_t(0)};
  // A refused copy reads none of its buffer.
  uint8_t twos[17] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

  testing::internal::CaptureStderr();
  api().cosim_memcpy(END - 16, ones, 16, COSIM_TO_REF);  // up to the last byte
  api().cosim_memcpy(END - 16, twos, 17, COSIM_TO_REF);  // one byte past it
  const size_t heap_before = mallinfo2().uordblks;
  api().cosim_memcpy(RAM, twos, 0x100001, COSIM_TO_REF);  // all of it and one byte
  const size_t heap_after = mallinfo2().uordblks;
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(read_back(END - 8), ~uint64_t(0)) << "the copy that ends with the RAM lands";
  EXPECT_EQ(err,
            "cosim_memcpy: [0x800ffff0, 0x80100001) is not all RAM of the REF; nothing copied\n"
            "cosim_memcpy: [0x80000000, 0x80100001) is not all RAM of the REF; nothing copied\n");
  // Making the 1 MiB of RAM page by page to find its end would take 1 MiB.
  EXPECT_LT(heap_after, heap_before + 64 * 1024)
      << "before " << heap_before << ", after " << heap_after;
}

TEST_F(RefApi, FlashPresetAndLoading) {
  start(FLASH);
  api().cosim_exec(3);
  block_t r = get();
  EXPECT_EQ(r[W_PC], RAM);
  EXPECT_EQ(r[5], RAM);

  // A 16-byte image: four nops, then nothing behind them.
  const uint32_t nops[4] = {0x13, 0x13, 0x13, 0x13};
  api().cosim_load_flash_v2(nops, sizeof nops);
  start(FLASH, {{W_MTVEC, P_HANDLER}});
  api().cosim_exec(4);
  EXPECT_EQ(get()[W_PC], FLASH + 16);
  api().cosim_exec(1);
  r = get();
  EXPECT_EQ(r[W_MCAUSE], 1u) << "fetch access fault past the image";
  EXPECT_EQ(r[W_MEPC], FLASH + 16);
  EXPECT_EQ(r[W_PC], P_HANDLER);

  // From a file, padded to the size asked for: a nop, then zero bytes
  // (an illegal instruction).
  const std::string path = testing::TempDir() + "/flash-" + std::to_string(getpid()) + ".bin";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(nops), 4);
  }
  api().cosim_load_flash(path.c_str(), 8);
  start(FLASH, {{W_MTVEC, P_HANDLER}});
  api().cosim_exec(2);
  r = get();
  EXPECT_EQ(r[W_MCAUSE], 2u);
  EXPECT_EQ(r[W_MEPC], FLASH + 4);

  // An image larger than the flash window, up to the RAM at 0x80000000, is
  // refused with a line before anything is allocated or read; the image
  // stays.
  const uint64_t tib = uint64_t(1) << 40;
  testing::internal::CaptureStderr();
  api().cosim_load_flash(path.c_str(), tib);
  api().cosim_load_flash_v2(nops, tib);
  api().cosim_load_flash_v2(nops, RAM - FLASH + 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cosim_load_flash: a flash image of 0x10000000000 bytes does not fit the "
                     "flash, 0x40000000 bytes at 0x40000000"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("cosim_load_flash_v2: a flash image of 0x10000000000 bytes"), std::string::npos) << err;
  EXPECT_NE(err.find("cosim_load_flash_v2: a flash image of 0x40000001 bytes"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  start(FLASH, {{W_MTVEC, P_HANDLER}});
  api().cosim_exec(2);
  r = get();
  EXPECT_EQ(r[W_MCAUSE], 2u) << "the 8-byte image is still there";
  EXPECT_EQ(r[W_MEPC], FLASH + 4);
}

TEST_F(RefApi, HartStoreReplacesTheFlashImage) {
  // sd a0, 0x100(a1) = 0x10a5b023 at 256 bytes into the flash window: the
  // image becomes those 8 bytes, two nops.
  uint32_t sd = 0x10a5b023;
  api().cosim_memcpy(DATA + 0x800, &sd, 4, COSIM_TO_REF);
  start(DATA + 0x800, {{10, 0x0000001300000013}, {11, FLASH}, {W_MTVEC, P_HANDLER}});
  api().cosim_exec(1);
  EXPECT_EQ(get()[W_PC], DATA + 0x804);
  start(FLASH);
  api().cosim_exec(3);
  block_t r = get();
  EXPECT_EQ(r[W_MCAUSE], 1u) << "two nops, then the end of the 8-byte image";
  EXPECT_EQ(r[W_MEPC], FLASH + 8);
}

TEST_F(RefApi, RaiseInterrupt) {
  // Machine timer, enabled: taken in the step, no handler instruction runs.
  start(P_ARITH, {{W_MTVEC, P_HANDLER}, {W_MIE, MTIE}, {W_MSTATUS, 0x0000000a00000000 | MIE}});
  api().cosim_raise_intr(INTERRUPT | 7);
  block_t r = get();
  EXPECT_EQ(r[W_MCAUSE], INTERRUPT | 7);
  EXPECT_EQ(r[W_PC], P_HANDLER);
  EXPECT_EQ(r[W_MEPC], P_ARITH);
  EXPECT_EQ(r[W_MIP] & MTIP, 0u) << "MTIP is clear again";
  EXPECT_EQ(r[12], 0u);

  // Interrupts disabled: one instruction runs instead.
  start(P_ARITH, {{W_MCAUSE, 0}, {W_MSTATUS, 0x0000000a00000000}});
  api().cosim_raise_intr(INTERRUPT | 7);
  r = get();
  EXPECT_EQ(r[W_PC], P_ARITH + 4);
  EXPECT_EQ(r[W_MCAUSE], 0u);
  EXPECT_EQ(r[W_MIP] & MTIP, 0u);

  // Cause 23 is not taken for cause 7 (no folding onto 0-15).
  start(P_ARITH, {{W_MSTATUS, 0x0000000a00000000 | MIE}});
  api().cosim_raise_intr(INTERRUPT | 23);
  r = get();
  EXPECT_EQ(r[W_PC], P_ARITH + 4);
  EXPECT_EQ(r[W_MCAUSE], 0u);

  // 12: a halt request that changes nothing.
  block_t before = get();
  api().cosim_raise_intr(12);
  EXPECT_EQ(get(), before);

  // The platform's MTIP level.
  NonRegInterruptPending pending = {};
  pending.platform_irp_mtip = true;
  api().cosim_non_reg_interrupt_pending(&pending);
  EXPECT_EQ(get()[W_MIP] & MTIP, MTIP);
  pending.platform_irp_mtip = false;
  api().cosim_non_reg_interrupt_pending(&pending);
  EXPECT_EQ(get()[W_MIP] & MTIP, 0u);
}

TEST_F(RefApi, DirtyStateAndCriticalError) {
  // No F and no V on this hart: FS and VS are Off, and stay so.
  const uint64_t mstatus = get()[W_MSTATUS];
  auto dirty_fsvs = api().extra<void (*)(uint64_t)>("cosim_dirty_fsvs");
  ASSERT_NE(dirty_fsvs, nullptr);
  dirty_fsvs(0x6000);
  dirty_fsvs(0x600);
  EXPECT_EQ(get()[W_MSTATUS], mstatus);
  EXPECT_FALSE(api().cosim_raise_critical_error());
}

TEST_F(RefApi, SkipOne) {
  start(P_ARITH);
  api().cosim_skip_one(true, true, 10, 7);
  block_t r = get();
  EXPECT_EQ(r[W_PC], P_ARITH + 2);
  EXPECT_EQ(r[10], 7u);
  api().cosim_skip_one(false, true, 0, 7);
  r = get();
  EXPECT_EQ(r[W_PC], P_ARITH + 6);
  EXPECT_EQ(r[0], 0u);
  // A register number past x31 writes nothing and says so.
  testing::internal::CaptureStderr();
  api().cosim_skip_one(false, true, 40, 7);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cosim_skip_one: there is no register x40"), std::string::npos);
  EXPECT_EQ(get()[W_PC], P_ARITH + 10);
  // minstret moved by one per skip: csrr a0, minstret (0xb0202573) reads 3.
  uint32_t csrr = 0xb0202573;
  api().cosim_memcpy(DATA + 0x800, &csrr, 4, COSIM_TO_REF);
  start(DATA + 0x800);
  api().cosim_exec(1);
  EXPECT_EQ(get()[10], 3u);
}

TEST_F(RefApi, ForcedScFailureAndDisambiguation) {
  start(P_RESERVATION, {{11, DATA}});
  api().cosim_exec(3);
  EXPECT_EQ(get()[10], 0u) << "the SC succeeds";

  start(P_RESERVATION, {{11, DATA}});
  SyncState sync = {1, DATA};
  api().cosim_uarchstatus_sync(&sync);
  api().cosim_exec(3);
  EXPECT_EQ(get()[10], 1u) << "the DUT's SC failed, so the REF's fails";

  EXPECT_EQ(api().cosim_disambiguation_state(), 0);
  // A store into code that is then fetched without fence.i.
  start(P_SELFMOD, {{11, DATA + 0x100}});
  api().cosim_exec(4);
  EXPECT_EQ(get()[W_PC], DATA + 0x104);
  EXPECT_EQ(api().cosim_disambiguation_state(), 1);
  EXPECT_EQ(api().cosim_disambiguation_state(), 0) << "cleared by the query";
}

TEST_F(RefApi, TraceLinesAndDisplay) {
  start(P_ARITH);
  DynamicConfig on = {false, true, false}, off = {false, false, false};
  api().update_dynamic_config(&on);
  testing::internal::CaptureStderr();
  api().cosim_exec(1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[Kestin] pc = 0x80000500 inst 0x"), std::string::npos) << err;
  api().update_dynamic_config(&off);
  testing::internal::CaptureStderr();
  api().cosim_exec(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  start(P_ARITH, {{W_MSCRATCH, 0x1234}, {W_SSCRATCH, 0x5678}});
  testing::internal::CaptureStdout();
  api().cosim_display();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("zero: 0x0000000000000000   ra: "), std::string::npos) << out;
  EXPECT_NE(out.find("mscratch: 0x0000000000001234 sscratch: 0x0000000000005678\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pc: 0x0000000080000500 mstatus: "), std::string::npos) << out;
  EXPECT_NE(out.find("\n" + std::string(22, ' ') + " sstatus: "), std::string::npos) << "22 blanks lead";
  EXPECT_NE(out.find(" ft0: 0x7ff8000000000000 "), std::string::npos) << "not a boxed double";
  EXPECT_NE(out.find("privilege mode:3\n"), std::string::npos);
}

TEST_F(RefApi, InitAgainAndCallsOutsideTheMachine) {
  start(P_ARITH);
  api().cosim_exec(2);
  api().cosim_set_mhartid(5);
  api().cosim_init();  // releases the first machine, builds a fresh one
  api().cosim_set_mhartid(0);
  block_t r = get();
  EXPECT_EQ(r[10], 0u);
  EXPECT_NE(r[W_PC], P_ARITH + 8);
  // mhartid: csrr a0, mhartid (0xf1402573).
  uint32_t csrr = 0xf1402573;
  api().cosim_memcpy(RAM, &csrr, 4, COSIM_TO_REF);
  start(RAM);
  api().cosim_exec(1);
  EXPECT_EQ(get()[10], 5u);

  // The host's RAM size: only the part below 2^32 is reachable.
  api().cosim_set_ramsize(0x7ff80000000);
  api().cosim_init();
  api().cosim_set_ramsize(0x100000);
  const uint64_t word = 0x0123456789abcdef;
  testing::internal::CaptureStderr();
  api().cosim_memcpy(0xfffff000, const_cast<uint64_t*>(&word), 8, COSIM_TO_REF);
  api().cosim_memcpy(0x100000000, const_cast<uint64_t*>(&word), 8, COSIM_TO_REF);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("[0xfffff000,"), std::string::npos) << err;
  EXPECT_NE(err.find("[0x100000000, 0x100000008) is not all RAM"), std::string::npos) << err;
  uint32_t ld = 0x0005b503;  // ld a0, 0(a1)
  api().cosim_memcpy(RAM, &ld, 4, COSIM_TO_REF);
  start(RAM, {{11, 0xfffff000}});
  api().cosim_exec(1);
  EXPECT_EQ(get()[10], word);

  api().cosim_close();
  testing::internal::CaptureStderr();
  api().cosim_exec(1);
  uint64_t a = 0, d = 0;
  uint8_t m = 0;
  EXPECT_EQ(api().cosim_store_commit(&a, &d, &m), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cosim_exec: the REF is not initialised"), std::string::npos);
  api().cosim_close();  // twice is harmless
}

TEST(RefApiInit, SecondInitReleasesTheFirstMachine) {
  ASSERT_NE(api().handle, nullptr);
  api().cosim_set_ramsize(0x100000);
  api().cosim_init();
  api().cosim_init();
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 40; i++) api().cosim_init();
  const size_t after = mallinfo2().uordblks;
  api().cosim_close();
  // A machine holds well over 100 KiB (decode cache, TLB, instruction
  // cache); forty kept would be several MiB.
  EXPECT_LT(after, before + 512 * 1024) << "before " << before << ", after " << after;
}

TEST(RefApiDeathTest, RamSizeNotAWholeNumberOfPages) {
  ASSERT_NE(api().handle, nullptr);
  EXPECT_DEATH(
      {
        api().cosim_set_ramsize(0x100001);
        api().cosim_init();
      },
      "cosim_init: the RAM size 0x100001 is not a multiple of 4096 bytes");
}

TEST(RefApiDeathTest, RefusedCopyPastTheDefaultRamCostsNoMemory) {
  ASSERT_NE(api().handle, nullptr);
  // The default 2 GiB of RAM and a copy one page longer: making its pages
  // would take 2 GiB, and the child has 256 MiB of address space to spare.
  auto refused_copy = [] {
    api().cosim_set_ramsize(0);
    api().cosim_init();
    unsigned long vm_pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%lu", &vm_pages) != 1) exit(3);
    fclose(statm);
    const rlim_t limit = vm_pages * sysconf(_SC_PAGESIZE) + (rlim_t(256) << 20);
    const rlimit lim = {limit, limit};
    if (setrlimit(RLIMIT_AS, &lim) != 0) exit(4);
    uint8_t byte = 0;  // a refused copy reads none
    api().cosim_memcpy(RAM, &byte, 0x80001000, COSIM_TO_REF);
    exit(0);
  };
  EXPECT_EXIT(
      refused_copy(), ::testing::ExitedWithCode(0),
      "cosim_memcpy: \\[0x80000000, 0x100001000\\) is not all RAM of the REF; nothing copied");
}

TEST(RefApiDeathTest, CopyTowardTheDutIsRefused) {
  ASSERT_NE(api().handle, nullptr);
  EXPECT_DEATH(
      {
        api().cosim_set_ramsize(0x100000);
        api().cosim_init();
        uint64_t v;
        api().cosim_memcpy(RAM, &v, 8, COSIM_TO_DUT);
      },
      "");
}

}  // namespace
