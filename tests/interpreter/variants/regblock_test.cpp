// The register block of one interpreter build, through its exported
// cosim_regcpy: its size (832 bytes without vector state, 1400 with it) and
// where fcsr, tselect, tdata1 and tinfo sit in it.
//
// Built once per library with VOREL_LIBRARY_PATH and VOREL_BLOCK_BYTES.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "cosim/cosim_api.h"

namespace {

constexpr size_t kBlock = VOREL_BLOCK_BYTES;
// Word index of fcsr: after 100 words of integer, FP and scalar CSR state,
// the vector form holds 32 x 16 bytes of vector registers and 7 vector CSRs.
constexpr size_t kFcsrWord = kBlock == 1400 ? 100 + 64 + 7 : 100;
constexpr size_t kPcWord = 82, kMscratchWord = 78;

struct Lib {
  void (*set_ramsize)(uint64_t);
  void (*init)();
  void (*regcpy)(void *, bool, bool);

  Lib() {
    void *h = dlopen(VOREL_LIBRARY_PATH, RTLD_NOW | COSIM_REF_DEEPBIND);
    if (!h) {
      fprintf(stderr, "dlopen: %s\n", dlerror());
      abort();
    }
    set_ramsize = reinterpret_cast<void (*)(uint64_t)>(dlsym(h, "cosim_set_ramsize"));
    init = reinterpret_cast<void (*)()>(dlsym(h, "cosim_init"));
    regcpy = reinterpret_cast<void (*)(void *, bool, bool)>(dlsym(h, "cosim_regcpy"));
    set_ramsize(0x100000);
    init();
  }
};

Lib &lib() {
  static Lib l;
  return l;
}

// A buffer of exactly kBlock bytes that ends where an inaccessible page
// begins: any access past the block faults.
struct GuardedBlock {
  uint8_t *base;
  size_t span;
  uint8_t *block;
  GuardedBlock() {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    span = 2 * page;
    base = (uint8_t *)mmap(nullptr, span + page, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mprotect(base + span, page, PROT_NONE);
    block = base + span - kBlock;
  }
  ~GuardedBlock() { munmap(base, span + sysconf(_SC_PAGESIZE)); }
  uint64_t word(size_t i) const {
    uint64_t w;
    memcpy(&w, block + 8 * i, 8);
    return w;
  }
  void set(size_t i, uint64_t w) { memcpy(block + 8 * i, &w, 8); }
};

TEST(RegBlock, ToDutWritesExactlyTheBlock) {
  // A byte counts as written when it lost its fill under both fills.
  std::vector<uint8_t> a(2048, 0xa5), b(2048, 0x5a);
  lib().regcpy(a.data(), COSIM_TO_DUT, false);
  lib().regcpy(b.data(), COSIM_TO_DUT, false);
  size_t written = 0, beyond = 0;
  for (size_t i = 0; i < a.size(); i++) {
    bool w = a[i] != 0xa5 || b[i] != 0x5a;
    if (i < kBlock) written += w;
    else beyond += w;
  }
  EXPECT_EQ(written, kBlock);
  EXPECT_EQ(beyond, 0u);
  uint64_t pc;
  memcpy(&pc, a.data() + 8 * kPcWord, 8);
  EXPECT_EQ(pc, 0x10000000u);  // reset vector
}

TEST(RegBlock, ToRefReadsOnlyTheBlockAndRoundTrips) {
  GuardedBlock g;
  lib().regcpy(g.block, COSIM_TO_DUT, false);
  g.set(0, 0x77);  // x0 stays zero
  g.set(5, 0x123456789abcdef0);
  g.set(kMscratchWord, 0xfeedface);
  g.set(kFcsrWord, 0x61);  // frm 3 (round down), fflags NX
  lib().regcpy(g.block, COSIM_TO_REF, false);

  memset(g.block, 0, kBlock);
  lib().regcpy(g.block, COSIM_TO_DUT, false);
  EXPECT_EQ(g.word(0), 0u);
  EXPECT_EQ(g.word(5), 0x123456789abcdef0u);
  EXPECT_EQ(g.word(kMscratchWord), 0xfeedfaceu);
  EXPECT_EQ(g.word(kFcsrWord), 0x61u);
  EXPECT_EQ(g.word(kPcWord), 0x10000000u);
}

}  // namespace
