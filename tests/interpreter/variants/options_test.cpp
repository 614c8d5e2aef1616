// Option differences of the three builds that a host sees through the REF
// API: the PMP check (off in the fast build, where the PMP registers stay
// writable but deny nothing), the register dump's note about it, and Zawrs
// (not in the bitmap-check build).
//
// Built once per library with VOREL_LIBRARY_PATH, VOREL_BLOCK_BYTES and
// VOREL_PMP_CHECKED (1 when the build checks PMP and PMA) and VOREL_ZAWRS
// (1 when the build has Zawrs).
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cosim/cosim_api.h"
#include "test_util.h"

namespace {

constexpr size_t kWords = VOREL_BLOCK_BYTES / 8;
constexpr bool kPmpChecked = VOREL_PMP_CHECKED;
// Register-block words (the first 100 are the same in every form).
enum : size_t {
  kA0 = 10, kA1 = 11, kMstatus = 65, kMtval = 69, kMtvec = 71, kMcause = 73,
  kPc = 82,
};
// CSR numbers (privileged architecture).
enum : unsigned { kPmpcfg0 = 0x3a0, kPmpaddr0 = 0x3b0 };

// Each instruction a case runs has an address of its own: the fast build's
// decoded-instruction cache outlives a reset and is not told of code written
// through cosim_memcpy, so one address holding two instructions in turn
// would run the first again.
constexpr uint64_t kCode = 0x80000000, kWrsCode = 0x80000040, kHandler = 0x80000100;
constexpr uint64_t kGuarded = 0x80100000;  // one 4 KiB page

struct Lib {
  void (*set_ramsize)(uint64_t);
  void (*init)();
  void (*regcpy)(void *, bool, bool);
  void (*csrcpy)(void *, bool);
  void (*memcpy_)(uint64_t, void *, uint64_t, bool);
  void (*exec)(uint64_t);
  void (*display)();

  template <class T>
  static void bind(void *h, T &fn, const char *name) {
    fn = reinterpret_cast<T>(dlsym(h, name));
    if (!fn) abort();
  }
  Lib() {
    void *h = dlopen(VOREL_LIBRARY_PATH, RTLD_NOW | COSIM_REF_DEEPBIND);
    if (!h) {
      fprintf(stderr, "dlopen: %s\n", dlerror());
      abort();
    }
    bind(h, set_ramsize, "cosim_set_ramsize");
    bind(h, init, "cosim_init");
    bind(h, regcpy, "cosim_regcpy");
    bind(h, csrcpy, "cosim_csrcpy");
    bind(h, memcpy_, "cosim_memcpy");
    bind(h, exec, "cosim_exec");
    bind(h, display, "cosim_display");
    set_ramsize(0x400000);
  }
};

Lib &lib() {
  static Lib l;
  return l;
}

// Every case starts from a reset hart: the locked PMP entry and the trap
// state one case leaves would otherwise reach the next.
struct Options : ::testing::Test {
  void SetUp() override { lib().init(); }
};

std::vector<uint64_t> regs() {
  std::vector<uint64_t> r(kWords);
  lib().regcpy(r.data(), COSIM_TO_DUT, false);
  return r;
}

// A locked NAPOT entry without R, W or X over the guarded page binds machine
// mode too; `ld a0, 0(a1)` then reads that page.
TEST_F(Options, LockedPmpEntryFaultsOnlyWhereChecked) {
  uint32_t ld = 0x0005b503;  // ld a0, 0(a1)
  uint64_t data = 0x1122334455667788;
  lib().memcpy_(kCode, &ld, 4, COSIM_TO_REF);
  lib().memcpy_(kGuarded, &data, 8, COSIM_TO_REF);

  std::vector<uint64_t> r = regs();
  r[kPc] = kCode;
  r[kA0] = 0;
  r[kA1] = kGuarded;
  r[kMtvec] = kHandler;
  lib().regcpy(r.data(), COSIM_TO_REF, false);

  std::vector<uint64_t> csr(4096);
  lib().csrcpy(csr.data(), COSIM_TO_DUT);
  csr[kPmpcfg0] = 0x80 | 0x18;  // L, A = NAPOT, no permissions
  csr[kPmpaddr0] = (kGuarded >> 2) | ((0x1000 >> 3) - 1);
  lib().csrcpy(csr.data(), COSIM_TO_REF);

  lib().exec(1);
  r = regs();
  if (kPmpChecked) {
    EXPECT_EQ(r[kPc], kHandler);
    EXPECT_EQ(r[kMcause], 5u);  // load access fault
    EXPECT_EQ(r[kMtval], kGuarded);
    EXPECT_EQ(r[kA0], 0u);
  } else {
    EXPECT_EQ(r[kPc], kCode + 4);
    EXPECT_EQ(r[kA0], data);
    EXPECT_EQ(r[kMcause], 0u);
  }
  // The registers keep what was written in every build.
  lib().csrcpy(csr.data(), COSIM_TO_DUT);
  EXPECT_EQ(csr[kPmpcfg0] & 0xff, 0x98u);
}

// With Zawrs, WRS.NTO and WRS.STO in machine mode complete like a no-op;
// without it both encodings are illegal instructions, with the instruction
// bits as trap value.
TEST_F(Options, ZawrsOnlyWhereBuiltIn) {
  // Each run starts from the reset mstatus, so that the first trap's
  // double-trap guard does not turn the second into a critical error.
  const uint64_t reset_mstatus = regs()[kMstatus];
  uint64_t at = kWrsCode;
  for (uint32_t insn : {0x00d00073u /* wrs.nto */, 0x01d00073u /* wrs.sto */}) {
    at += 4;
    lib().memcpy_(at, &insn, 4, COSIM_TO_REF);
    std::vector<uint64_t> r = regs();
    r[kPc] = at;
    r[kMstatus] = reset_mstatus;
    r[kMtvec] = kHandler;
    r[kMcause] = 0;
    lib().regcpy(r.data(), COSIM_TO_REF, false);
    lib().exec(1);
    r = regs();
    if (VOREL_ZAWRS) {
      EXPECT_EQ(r[kPc], at + 4) << std::hex << insn;
      EXPECT_EQ(r[kMcause], 0u);
    } else {
      EXPECT_EQ(r[kPc], kHandler);
      EXPECT_EQ(r[kMcause], 2u);
      EXPECT_EQ(r[kMtval], insn);
    }
  }
}

TEST_F(Options, DumpNotesDisabledChecks) {
  std::string out = capture_stdout([] { lib().display(); });
  bool pmp_note = out.find("pmp csr rw: enable, pmp check: disable\n") != std::string::npos;
  bool pma_note = out.find("pma csr rw: enable, pma check: disable\n") != std::string::npos;
  EXPECT_EQ(pmp_note, !kPmpChecked);
  EXPECT_EQ(pma_note, !kPmpChecked);
}

}  // namespace
