// Cache-block operations through translation and the memory-event record,
// with the interpreter's objects linked in: the handlers are called with a
// decode record whose rs1 cell holds the address.  Page tables live in a
// golden-memory buffer (the walk reads them there); expected causes, trap
// values and addresses are worked out from the privileged architecture.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "csr.h"
#include "intr.h"
#include "isa-def.h"
#include "isa/riscv64/instr/decode.h"
#include "memory/paddr.h"
#include "memory/vaddr.h"
#include "mmu.h"
#include "utils.h"

namespace {

constexpr uint64_t kRamBase = 0x80000000, kRamSize = 0x400000;
constexpr uint64_t V = 1, R = 2, W = 4, X = 8, A = 64, D = 128;
constexpr uint64_t kRoot = 0x80010000, kL1 = 0x80011000, kL0 = 0x80012000;
constexpr uint64_t kEnvAll = 0xF0;  // CBIE = 11, CBCFE, CBZE

uint64_t pte_to(uint64_t pa, uint64_t flags) { return ((pa >> 12) << 10) | flags; }

class Cbo : public ::testing::Test {
 protected:
  std::vector<uint8_t> golden = std::vector<uint8_t>(kRamSize);

  void SetUp() override {
    cosim_set_ramsize(kRamSize);
    cosim_init();
    cosim_put_gmaddr(golden.data());
    dynamic_config = DynamicConfig{false, false, false};
    csr_array[CSR_PMPADDR0] = (1ULL << 54) - 1;
    csr_array[CSR_PMPCFG0] = (3 << 3) | 7;
    csr_array[CSR_MENVCFG] = kEnvAll;
    // VA 0x1000: read/write page at 0x80030000; VA 0x2000: execute-only
    // page at 0x80031000.
    put(kRoot, pte_to(kL1, V));
    put(kL1, pte_to(kL0, V));
    put(kL0 + 1 * 8, pte_to(0x80030000, V | R | W | A | D));
    put(kL0 + 2 * 8, pte_to(0x80031000, V | X | A));
  }
  void TearDown() override {
    context_idx = -1;
    golden_pmem = nullptr;
  }
  void put(uint64_t pa, uint64_t val) { memcpy(&golden[pa - kRamBase], &val, 8); }
  void enter_s_sv39() {
    csr_array[CSR_SATP] = (8ULL << 60) | (kRoot >> 12);
    cpu.mode = MODE_S;
    cpu.v = 0;
    update_mmu_state();
  }
  void fill_ram(uint64_t pa, uint64_t len, uint8_t byte) {
    std::vector<uint8_t> b(len, byte);
    cosim_memcpy(pa, b.data(), len, COSIM_TO_REF);
  }
  uint64_t ram64(uint64_t pa) {
    uint64_t v = 0;
    cosim_memcpy(pa, &v, 8, COSIM_TO_DUT);
    return v;
  }
  // Runs handler h with rs1 = addr; returns the cause raised (0: none).
  int run(void (*h)(Decode *), uint64_t addr) {
    Decode s{};
    rtlreg_t rs1 = addr, rd = 0;
    s.src1.preg = &rs1;
    s.dest.preg = &rd;
    cpu.trapInfo = trap_info_t{0, 0, 0};
    cpu.query_mem_event = MemEventQueryResult{};
    context_idx = 0;
    int cause = run_in_context([&] { h(&s); });
    context_idx = -1;
    return cause;
  }
};

TEST_F(Cbo, ZeroClearsTheAlignedBlockAndRecordsTheLastDoubleword) {
  fill_ram(0x800011C0, 0xC0, 0xAB);
  ASSERT_EQ(run(exec_cbo_zero, 0x80001234), 0);
  for (uint64_t a = 0x80001200; a < 0x80001240; a += 8) EXPECT_EQ(ram64(a), 0u) << a;
  EXPECT_EQ(ram64(0x800011F8), 0xABABABABABABABABu);
  EXPECT_EQ(ram64(0x80001240), 0xABABABABABABABABu);
  EXPECT_TRUE(cpu.query_mem_event.mem_access);
  EXPECT_FALSE(cpu.query_mem_event.mem_access_is_load);
  EXPECT_EQ(cpu.query_mem_event.mem_access_vaddr, 0x80001238u);
}

TEST_F(Cbo, TranslatedZeroWritesAndRecordsThePhysicalBlock) {
  fill_ram(0x80030000, 0x100, 0xCD);
  enter_s_sv39();
  ASSERT_EQ(run(exec_cbo_zero_mmu, 0x1048), 0);
  for (uint64_t a = 0x80030040; a < 0x80030080; a += 8) EXPECT_EQ(ram64(a), 0u) << a;
  EXPECT_EQ(ram64(0x80030038), 0xCDCDCDCDCDCDCDCDu);
  EXPECT_EQ(ram64(0x80030080), 0xCDCDCDCDCDCDCDCDu);
  EXPECT_EQ(cpu.query_mem_event.mem_access_vaddr, 0x80030078u);
}

// The checking forms read-check the page but report store-type faults;
// cbo.zero checks for write directly.  Trap value: the rs1 value.
TEST_F(Cbo, FaultsThroughAnExecuteOnlyPageAreStoreType) {
  struct Row {
    void (*h)(Decode *);
    uint64_t va;
    int cause;
  };
  const Row rows[] = {
      {exec_cbo_clean_mmu, 0x2044, EX_SPF},
      {exec_cbo_flush_mmu, 0x2044, EX_SPF},
      {exec_cbo_inval_mmu, 0x2044, EX_SPF},
      {exec_cbo_zero_mmu, 0x2044, EX_SPF},
      {exec_cbo_clean_mmu, 0x1044, 0},
      {exec_cbo_flush_mmu, 0x5044, EX_SPF},  // no mapping at all
  };
  for (const Row &r : rows) {
    enter_s_sv39();
    EXPECT_EQ(run(r.h, r.va), r.cause) << std::hex << r.va;
    if (r.cause) {
      EXPECT_EQ(cpu.trapInfo.tval, r.va);
    }
  }
  // For contrast: an ordinary load through the same page is a load fault.
  enter_s_sv39();
  EXPECT_EQ(run(exec_ld_mmu, 0x2044), EX_LPF);
}

TEST_F(Cbo, CheckingFormsLeaveMemoryAlone) {
  fill_ram(0x80030000, 0x40, 0xEE);
  enter_s_sv39();
  ASSERT_EQ(run(exec_cbo_flush_mmu, 0x1000), 0);
  ASSERT_EQ(run(exec_cbo_inval_mmu, 0x1000), 0);
  EXPECT_EQ(ram64(0x80030000), 0xEEEEEEEEEEEEEEEEu);
  EXPECT_FALSE(cpu.query_mem_event.mem_access);
}

}  // namespace
