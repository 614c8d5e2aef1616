// DUT-mode comparator: register-block comparison and the store check
// against a stand-in second model.
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cosim_compare.h"
#include "csr.h"
#include "isa-def.h"
#include "memory/paddr.h"
#include "memory/store_queue.h"
#include "test_util.h"
#include "utils.h"

namespace {

// One store as the second model reports it at commit: target address, data word and byte-enable
// mask, compared field by field against the DUT's store.
struct Store {
  uint64_t addr, data;
  uint8_t mask;
};
// The second model's committed stores, oldest first.
std::deque<Store> ref_stores;

// Installed as ref_cosim_store_commit in SetUp. It pops the oldest entry of ref_stores and returns
// 0 when all three fields equal the DUT's. Otherwise it returns 1 after writing the model's values
// back through the pointers, so the caller can print both sides. An empty queue returns 1 and
// leaves the pointers untouched.
int32_t fake_store_commit(uint64_t *addr, uint64_t *data, uint8_t *mask) {
  if (ref_stores.empty()) return 1;
  Store s = ref_stores.front();
  ref_stores.pop_front();
  // The entry has already been popped, so a mismatch consumes it too;
  // StoresAreConsumedUpToTheFirstMismatch depends on ref_stores being empty afterwards.
  if (s.addr == *addr && s.data == *data && s.mask == *mask) return 0;
  *addr = s.addr;
  *data = s.data;
  *mask = s.mask;
  return 1;
}

class Comparator : public ::testing::Test {
 protected:
  // The second model's register block. SetUp copies cpu into it, so each test starts from full
  // agreement and edits only the fields it wants to differ.
  CPU_state ref{};

  void SetUp() override {
    log_close();  // log lines on standard output, where check() reads them
    // Both store queues are emptied so that stores left by an earlier test are never paired with
    // this test's stores.
    store_queue_reset();
    ref_stores.clear();
    // TearDown sets the hook back to null, so the fake never outlives the fixture.
    ref_cosim_store_commit = fake_store_commit;
    // Each register gets its own value 0x1000 + i, so a wrong register shows a recognisable
    // number; for example x5 reads 0x1005 in the expected report.
    for (int i = 0; i < 32; i++) cpu.gpr[i]._64 = 0x1000 + i;
    cpu.pc = 0x80000000;
    csr_prepare();
    // Only the first REG_BLOCK_BYTES are copied. csr_prepare runs first, so whatever it sets in
    // cpu reaches ref as well.
    memcpy(&ref, &cpu, REG_BLOCK_BYTES);
  }
  void TearDown() override { ref_cosim_store_commit = nullptr; }

  // Runs the comparison for a fixed instruction pc of 0x80000010, which is why every expected
  // message names that pc. Returns its verdict and hands back everything it printed.
  bool check(std::string *out) {
    bool r = false;
    *out = capture_stdout([&] { r = isa_cosim_checkregs(&ref, 0x80000010); });
    return r;
  }
  static std::vector<std::string> lines(const std::string &s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

// x0 and mip differences are skipped by the comparator, so these states still compare equal and
// print nothing.
TEST_F(Comparator, AgreeingStatesPrintNothing) {
  struct {
    const char *what;
    void (*change)(CPU_state &);
  } cases[] = {
      {"identical", [](CPU_state &) {}},
      {"x0 differs", [](CPU_state &r) { r.gpr[0]._64 = 0xdead; }},
      {"mip differs", [](CPU_state &r) { r.mip ^= 0x80; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The block is copied again for each case, so the change made by one case does not carry into
    // the next.
    memcpy(&ref, &cpu, REG_BLOCK_BYTES);
    c.change(ref);
    std::string out;
    EXPECT_TRUE(check(&out));
    EXPECT_EQ(out, "");
  }
}

// A differing privilege mode alone makes the check fail, yet no report line is printed for it.
TEST_F(Comparator, ModeAloneFailsWithoutALine) {
  ref.mode ^= 1;
  std::string out;
  EXPECT_FALSE(check(&out));
  EXPECT_EQ(out, "");
}

// Six fields differ, and the report lists them in a fixed order: integer register, pc, vector
// register, float register, mstatus, tinfo.
TEST_F(Comparator, ReportsEveryDifferenceInOrder) {
  ref.gpr[5]._64 = 0x55;
  ref.pc = 0x80000004;
  ref.vr[3]._64[0] = 0x0102030405060708;
  ref.vr[3]._64[1] = 0x1112131415161718;
  ref.fpr[2]._64 = 0xffffffff3f800000;
  ref.mstatus ^= 0x8;
  ref.tinfo ^= 1;
  std::string out;
  EXPECT_FALSE(check(&out));
  auto l = lines(out);
  ASSERT_EQ(l.size(), 6u) << out;
  // "right" is the reference value and "wrong" is the DUT's; cpu holds 0x1000 + 5 = 0x1005 in x5.
  EXPECT_EQ(l[0], "[cosim_check_reg] " + std::string(regsl[5]) + " is different after executing instruction at pc = "
                  "0x0000000080000010, right = 0x0000000000000055, wrong = 0x0000000000001005");
  EXPECT_EQ(l[1], "[cosim_check_reg] pc is different after executing instruction at pc = "
                  "0x0000000080000010, right = 0x0000000080000004, wrong = 0x0000000080000000");
  // A vector register prints its upper 64-bit half first, joined by an underscore. The DUT side is
  // all zeros because SetUp never wrote cpu.vr.
  EXPECT_EQ(l[2], "[cosim_check_vreg] " + std::string(vregsl[3]) + " is different after executing instruction at pc = "
                  "0x0000000080000010, right =  0x1112131415161718_0102030405060708 , wrong =  "
                  "0000000000000000_0000000000000000");
  // rfind(prefix, 0) == 0 tests only the start of the line, leaving the value formatting of these
  // registers unchecked.
  EXPECT_EQ(l[3].rfind("[cosim_check_reg] " + std::string(fpregsl[2]) + " is different", 0), 0u)
      << l[3];
  EXPECT_EQ(l[4].rfind("[cosim_check_reg] mstatus is different", 0), 0u) << l[4];
  EXPECT_EQ(l[5].rfind("[cosim_check_reg] tinfo is different", 0), 0u) << l[5];
}

// The first pair of stores matches and the second differs only in data (0x2222 against 0x3333), so
// the report shows the second pair only.
TEST_F(Comparator, StoresAreConsumedUpToTheFirstMismatch) {
  store_queue_push({0x80001000, 0x11, 0x01, 0x80000000});
  store_queue_push({0x80001008, 0x2222, 0x03, 0x80000004});
  ref_stores = {{0x80001000, 0x11, 0x01}, {0x80001008, 0x3333, 0x03}};
  std::string out;
  EXPECT_FALSE(check(&out));
  EXPECT_EQ(out,
            "[cosim_check_store] \n\t,is different memory executing instruction at pc = "
            "0x0000000080000010\n"
            "[cosim_check_store] ,ref addr = 0x0000000080001008, data = 0x0000000000003333, "
            "mask = 0x3\n\t dut addr = 0x0000000080001008, data = 0x0000000000002222, mask = 0x3\n");
  EXPECT_TRUE(store_queue_empty());
  EXPECT_TRUE(ref_stores.empty());
}

TEST_F(Comparator, MatchingStoresPass) {
  store_queue_push({0x80001000, 0x11, 0x01, 0x80000000});
  store_queue_push({0x80001010, 0xffff, 0x03, 0x80000004});
  ref_stores = {{0x80001000, 0x11, 0x01}, {0x80001010, 0xffff, 0x03}};
  std::string out;
  EXPECT_TRUE(check(&out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(store_queue_empty());
}

using ComparatorDeathTest = Comparator;

// Attaching copies guest memory, then the PMP address and configuration
// images, to the second model and stops there.
TEST_F(ComparatorDeathTest, AttachCopiesThenStops) {
  // A 1 MiB guest RAM; the expected memcpy line below is therefore base 0x80000000 with length
  // 0x100000.
  cosim_set_ramsize(0x100000);
  cosim_init();
  csr_array[CSR_PMPADDR0] = 0x1234;
  csr_array[CSR_PMPCFG0] = 0x1f;
  // Each hook prints to standard error, which EXPECT_EXIT matches in order. The last field is 1
  // only when the buffer handed over is the host copy of the guest address.
  ref_cosim_memcpy = [](uint64_t addr, void *buf, uint64_t n, bool dir) {
    fprintf(stderr, "memcpy %lx %lx %d %d\n", (unsigned long)addr, (unsigned long)n, dir,
            buf == (void *)guest_to_host(addr));
  };
  // The PMP address hook reads element 0 of its buffer and expects 0x1234, so the buffer must
  // start at the PMPADDR0 image.
  ref_cosim_pmpcpy = [](void *csrs, bool dir) {
    fprintf(stderr, "pmpaddr0 %lx %d\n", (unsigned long)((uint64_t *)csrs)[0], dir);
  };
  // This hook indexes the buffer by CSR_PMPCFG0, so the expected 0x1f shows that it receives the
  // whole CSR image.
  ref_cosim_pmp_cfg_cpy = [](void *csrs, bool dir) {
    fprintf(stderr, "pmpcfg0 %lx %d\n", (unsigned long)((uint64_t *)csrs)[CSR_PMPCFG0], dir);
  };
  // The process must end with code 1 after an assertion message, once the three copies have been
  // printed in this order.
  EXPECT_EXIT(isa_cosim_attach(), ::testing::ExitedWithCode(1),
              "memcpy 80000000 100000 1 1\npmpaddr0 1234 1\npmpcfg0 1f 1\n.*Assertion");
}

}  // namespace
