// Address translation, PMP, PMA and the virtual access path, with the
// interpreter's objects linked in. Page tables are built by the tests in a
// golden-memory buffer handed over with cosim_put_gmaddr; every expected
// address, cause and trap value is worked out from the privileged
// architecture's rules for the tables built here.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "csr.h"
#include "intr.h"
#include "isa-def.h"
#include "memory/paddr.h"
#include "memory/store_queue.h"
#include "memory/vaddr.h"
#include "mmu.h"
#include "test_util.h"
#include "utils.h"
#include "guest_context.h"

namespace {

constexpr uint64_t kRamBase = 0x80000000;
constexpr uint64_t kRamSize = 0x400000;  // 4 MiB

// PTE flag bits.
constexpr uint64_t V = 1, R = 2, W = 4, X = 8, U = 16, A = 64, D = 128;
constexpr uint64_t N = 1ULL << 63;
constexpr uint64_t PBMT_NC = 1ULL << 61, PBMT_RSV = 3ULL << 61;
constexpr uint64_t RSV54 = 1ULL << 54;

uint64_t pte_to(uint64_t pa, uint64_t flags) {
  return ((pa >> 12) << 10) | flags;
}
uint64_t pte_ppn(uint64_t ppn, uint64_t flags) { return (ppn << 10) | flags; }

// Outcome of one access: the physical address, or the cause and trap
// values of the exception it raised.
struct Outcome {
  int cause;
  uint64_t pa, tval, tval2, tinst;
};

class Mmu : public ::testing::Test {
 protected:
  std::vector<uint8_t> golden = std::vector<uint8_t>(kRamSize);

  void SetUp() override {
    cosim_set_ramsize(kRamSize);
    cosim_init();
    cosim_put_gmaddr(golden.data());
    dynamic_config = DynamicConfig{false, false, false};
  }
  void TearDown() override {
    context_idx = -1;
    golden_pmem = nullptr;
  }

  // PMP entry 0 as a NAPOT region over all addresses with R, W and X, so
  // that S and U accesses reach memory.
  void allow_all_pmp() {
    csr_array[CSR_PMPADDR0] = (1ULL << 54) - 1;
    csr_array[CSR_PMPCFG0] = (3 << 3) | 7;
  }
  void put(uint64_t pa, uint64_t val) {
    memcpy(&golden[pa - kRamBase], &val, 8);
  }
  void set_mode(int mode, int v) {
    cpu.mode = mode;
    cpu.v = v;
    update_mmu_state();
  }
  void set_bit(int csr, int bit, bool on) {
    csr_array[csr] = (csr_array[csr] & ~(1ULL << bit)) | ((uint64_t)on << bit);
    update_mmu_state();
  }

  // Upper-address check, translation and page offset, as the access path
  // does them for a data access (type read or write) or a fetch.
  Outcome access(uint64_t va, int type, bool amo = false) {
    Outcome o{};
    cpu.trapInfo = trap_info_t{0, 0, 0};
    cpu.amo = amo;
    cpu.pbmt = 0;
    o.cause = raised_by([&] {
      if (isa_mmu_check(va, 1, type) == MMU_TRANSLATE)
        o.pa = isa_mmu_translate(va, 1, type) | (va & 0xfff);
      else
        o.pa = va;
    });
    o.tval = cpu.trapInfo.tval;
    o.tval2 = cpu.trapInfo.tval2;
    o.tinst = cpu.trapInfo.tinst;
    cpu.amo = false;
    return o;
  }
};

/* ---- Sv39 single stage -------------------------------------------------- */

constexpr uint64_t kRoot = 0x80010000, kL1 = 0x80011000, kL0 = 0x80012000;

class Sv39 : public Mmu {
 protected:
  void SetUp() override {
    Mmu::SetUp();
    // VPN2 0 -> level-1 table; VPN2 1: 1 GiB leaf at 0x80000000;
    // VPN2 2: 1 GiB leaf with a misaligned PPN.
    put(kRoot + 0 * 8, pte_to(kL1, V));
    put(kRoot + 1 * 8, pte_to(0x80000000, V | R | W | X | A | D));
    put(kRoot + 2 * 8, pte_to(0x80001000, V | R | W | X | A | D));
    // Level 1: 0 -> level-0 table; 1: 2 MiB leaf at 0x80200000 (no X);
    // 2: a non-leaf with A set; 3: a 2 MiB leaf with N set.
    put(kL1 + 0 * 8, pte_to(kL0, V));
    put(kL1 + 1 * 8, pte_to(0x80200000, V | R | W | A | D));
    put(kL1 + 2 * 8, pte_to(kL0, V | A));
    put(kL1 + 3 * 8, pte_to(0x80400000, V | R | W | A | D) | N);
    // Level 0, one 4 KiB page each.
    put(kL0 + 1 * 8, pte_to(0x80030000, V | R | W | A | D));
    put(kL0 + 2 * 8, pte_to(0x80031000, V | R | W | A));      // D = 0
    put(kL0 + 3 * 8, pte_to(0x80032000, V | R | W));          // A = 0
    put(kL0 + 4 * 8, pte_to(0x80033000, V | X | A));          // execute only
    put(kL0 + 5 * 8, pte_to(0x80034000, V | R | W | X | U | A | D));
    put(kL0 + 6 * 8, pte_to(0x80035000, V | W | A | D));      // W without R
    put(kL0 + 7 * 8, pte_to(0x80036000, R | W | A | D));      // not valid
    put(kL0 + 8 * 8, pte_to(0x80037000, V | R | W | A | D) | RSV54);
    put(kL0 + 9 * 8, pte_to(0x80038000, V | R | W | A | D) | PBMT_RSV);
    put(kL0 + 10 * 8, pte_to(0x80039000, V | R | W | A | D) | PBMT_NC);
    put(kL0 + 11 * 8, pte_to(kL0, V));                        // non-leaf at 0
    put(kL0 + 12 * 8, pte_to(0x8003c000, V | R | W | X | A | D));
    // 64 KiB NAPOT page at 0x80040000 over VPN0 16..31 (PPN[3:0] = 8).
    for (int i = 16; i < 32; i++)
      put(kL0 + i * 8, pte_ppn(0x80048, V | R | W | A | D) | N);
    // NAPOT with PPN[3:0] = 4: not a 64 KiB encoding.
    put(kL0 + 32 * 8, pte_ppn(0x80044, V | R | W | A | D) | N);
    csr_array[CSR_SATP] = (8ULL << 60) | (kRoot >> 12);
    allow_all_pmp();
    set_mode(MODE_S, 0);
  }
};

TEST_F(Sv39, TranslationOutcomes) {
  const int RD = MEM_TYPE_READ, WR = MEM_TYPE_WRITE, IF = MEM_TYPE_IFETCH;
  struct Case {
    const char *what;
    uint64_t va;
    int type;
    int mode;
    int cause;    // 0: translated to pa
    uint64_t pa;
  } cases[] = {
      {"4K read", 0x1234, RD, MODE_S, 0, 0x80030234},
      {"4K write", 0x1ff8, WR, MODE_S, 0, 0x80030ff8},
      {"4K fetch without X", 0x1000, IF, MODE_S, EX_IPF, 0},
      {"D clear: read", 0x2010, RD, MODE_S, 0, 0x80031010},
      {"D clear: write", 0x2010, WR, MODE_S, EX_SPF, 0},
      {"A clear: read", 0x3000, RD, MODE_S, EX_LPF, 0},
      {"A clear: write", 0x3000, WR, MODE_S, EX_SPF, 0},
      {"X only: fetch", 0x4ffe, IF, MODE_S, 0, 0x80033ffe},
      {"X only: read", 0x4000, RD, MODE_S, EX_LPF, 0},
      {"U page from S", 0x5000, RD, MODE_S, EX_LPF, 0},
      {"U page from U", 0x5008, WR, MODE_U, 0, 0x80034008},
      {"S page from U", 0x1000, RD, MODE_U, EX_LPF, 0},
      {"W without R", 0x6000, RD, MODE_S, EX_LPF, 0},
      {"not valid", 0x7000, WR, MODE_S, EX_SPF, 0},
      {"reserved bit 54", 0x8000, RD, MODE_S, EX_LPF, 0},
      {"PBMT 3", 0x9000, RD, MODE_S, EX_LPF, 0},
      {"PBMT NC while disabled", 0xa000, RD, MODE_S, EX_LPF, 0},
      {"non-leaf at level 0", 0xb000, RD, MODE_S, EX_LPF, 0},
      {"NAPOT 64K", 0x13abc, RD, MODE_S, 0, 0x80043abc},
      {"NAPOT 64K top page", 0x1fffc, WR, MODE_S, 0, 0x8004fffc},
      {"NAPOT bad PPN", 0x20000, RD, MODE_S, EX_LPF, 0},
      {"2M superpage", 0x2abcde, RD, MODE_S, 0, 0x802abcde},
      {"2M superpage without X", 0x200000, IF, MODE_S, EX_IPF, 0},
      {"non-leaf with A", 0x400000, RD, MODE_S, EX_LPF, 0},
      {"2M superpage with N", 0x600000, RD, MODE_S, EX_LPF, 0},
      {"1G superpage", 0x7654321c, IF, MODE_S, 0, 0xb654321c},
      {"1G misaligned PPN", 0x80000000, RD, MODE_S, EX_LPF, 0},
      {"bit 38 set, not sign-extended", 0x4000000000, RD, MODE_S, EX_LPF, 0},
      {"bit 38 set, fetch", 0x4000000000, IF, MODE_S, EX_IPF, 0},
      {"sign-extended, unmapped", 0xffffffffc0000000, WR, MODE_S, EX_SPF, 0},
  };
  for (const Case &c : cases) {
    set_mode(c.mode, 0);
    Outcome o = access(c.va, c.type);
    EXPECT_EQ(o.cause, c.cause) << c.what;
    if (c.cause == 0)
      EXPECT_EQ(o.pa, c.pa) << c.what;
    else
      EXPECT_EQ(o.tval, c.va) << c.what;
  }
}

TEST_F(Sv39, StatusBitsWidenAccess) {
  // SUM opens U pages to S-mode data accesses but never to fetches.
  set_bit(CSR_MSTATUS, MSTATUS_SUM_BIT, true);
  EXPECT_EQ(access(0x5010, MEM_TYPE_READ).pa, 0x80034010u);
  EXPECT_EQ(access(0x5010, MEM_TYPE_IFETCH).cause, EX_IPF);
  // MXR makes execute-only pages readable.
  set_bit(CSR_MSTATUS, MSTATUS_MXR_BIT, true);
  EXPECT_EQ(access(0x4010, MEM_TYPE_READ).pa, 0x80033010u);
  // PBMT NC is legal once menvcfg.PBMTE is set; the type is kept.
  set_bit(CSR_MENVCFG, ENVCFG_PBMTE_BIT, true);
  Outcome o = access(0xa000, MEM_TYPE_READ);
  EXPECT_EQ(o.cause, 0);
  EXPECT_EQ(o.pa, 0x80039000u);
  EXPECT_EQ(cpu.pbmt, 1u);
  EXPECT_EQ(access(0x9000, MEM_TYPE_READ).cause, EX_LPF);  // 3 stays reserved
}

TEST_F(Sv39, AmoReportsStoreFaults) {
  // The load part of an AMO that faults reports a store/AMO fault.
  Outcome o = access(0x3000, MEM_TYPE_READ, /*amo=*/true);
  EXPECT_EQ(o.cause, EX_SPF);
  EXPECT_EQ(o.tval, 0x3000u);
  EXPECT_EQ(access(0x4000000000, MEM_TYPE_READ, true).cause, EX_SPF);
}

TEST_F(Sv39, DecisionsFollowModeAndMprv) {
  set_mode(MODE_M, 0);
  EXPECT_EQ(get_data_mmu_state(), MMU_DIRECT);
  EXPECT_EQ(access(0x1234, MEM_TYPE_READ).pa, 0x1234u);
  // MPRV with MPP = S translates M-mode data accesses, not fetches.
  csr_array[CSR_MSTATUS] |= (1ULL << MSTATUS_MPRV_BIT) | (1ULL << 11);
  EXPECT_TRUE(update_mmu_state());
  EXPECT_EQ(get_data_mmu_state(), MMU_TRANSLATE);
  EXPECT_EQ(access(0x1234, MEM_TYPE_READ).pa, 0x80030234u);
  EXPECT_EQ(access(0x1234, MEM_TYPE_IFETCH).pa, 0x1234u);
  EXPECT_FALSE(update_mmu_state());
  set_mode(MODE_U, 0);
  EXPECT_EQ(get_ifetch_mmu_state(), MMU_TRANSLATE);
}

TEST_F(Sv39, HypervisorAccessesIgnoreMprvInTheUpperAddressCheck) {
  // M mode with MPRV and MPP = S: ordinary data accesses are checked as S
  // mode under Sv39, so an address that is not sign-extended from bit 38
  // faults. MPRV does not apply to HLV/HSV: they keep M mode, and with
  // vsatp and hgatp bare nothing is checked or translated.
  set_mode(MODE_M, 0);
  csr_array[CSR_MSTATUS] |= (1ULL << MSTATUS_MPRV_BIT) | (1ULL << 11);
  update_mmu_state();
  const uint64_t va = 1ULL << 45;  // above the 41-bit guest range as well
  EXPECT_EQ(access(va, MEM_TYPE_READ).cause, EX_LPF);
  EXPECT_EQ(access(va, MEM_TYPE_WRITE).cause, EX_SPF);
  hld_st = true;
  Outcome load = access(va, MEM_TYPE_READ), store = access(va, MEM_TYPE_WRITE);
  hld_st = false;
  EXPECT_EQ(load.cause, 0);
  EXPECT_EQ(load.pa, va);
  EXPECT_EQ(store.cause, 0);
  EXPECT_EQ(store.pa, va);
  // The whole HLV: the untranslated address has no memory behind it.
  rtlreg_t dest = 0;
  cpu.trapInfo = trap_info_t{0, 0, 0};
  int cause = raised_by([&] { riscv64_priv_hload(nullptr, &dest, va, 4, false, false); });
  EXPECT_EQ(cause, EX_LAF);
  EXPECT_EQ(cpu.trapInfo.tval, va);
  hld_st = false;  // trap entry, not run here, clears it
}

TEST_F(Mmu, Sv48FourLevelsAndWiderCanonicalRange) {
  const uint64_t l3 = 0x80010000, l2 = 0x80011000, l1 = 0x80012000,
                 l0 = 0x80013000;
  // vaddr 0x4000001000: VPN3 0, VPN2 0x100, VPN1 0, VPN0 1.
  put(l3, pte_to(l2, V));
  put(l2 + 0x100 * 8, pte_to(l1, V));
  put(l1, pte_to(l0, V));
  put(l0 + 8, pte_to(0x80050000, V | R | A));
  csr_array[CSR_SATP] = (9ULL << 60) | (l3 >> 12);
  set_mode(MODE_S, 0);
  EXPECT_EQ(access(0x4000001abc, MEM_TYPE_READ).pa, 0x80050abcu);
  Outcome o = access(0x800000000000, MEM_TYPE_WRITE);  // bit 47, no extension
  EXPECT_EQ(o.cause, EX_SPF);
  EXPECT_EQ(o.tval, 0x800000000000u);
  EXPECT_EQ(access(0xffff800000000000, MEM_TYPE_READ).cause, EX_LPF);
}

TEST_F(Mmu, TableOutsideGoldenMemoryGivesAccessFault) {
  // The root table lies below RAM, where no golden copy exists: the access
  // that needed the entry fails with its own access fault.
  csr_array[CSR_SATP] = (8ULL << 60) | (0x1000 >> 12);
  set_mode(MODE_S, 0);
  struct {
    int type;
    bool amo;
    int cause;
  } cases[] = {{MEM_TYPE_IFETCH, false, EX_IAF},
               {MEM_TYPE_READ, false, EX_LAF},
               {MEM_TYPE_WRITE, false, EX_SAF},
               {MEM_TYPE_READ, true, EX_SAF}};
  for (auto &c : cases) {
    Outcome o = access(0x5000, c.type, c.amo);
    EXPECT_EQ(o.cause, c.cause) << c.type;
    EXPECT_EQ(o.tval, 0x5000u) << c.type;
  }
}

TEST_F(Sv39, WalkTraceLines) {
  dynamic_config.debug_cosim = true;
  std::string err = capture_stderr([&] { access(0x1234, MEM_TYPE_READ); });
  EXPECT_NE(err.find("[VOREL] ptw: level 2, vaddr 0x1234, pg_base 0x80010000, "
                     "p_pte 0x80010000, pte.val 0x20004401\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("[VOREL] ptw: level 0, vaddr 0x1234, pg_base 0x80012000, "
                     "p_pte 0x80012008, pte.val 0x2000c0c7\n"),
            std::string::npos)
      << err;
}

TEST_F(Sv39, AccessTraceLines) {
  dynamic_config.debug_cosim = true;
  const uint64_t value = 0x0102030405060708;
  std::string err = capture_stderr([&] {
    raised_by([&] { vaddr_write(nullptr, 0x1010, 8, value, MMU_DYNAMIC); });
    raised_by([&] { vaddr_read(nullptr, 0x1014, 2, MMU_DYNAMIC); });
  });
  EXPECT_NE(err.find("[VOREL] mmu_write: vaddr 0x1010, paddr 0x80030010, len 8, "
                     "data 0x102030405060708\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("[VOREL] mmu_read: vaddr 0x1014, paddr 0x80030014, "
                     "rdata 0x304\n"),
            std::string::npos)
      << err;
}

/* ---- two stages ---------------------------------------------------------- */

// G stage (Sv39x4): a 16 KiB root at 0x80100000 whose entry 0 maps guest
// physical 0 to 1 GiB at host 0x80000000 (U set, as G-stage leaves need).
// VS stage (Sv39) in guest physical space: root at GPA 0x200000, level 1
// at 0x201000, level 0 at 0x202000.
constexpr uint64_t kGRoot = 0x80100000;

class TwoStage : public Mmu {
 protected:
  void SetUp() override {
    Mmu::SetUp();
    put(kGRoot, pte_to(0x80000000, V | R | W | X | U | A | D));
    put(kRamBase + 0x200000, pte_to(0x201000, V));
    put(kRamBase + 0x200008, pte_to(0x40000000, V));  // table outside G map
    put(kRamBase + 0x201000, pte_to(0x202000, V));
    put(kRamBase + 0x202008, pte_to(0x300000, V | R | W | X | A | D));
    put(kRamBase + 0x202010, pte_to(0x40001000, V | R | W | A | D));
    csr_array[CSR_HGATP] = (8ULL << 60) | (kGRoot >> 12);
    csr_array[CSR_VSATP] = (8ULL << 60) | (0x200000 >> 12);
    allow_all_pmp();
    set_mode(MODE_S, 1);
  }
};

TEST_F(TwoStage, GuestTranslationsAndFaults) {
  const int RD = MEM_TYPE_READ, WR = MEM_TYPE_WRITE, IF = MEM_TYPE_IFETCH;
  struct Case {
    const char *what;
    uint64_t va;
    int type;
    int cause;
    uint64_t pa, tval2, tinst;
  } cases[] = {
      // VA 0x1abc -> GPA 0x300abc -> host 0x80300abc.
      {"both stages", 0x1abc, RD, 0, 0x80300abc, 0, 0},
      {"both stages fetch", 0x1abc, IF, 0, 0x80300abc, 0, 0},
      // The leaf's GPA 0x40001008 is outside the G-stage map.
      {"final GPA unmapped", 0x2008, RD, EX_LGPF, 0, 0x40001008 >> 2, 0},
      {"final GPA unmapped, store", 0x2008, WR, EX_SGPF, 0, 0x40001008 >> 2, 0},
      // VPN2 = 1: the level-1 table is at GPA 0x40000000, unmapped; the
      // entry read for VPN1 = 0 is at GPA 0x40000000.
      {"VS table GPA unmapped, fetch", 0x40000000, IF, EX_IGPF, 0,
       0x40000000 >> 2, 0x3000},
      {"VS table GPA unmapped, load", 0x40000010, RD, EX_LGPF, 0,
       0x40000000 >> 2, 0x3000},
      // Unmapped in the VS stage: an ordinary page fault.
      {"VS leaf missing", 0x3000, RD, EX_LPF, 0, 0, 0},
  };
  for (const Case &c : cases) {
    Outcome o = access(c.va, c.type);
    EXPECT_EQ(o.cause, c.cause) << c.what;
    if (c.cause == 0) {
      EXPECT_EQ(o.pa, c.pa) << c.what;
      continue;
    }
    EXPECT_EQ(o.tval, c.va) << c.what;
    EXPECT_EQ(o.tval2, c.tval2) << c.what;
    EXPECT_EQ(o.tinst, c.tinst) << c.what;
  }
}

TEST_F(TwoStage, GStageLeafRules) {
  // A G-stage leaf without U faults even for the VS stage's own reads.
  put(kGRoot, pte_to(0x80000000, V | R | W | X | A | D));
  Outcome o = access(0x1000, MEM_TYPE_READ);
  EXPECT_EQ(o.cause, EX_LGPF);
  EXPECT_EQ(o.tval2, 0x200000u >> 2);  // the VS root entry's GPA
  EXPECT_EQ(o.tinst, 0x3000u);
  // Read-only G-stage leaf: reads pass, stores fault on the final GPA.
  put(kGRoot, pte_to(0x80000000, V | R | U | A));
  EXPECT_EQ(access(0x1000, MEM_TYPE_READ).pa, 0x80300000u);
  o = access(0x1010, MEM_TYPE_WRITE);
  EXPECT_EQ(o.cause, EX_SGPF);
  EXPECT_EQ(o.tval2, 0x300010u >> 2);
  EXPECT_EQ(o.tinst, 0u);
}

TEST_F(TwoStage, GStageOnly) {
  // vsatp bare: guest virtual = guest physical, the G stage alone maps.
  csr_array[CSR_VSATP] = 0;
  update_mmu_state();
  EXPECT_EQ(access(0x5678, MEM_TYPE_WRITE).pa, 0x80005678u);
  // Beyond the 41-bit guest physical range and not sign-extended from bit
  // 38: guest-page fault with tval2 = vaddr >> 2.
  Outcome o = access(0x40000000000, MEM_TYPE_READ);
  EXPECT_EQ(o.cause, EX_LGPF);
  EXPECT_EQ(o.tval, 0x40000000000u);
  EXPECT_EQ(o.tval2, 0x40000000000u >> 2);
  // Inside the range but not mapped by the G-stage root.
  o = access(0x40000000, MEM_TYPE_IFETCH);
  EXPECT_EQ(o.cause, EX_IGPF);
  EXPECT_EQ(o.tval2, 0x40000000u >> 2);
}

TEST_F(TwoStage, HypervisorLoadTranslatesAsGuest) {
  // HLV from HS mode uses the guest translation with privilege SPVP.
  set_mode(MODE_S, 0);
  csr_array[CSR_HSTATUS] |= 1ULL << HSTATUS_SPVP_BIT;
  update_mmu_state();
  const uint64_t value = 0x1122334455667788;
  cosim_memcpy(0x80300040, (void *)&value, 8, COSIM_TO_REF);
  rtlreg_t dest = 0;
  int cause = raised_by([&] {
    riscv64_priv_hload(nullptr, &dest, 0x1040, 4, false, false);
  });
  EXPECT_EQ(cause, 0);
  EXPECT_EQ(dest, 0x55667788u);
  EXPECT_TRUE(cpu.query_mem_event.mem_access);
  EXPECT_EQ(cpu.query_mem_event.mem_access_vaddr, 0x1040u);
  EXPECT_FALSE(hld_st);
}

/* ---- pointer masking ------------------------------------------------------ */

TEST_F(Mmu, PointerMasking) {
  // Bits 63..60 = 1010, 59..57 = 0, bit 56 = 1, bits 55..47 = 1.
  const uint64_t addr = 0xa1ff800000001234;
  struct Case {
    int mode;
    int satp_mode;
    int pmm;  // in menvcfg (S), senvcfg (U)
    uint64_t want;
  } cases[] = {
      {MODE_S, 0, 0, addr},
      {MODE_S, 0, 2, 0x01ff800000001234},  // PMLEN 7, zero-extended
      {MODE_S, 8, 2, 0xffff800000001234},  // PMLEN 7, sign of bit 56
      {MODE_S, 8, 3, 0xffff800000001234},  // PMLEN 16, sign of bit 47
      {MODE_U, 8, 3, 0xffff800000001234},
      {MODE_U, 0, 3, 0x0000800000001234},  // PMLEN 16, zero-extended
      {MODE_M, 8, 0, addr},                // mseccfg.PMM = 0
  };
  for (const Case &c : cases) {
    csr_array[CSR_SATP] = (uint64_t)c.satp_mode << 60;
    int csr = c.mode == MODE_S ? CSR_MENVCFG : CSR_SENVCFG;
    csr_array[CSR_MENVCFG] &= ~(3ULL << 32);
    csr_array[CSR_SENVCFG] &= ~(3ULL << 32);
    csr_array[csr] |= (uint64_t)c.pmm << 32;
    cpu.mode = c.mode;
    EXPECT_EQ(get_effective_address(addr, MEM_TYPE_READ), c.want)
        << c.mode << " " << c.satp_mode << " " << c.pmm;
    EXPECT_EQ(get_effective_address(addr, MEM_TYPE_IFETCH), addr);
  }
}

/* ---- the virtual access path ------------------------------------------------ */

TEST_F(Sv39, CrossPageReadAssemblesBytesOfTwoPages) {
  // VA 0x1ffe..0x1fff -> 0x80030ffe..; VA 0x2000.. -> 0x80031000.
  const uint8_t a[2] = {0x11, 0x22}, b[2] = {0x33, 0x44};
  cosim_memcpy(0x80030ffe, (void *)a, 2, COSIM_TO_REF);
  cosim_memcpy(0x80031000, (void *)b, 2, COSIM_TO_REF);
  word_t got = 0;
  ASSERT_EQ(raised_by([&] { got = vaddr_read(nullptr, 0x1ffe, 4, MMU_DYNAMIC); }),
            0);
  EXPECT_EQ(got, 0x44332211u);
}

TEST_F(Sv39, TranslatedCrossPageStoreChecksBothPagesFirst) {
  store_queue_reset();
  // Second page (VA 0x2000) has D = 0: the fault comes before any byte.
  const uint64_t before = 0;
  cosim_memcpy(0x80030ff8, (void *)&before, 8, COSIM_TO_REF);
  cpu.trapInfo = trap_info_t{0, 0, 0};
  int cause = raised_by(
      [&] { vaddr_write(nullptr, 0x1ffc, 8, 0x8877665544332211, MMU_DYNAMIC); });
  EXPECT_EQ(cause, EX_SPF);
  EXPECT_EQ(cpu.trapInfo.tval, 0x2000u);
  uint64_t after = 1;
  cosim_memcpy(0x80030ff8, &after, 8, COSIM_TO_DUT);
  EXPECT_EQ(after, 0u);
  EXPECT_TRUE(store_queue_empty());
  // Both pages writable (VA 0x12ffc crosses inside the NAPOT page range at
  // 0x80042ffc / 0x80043000): two records, one per part.
  ASSERT_EQ(raised_by([&] {
              vaddr_write(nullptr, 0x12ffc, 8, 0x8877665544332211, MMU_DYNAMIC);
            }),
            0);
  EXPECT_EQ(store_queue_size(), 2u);
  uint64_t lo = 0, hi = 0;
  cosim_memcpy(0x80042ffc, &lo, 4, COSIM_TO_DUT);
  cosim_memcpy(0x80043000, &hi, 4, COSIM_TO_DUT);
  EXPECT_EQ(lo, 0x44332211u);
  EXPECT_EQ(hi, 0x88776655u);
}

TEST_F(Mmu, DirectCrossPageStoreIntoHoleKeepsFirstPart) {
  store_queue_reset();
  const uint64_t last = kRamBase + kRamSize - 4;
  cpu.trapInfo = trap_info_t{0, 0, 0};
  int cause = raised_by(
      [&] { vaddr_write(nullptr, last, 8, 0x8877665544332211, MMU_DIRECT); });
  EXPECT_EQ(cause, EX_SAF);
  EXPECT_EQ(cpu.trapInfo.tval, kRamBase + kRamSize);
  uint32_t got = 0;
  cosim_memcpy(last, &got, 4, COSIM_TO_DUT);
  EXPECT_EQ(got, 0x44332211u);
  EXPECT_EQ(store_queue_size(), 1u);
}

TEST_F(Sv39, TranslatedFetchReadsGoldenMemory) {
  // VA 0xc000 -> 0x8003c000: the golden copy and the own RAM differ.
  const uint32_t own = 0x00000013, gold = 0x00a00093;
  cosim_memcpy(0x8003c000, (void *)&own, 4, COSIM_TO_REF);
  memcpy(&golden[0x3c000], &gold, 4);
  word_t got = 0;
  ASSERT_EQ(raised_by([&] { got = vaddr_ifetch(0xc000, 2); }), 0);
  EXPECT_EQ(got, 0x0093u);
  ASSERT_EQ(raised_by([&] { got = vaddr_ifetch(0xc002, 2); }), 0);
  EXPECT_EQ(got, 0x00a0u);
}

TEST_F(Mmu, TlbFlushInvalidatesEveryEntry) {
  for (int i = 0; i < 3 * HOSTTLB_SIZE; i += 97) hosttlb[i] = {i, (word_t)i};
  mmu_tlb_flush(0);
  for (const HostTLBEntry &e : hosttlb) {
    ASSERT_EQ(e.gvpn, ~(word_t)0);
    ASSERT_EQ(e.offset, -1);
  }
  // One page: only the entries of that page number go.
  hosttlb[5] = {0, 5};
  hosttlb[HOSTTLB_SIZE + 5] = {0, 5 + HOSTTLB_SIZE};  // same slot, other page
  mmu_tlb_flush(5ULL << 12);
  EXPECT_EQ(hosttlb[5].gvpn, ~(word_t)0);
  EXPECT_EQ(hosttlb[HOSTTLB_SIZE + 5].gvpn, (word_t)(5 + HOSTTLB_SIZE));
}

/* ---- whole instructions through the loop ---------------------------------- */

// ld a0, 8(a1) and sd a0, 16(a1), fetched through translation (VA 0xc000
// -> PA 0x8003c000, from golden memory) with a1 = VA 0x1000 (-> PA
// 0x80030000).
constexpr uint32_t kLdA0 = 0x0085b503, kSdA0 = 0x00a5b823;

class Sv39Loop : public Sv39 {
 protected:
  void SetUp() override {
    Sv39::SetUp();
    const uint32_t code[2] = {kLdA0, kSdA0};
    memcpy(&golden[0x3c000], code, sizeof code);
    const uint64_t value = 0x1122334455667788;
    cosim_memcpy(0x80030008, (void *)&value, 8, COSIM_TO_REF);
    csr_array[CSR_MTVEC] = 0x80007000;
    cpu.pc = 0xc000;
    gpr(10) = 0;
    gpr(11) = 0x1000;
  }
};

TEST_F(Sv39Loop, TranslatedLoadAndStore) {
  cosim_exec(1);
  EXPECT_EQ(gpr(10), 0x1122334455667788u);
  EXPECT_EQ(cpu.pc, 0xc004u);
  cosim_exec(1);
  uint64_t stored = 0;
  cosim_memcpy(0x80030010, &stored, 8, COSIM_TO_DUT);
  EXPECT_EQ(stored, 0x1122334455667788u);
  EXPECT_EQ(cpu.pc, 0xc008u);
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_S);
}

TEST_F(Sv39Loop, PageFaultEntersTheTrap) {
  gpr(11) = 0x3000;  // A = 0 page
  cosim_exec(1);
  EXPECT_EQ(cpu.pc, 0x80007000u);
  EXPECT_EQ(cpu.mode, (uint64_t)MODE_M);
  EXPECT_EQ(csr_array[CSR_MCAUSE], (uint64_t)EX_LPF);
  EXPECT_EQ(csr_array[CSR_MTVAL], 0x3008u);
  EXPECT_EQ(csr_array[CSR_MEPC], 0xc000u);
  // Translation state follows the trap into M mode.
  EXPECT_EQ(get_data_mmu_state(), MMU_DIRECT);
}

TEST_F(Sv39Loop, GuidedLoadPageFault) {
  // The DUT took a load page fault on a load the REF can translate.
  ExecutionGuide guide{};
  guide.force_raise_exception = true;
  guide.exception_num = EX_LPF;
  guide.mtval = 0x1008;
  std::string out = capture_stdout([&] { cosim_guided_exec(&guide); });
  EXPECT_EQ(out, "[VOREL]: force raise LPF\n");
  EXPECT_EQ(cpu.pc, 0x80007000u);
  EXPECT_EQ(csr_array[CSR_MCAUSE], (uint64_t)EX_LPF);
  EXPECT_EQ(csr_array[CSR_MTVAL], 0x1008u);
  EXPECT_EQ(gpr(10), 0u);
  EXPECT_FALSE(cpu.guided_exec);
}

/* ---- guided faults ------------------------------------------------------------ */

TEST_F(Sv39, GuidedFaultsFollowTheGuide) {
  cpu.guided_exec = true;
  cpu.execution_guide = ExecutionGuide{};
  cpu.execution_guide.force_raise_exception = true;
  cpu.execution_guide.exception_num = EX_LPF;
  cpu.execution_guide.mtval = 0x1238;
  // A load at another address is not forced.
  EXPECT_EQ(access(0x1234, MEM_TYPE_READ).cause, 0);
  std::string out;
  Outcome o;
  out = capture_stdout([&] { o = access(0x1238, MEM_TYPE_READ); });
  EXPECT_EQ(o.cause, EX_LPF);
  EXPECT_EQ(o.tval, 0x1238u);
  EXPECT_EQ(out, "[VOREL]: force raise LPF\n");
  // A fetch page fault takes the guide's trap value, with a warning when it
  // differs from the fetch address.
  cpu.guided_exec = true;
  cpu.execution_guide.exception_num = EX_IPF;
  cpu.execution_guide.mtval = 0x4000;
  out = capture_stdout([&] { o = access(0x4ff0, MEM_TYPE_IFETCH); });
  EXPECT_EQ(o.cause, EX_IPF);
  EXPECT_EQ(o.tval, 0x4000u);
  EXPECT_EQ(out,
            "[WARNING] vorel mtval 4ff0 does not match core mtval 4000\n"
            "[VOREL]: force raise IPF\n");
  // The fifth request in a row for the same address goes unforced.
  int forced = 0;
  for (int i = 0; i < 5; i++) {
    cpu.guided_exec = true;
    capture_stdout([&] { forced += access(0x4ffe, MEM_TYPE_IFETCH).cause != 0; });
  }
  EXPECT_EQ(forced, 4);
  cpu.guided_exec = false;
}

/* ---- PMP ---------------------------------------------------------------------- */

class Pmp : public Mmu {
 protected:
  void cfg(int i, uint8_t v) {
    int reg = CSR_PMPCFG0 + (i / 8) * 2;
    csr_array[reg] &= ~(0xffULL << (8 * (i % 8)));
    csr_array[reg] |= (uint64_t)v << (8 * (i % 8));
  }
  void addr(int i, uint64_t v) { csr_array[CSR_PMPADDR0 + i] = v; }
  static constexpr uint8_t PR = 1, PW = 2, PX = 4, L = 0x80;
  static constexpr uint8_t TOR = 1 << 3, NA4 = 2 << 3, NAPOT = 3 << 3;
  bool ok(uint64_t a, int len, int type, int mode) {
    cpu.mode = mode;
    return isa_pmp_check_permission(a, len, type, mode);
  }
};

TEST_F(Pmp, NoEntryPassesOnlyMachineMode) {
  EXPECT_TRUE(ok(0x80000000, 8, MEM_TYPE_WRITE, MODE_M));
  EXPECT_FALSE(ok(0x80000000, 8, MEM_TYPE_READ, MODE_S));
  EXPECT_FALSE(ok(0x80000000, 2, MEM_TYPE_IFETCH, MODE_U));
}

TEST_F(Pmp, RegionKinds) {
  // 0: TOR [0, 0x80001000) R.  1: NA4 at 0x80002000, widened to 4 KiB, RW.
  // 2: NAPOT 64 KiB at 0x80010000, RWX.
  cfg(0, TOR | PR);
  addr(0, 0x80001000 >> 2);
  cfg(1, NA4 | PR | PW);
  addr(1, 0x80002000 >> 2);
  cfg(2, NAPOT | PR | PW | PX);
  addr(2, (0x80010000 + 0x8000 - 1) >> 2);
  struct Case {
    uint64_t a;
    int len, type;
    bool want;
  } cases[] = {
      {0x80000000, 8, MEM_TYPE_READ, true},
      {0x80000ff8, 8, MEM_TYPE_WRITE, false},
      {0x80001000, 4, MEM_TYPE_READ, false},   // between regions
      {0x80002000, 8, MEM_TYPE_WRITE, true},
      {0x80002ffc, 4, MEM_TYPE_READ, true},    // NA4 covers the whole 4 KiB
      {0x80003000, 4, MEM_TYPE_READ, false},
      {0x80002000, 2, MEM_TYPE_IFETCH, false},
      {0x80010000, 2, MEM_TYPE_IFETCH, true},
      {0x8001fffc, 4, MEM_TYPE_WRITE, true},
      {0x80020000, 4, MEM_TYPE_READ, false},
      {0x8000fffc, 8, MEM_TYPE_READ, false},   // starts outside the NAPOT
  };
  for (const Case &c : cases)
    EXPECT_EQ(ok(c.a, c.len, c.type, MODE_S), c.want) << std::hex << c.a;
}

TEST_F(Pmp, StraddlingTwoAllowingRegionsFails) {
  cfg(0, TOR | PR | PW);
  addr(0, 0x80001000 >> 2);
  cfg(1, TOR | PR | PW);
  addr(1, 0x80002000 >> 2);
  EXPECT_TRUE(ok(0x80000ff8, 8, MEM_TYPE_READ, MODE_S));
  EXPECT_TRUE(ok(0x80001000, 8, MEM_TYPE_READ, MODE_S));
  EXPECT_FALSE(ok(0x80000ffc, 8, MEM_TYPE_READ, MODE_S));
}

TEST_F(Pmp, TorBaseComesFromThePreviousEntryEvenWhenOff) {
  // Entries 0 to 7 are off; entry 8 is TOR over [pmpaddr7, pmpaddr8), and
  // entry 13 is TOR over [pmpaddr12, pmpaddr13) with entry 12 off.
  addr(7, 0x80001000 >> 2);
  cfg(8, TOR | PR);
  addr(8, 0x80002000 >> 2);
  addr(12, 0x80004000 >> 2);
  cfg(13, TOR | PR | PW);
  addr(13, 0x80005000 >> 2);
  struct Case {
    uint64_t a;
    int len, type;
    bool want;
  } cases[] = {
      {0x80000ff8, 8, MEM_TYPE_READ, false},  // below entry 8's base
      {0x80001000, 8, MEM_TYPE_READ, true},
      {0x80001ff8, 8, MEM_TYPE_READ, true},
      {0x80001ffc, 8, MEM_TYPE_READ, false},  // runs past entry 8's top
      {0x80001000, 4, MEM_TYPE_WRITE, false},
      {0x80003ffc, 4, MEM_TYPE_WRITE, false},
      {0x80004000, 4, MEM_TYPE_WRITE, true},
      {0x80004ffe, 2, MEM_TYPE_READ, true},
      {0x80005000, 1, MEM_TYPE_READ, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ok(c.a, c.len, c.type, MODE_S), c.want) << std::hex << c.a;
}

TEST_F(Pmp, FirstMatchDecidesAndLockBindsMachineMode) {
  cfg(0, NA4 | L | PR);
  addr(0, 0x80000000 >> 2);
  cfg(1, NAPOT | PR | PW | PX);
  addr(1, (0x80000000 + 0x8000 - 1) >> 2);
  EXPECT_FALSE(ok(0x80000010, 4, MEM_TYPE_WRITE, MODE_S));
  EXPECT_TRUE(ok(0x80001010, 4, MEM_TYPE_WRITE, MODE_S));
  // Locked: M mode is held to R as well.
  EXPECT_TRUE(ok(0x80000010, 4, MEM_TYPE_READ, MODE_M));
  EXPECT_FALSE(ok(0x80000010, 4, MEM_TYPE_WRITE, MODE_M));
  // Unlocked entries never bind M mode.
  EXPECT_TRUE(ok(0x80001010, 4, MEM_TYPE_WRITE, MODE_M));
}

TEST_F(Pmp, MprvChecksDataAsMpp) {
  csr_array[CSR_MSTATUS] |= (1ULL << MSTATUS_MPRV_BIT) | (1ULL << 11);
  EXPECT_FALSE(ok(0x80000000, 8, MEM_TYPE_READ, MODE_M));
  EXPECT_TRUE(ok(0x80000000, 2, MEM_TYPE_IFETCH, MODE_M));
}

TEST_F(Pmp, DeniedAccessRaisesAccessFault) {
  cpu.mode = MODE_S;
  cpu.trapInfo = trap_info_t{0, 0, 0};
  int cause = raised_by([&] { vaddr_read(nullptr, 0x80000100, 4, MMU_DIRECT); });
  EXPECT_EQ(cause, EX_LAF);
  EXPECT_EQ(cpu.trapInfo.tval, 0x80000100u);
  cause = raised_by([&] { vaddr_write(nullptr, 0x80000100, 4, 0, MMU_DIRECT); });
  EXPECT_EQ(cause, EX_SAF);
}

/* ---- PMA ---------------------------------------------------------------------- */

TEST_F(Mmu, DefaultPmaMap) {
  struct Case {
    uint64_t a;
    int len, type;
    bool want;
  } cases[] = {
      {0x0, 4, MEM_TYPE_READ, true},
      {0x0, 2, MEM_TYPE_IFETCH, false},           // entry 3: no X
      {0x10000000, 2, MEM_TYPE_IFETCH, true},     // flash: X
      {0x38021000, 4, MEM_TYPE_WRITE, true},
      {0x39002000, 4, MEM_TYPE_READ, false},      // entry 12: nothing
      {0x39fffffc, 4, MEM_TYPE_WRITE, false},
      {0x39001ffc, 8, MEM_TYPE_READ, false},      // straddles 11 and 12
      {0x80000000, 8, MEM_TYPE_WRITE, true},
      {0x80000000, 2, MEM_TYPE_IFETCH, true},
      {0x80000000000, 4, MEM_TYPE_READ, false},   // entry 15
      {0xfffffffffffc, 4, MEM_TYPE_WRITE, false},
      {1ULL << 48, 4, MEM_TYPE_READ, true},       // no entry matches
  };
  for (const Case &c : cases)
    EXPECT_EQ(isa_pma_check_permission(c.a, c.len, c.type), c.want)
        << std::hex << c.a << " type " << c.type;
  // The registers hold the map as entries 0..15.
  EXPECT_EQ(csr_array[CSR_PMAADDR0 + 15], 0x1fffffffffffu);
  EXPECT_EQ(csr_array[CSR_PMAADDR0 + 3], 0x10000000u >> 2);
  EXPECT_EQ((csr_array[CSR_PMACFG0 + 2] >> 48) & 0xff, 0x6fu);  // 14: CT TOR XWR
  EXPECT_EQ(csr_array[CSR_PMACFG0 + 2] >> 56, 0x18u);           // 15: NAPOT
}

}  // namespace
