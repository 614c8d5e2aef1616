// The CSR map of a hart: the exact set of CSR numbers for a table of
// configurations, the reset values, and a rebuild at every reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "csr_test_hart.h"

namespace {

using num_set = std::set<reg_t>;

num_set range(reg_t first, reg_t last) {
  num_set s;
  for (reg_t n = first; n <= last; n++) s.insert(n);
  return s;
}

num_set operator+(num_set a, const num_set& b) {
  a.insert(b.begin(), b.end());
  return a;
}

num_set operator-(num_set a, const num_set& b) {
  for (reg_t n : b) a.erase(n);
  return a;
}

// The 106 numbers of the REF configuration (rv64imaczicsr_zifencei, MSU, no
// triggers), as the CSR map's description lists them.
num_set ref_numbers() {
  num_set s = {0x301, 0x300, 0x341, 0x343, 0x340, 0x305, 0x342, 0xb02, 0xb00};
  s = s + range(0xb03, 0xb1f) + range(0x323, 0x33f);
  s = s + num_set{0x304, 0x344, 0x144, 0x104, 0x302, 0x303, 0x306, 0x320, 0x106};
  s = s + num_set{0x141, 0x143, 0x140, 0x105, 0x180, 0x142, 0x100};
  s = s + num_set{0x7b1, 0x7b2, 0x7b3, 0x7b0, 0x7a0, 0x7a1, 0x7a2, 0x7a3, 0x7a4, 0x7a5};
  s = s + num_set{0x5a8, 0x7a8};
  s = s + num_set{0x747, 0x001, 0x002, 0x003, 0xf12, 0xf13, 0xf11, 0xf14, 0xf15, 0x30a, 0x10a};
  return s;
}

// The supervisor numbers of the REF set.
const num_set kSupervisor = {0x144, 0x104, 0x302, 0x303, 0x106, 0x141, 0x143,
                             0x140, 0x105, 0x180, 0x142, 0x100, 0x5a8, 0x10a};
// What H adds to the REF set.
const num_set kHypervisor = {0x244, 0x644, 0x645, 0x204, 0x604, 0x241, 0x243, 0x240, 0x205,
                             0x280, 0x242, 0x34b, 0x34a, 0x600, 0x607, 0xe12, 0x603, 0x602,
                             0x606, 0x605, 0x643, 0x64a, 0x680, 0x200, 0x6a8, 0x60a};

struct map_case {
  const char* name;
  const char* isa;
  const char* priv;
  uint64_t triggers;
  num_set expected;
};

std::string print(const num_set& s) {
  std::string out;
  char buf[16];
  for (reg_t n : s) {
    snprintf(buf, sizeof buf, " 0x%03llx", static_cast<unsigned long long>(n));
    out += buf;
  }
  return out;
}

std::vector<map_case> map_cases() {
  const num_set ref = ref_numbers();
  return {
      {"ref", "rv64imaczicsr_zifencei", "MSU", 0, ref},
      // RV32: the high halves of mstatus, the wide counters, the constant
      // counters and menvcfg (no Sscofpmf: no mhpmeventNh).
      {"rv32", "rv32imaczicsr_zifencei", "MSU", 0,
       ref + num_set{0x310, 0xb80, 0xb82, 0x31a} + range(0xb83, 0xb9f)},
      // Without S every supervisor number goes.
      {"no_s", "rv64imaczicsr_zifencei", "MU", 0, ref - kSupervisor},
      // Without U (and so without S) mcounteren and menvcfg go as well.
      {"no_u", "rv64imaczicsr_zifencei", "M", 0, ref - kSupervisor - num_set{0x306, 0x30a}},
      {"h", "rv64imachzicsr_zifencei", "MSU", 0, ref + kHypervisor},
      // Triggers with S: the front ends stay, tcontrol goes.
      {"triggers", "rv64imaczicsr_zifencei", "MSU", 2, ref - num_set{0x7a5}},
      // Triggers without S: tcontrol is a register of its own.
      {"triggers_m", "rv64imaczicsr_zifencei", "M", 2, ref - kSupervisor - num_set{0x306, 0x30a}},
      // Smstateen without H: mstateen0..3 and sstateen0..3.
      {"smstateen", "rv64imaczicsr_zifencei_smstateen", "MSU", 0,
       ref + range(0x30c, 0x30f) + range(0x10c, 0x10f)},
      {"smstateen_h", "rv64imachzicsr_zifencei_smstateen", "MSU", 0,
       ref + kHypervisor + range(0x30c, 0x30f) + range(0x10c, 0x10f) + range(0x60c, 0x60f)},
      {"sstc", "rv64imaczicsr_zifencei_sstc", "MSU", 0, ref + num_set{0x14d}},
      {"sstc_h", "rv64imachzicsr_zifencei_sstc", "MSU", 0, ref + kHypervisor + num_set{0x14d, 0x24d}},
      {"sstc_rv32", "rv32imaczicsr_zifencei_sstc", "MSU", 0,
       ref + num_set{0x310, 0xb80, 0xb82, 0x31a, 0x14d, 0x15d} + range(0xb83, 0xb9f)},
      {"smrnmi", "rv64imaczicsr_zifencei_smrnmi", "MSU", 0, ref + num_set{0x740, 0x741, 0x742, 0x744}},
      // mtval2 without H, for the double-trap extension; mtinst stays H-only.
      {"ssdbltrp", "rv64imaczicsr_zifencei_ssdbltrp", "MSU", 0, ref + num_set{0x34b}},
      {"zkr_zcmt_zicfiss", "rv64imaczicsr_zifencei_zicfiss_zimop_zcmop_zkr_zcmt", "MSU", 0,
       ref + num_set{0x015, 0x017, 0x011}},
      {"ssqosid_no_s", "rv64imaczicsr_zifencei_ssqosid", "M", 0,
       ref - kSupervisor - num_set{0x306, 0x30a} + num_set{0x181}},
      // The counters' user views with Zicntr and Zihpm.
      {"zicntr_zihpm", "rv64imac_zicntr_zicsr_zifencei_zihpm", "MSU", 0,
       ref + num_set{0xc00, 0xc01, 0xc02} + range(0xc03, 0xc1f)},
      {"zicntr_zihpm_rv32", "rv32imac_zicntr_zicsr_zifencei_zihpm", "MSU", 0,
       ref + num_set{0x310, 0xb80, 0xb82, 0x31a} + range(0xb83, 0xb9f) +
           num_set{0xc00, 0xc01, 0xc02, 0xc80, 0xc81, 0xc82} + range(0xc03, 0xc1f) +
           range(0xc83, 0xc9f)},
      {"sscofpmf_rv32", "rv32imaczicsr_zifencei_sscofpmf", "MSU", 0,
       ref + num_set{0x310, 0xb80, 0xb82, 0x31a, 0xda0} + range(0xb83, 0xb9f) + range(0x723, 0x73f)},
  };
}

class CsrMap : public ::testing::TestWithParam<map_case> {};

TEST_P(CsrMap, ExactNumberSet) {
  const map_case& c = GetParam();
  csr_hart_t h(c.isa, c.priv, c.triggers);
  num_set actual;
  for (const auto& [number, csr] : h.st()->csr_map) actual.insert(number);
  EXPECT_EQ(actual.size(), c.expected.size());
  EXPECT_EQ(print(actual - c.expected), "") << "unexpected numbers";
  EXPECT_EQ(print(c.expected - actual), "") << "missing numbers";
}

INSTANTIATE_TEST_SUITE_P(Configurations, CsrMap, ::testing::ValuesIn(map_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsrMap, RefHasTheListedCount) {
  EXPECT_EQ(ref_numbers().size(), 106u);
  csr_hart_t h("rv64imaczicsr_zifencei", "MSU");
  EXPECT_EQ(h.st()->csr_map.size(), 106u);
}

TEST(CsrMap, RefResetValues) {
  csr_hart_t h("rv64imaczicsr_zifencei", "MSU", 0, 5);
  // MXL 2 and the letters A, C, I, M, S, U.
  const reg_t misa = (reg_t(2) << 62) | (1 << 0) | (1 << 2) | (1 << 8) | (1 << 12) | (1 << 18) |
                     (1 << 20);
  EXPECT_EQ(h.read(0x301), misa);
  // MPP = U, UXL = SXL = 2.
  EXPECT_EQ(h.read(0x300), 0xa00000000u);
  // sstatus shows UXL only.
  EXPECT_EQ(h.read(0x100), 0x200000000u);
  EXPECT_EQ(h.read(0xf14), 5u);
  for (reg_t n : {0xf11, 0xf12, 0xf13, 0xf15}) EXPECT_EQ(h.read(n), 0u) << std::hex << n;
  // dcsr: 1 in bits 31:28 and nothing else.
  EXPECT_EQ(h.read(0x7b0), 0x10000000u);
  for (reg_t n : ref_numbers()) {
    if (n == 0x301 || n == 0x300 || n == 0x100 || n == 0xf14 || n == 0x7b0) continue;
    EXPECT_EQ(h.read(n), 0u) << std::hex << n;
  }
  // Members that exist whatever enters the map.
  state_t* s = h.st();
  EXPECT_TRUE(s->mtval2 && s->mtinst && s->hstatus && s->hideleg && s->hgatp && s->hvip &&
              s->vsstatus && s->vsatp && s->henvcfg && s->htimedelta && s->time && s->jvt &&
              s->ssp && s->tdata2 && s->tcontrol && s->scontext && s->mcontext);
  EXPECT_FALSE(s->time_proxy || s->stimecmp || s->mnstatus || s->mstatush || s->mstateen[0]);
}

TEST(CsrMap, ConfigurationDependentResetValues) {
  // Without U, MPP is M and UXL/SXL are 0.
  EXPECT_EQ(csr_hart_t("rv64imaczicsr_zifencei", "M").read(0x300), 0x1800u);
  // RV32 has no UXL/SXL.
  EXPECT_EQ(csr_hart_t("rv32imaczicsr_zifencei", "MSU").read(0x300), 0u);
  // Sstc: STCE set in menvcfg, stimecmp starts at all ones.
  csr_hart_t sstc("rv64imaczicsr_zifencei_sstc", "MSU");
  EXPECT_EQ(sstc.read(0x30a), reg_t(1) << 63);
  EXPECT_EQ(sstc.st()->stimecmp->read(), ~reg_t(0));
  // H: hstatus VSXL = 2.
  EXPECT_EQ(csr_hart_t("rv64imachzicsr_zifencei", "MSU").read(0x600), reg_t(2) << 32);
}

TEST(CsrMap, ContextMasksFollowXlenAndH) {
  struct {
    const char* isa;
    reg_t scontext, hcontext;
  } cases[] = {
      {"rv64imaczicsr_zifencei", 0xffffffff, 0x1fff},
      {"rv64imachzicsr_zifencei", 0xffffffff, 0x3fff},
      {"rv32imaczicsr_zifencei", 0xffff, 0x3f},
      {"rv32imachzicsr_zifencei", 0xffff, 0x7f},
  };
  for (const auto& c : cases) {
    csr_hart_t h(c.isa, "MSU");
    h.write(0x5a8, ~reg_t(0));
    h.write(0x7a8, ~reg_t(0));  // mcontext reaches the hcontext object
    EXPECT_EQ(h.read(0x5a8), c.scontext) << c.isa;
    EXPECT_EQ(h.read(0x7a8), c.hcontext) << c.isa;
  }
}

TEST(CsrMap, CounterEnableMasks) {
  struct {
    const char* isa;
    reg_t mask;
  } cases[] = {
      {"rv64imaczicsr_zifencei", 0},
      {"rv64imac_zicntr_zicsr_zifencei", 0x7},
      {"rv64imaczicsr_zifencei_zihpm", 0xfffffff8},
      {"rv64imac_zicntr_zicsr_zifencei_zihpm", 0xffffffff},
  };
  for (const auto& c : cases) {
    csr_hart_t h(c.isa, "MSU");
    for (reg_t n : {0x306, 0x106}) {
      h.write(n, ~reg_t(0));
      EXPECT_EQ(h.read(n), c.mask) << c.isa << std::hex << " " << n;
    }
    // time cannot be inhibited
    h.write(0x320, ~reg_t(0));
    EXPECT_EQ(h.read(0x320), c.mask & ~reg_t(2)) << c.isa;
  }
}

TEST(CsrMap, TriggerRegistersWithoutS) {
  csr_hart_t h("rv64imaczicsr_zifencei", "M", 2);
  h.write(0x7a5, ~reg_t(0));
  EXPECT_EQ(h.read(0x7a5), 0x88u);
  // No triggers: the window reads 0 and ignores writes.
  csr_hart_t none("rv64imaczicsr_zifencei", "MSU");
  for (reg_t n : {0x7a1, 0x7a2, 0x7a3, 0x7a4, 0x7a5}) {
    none.write(n, ~reg_t(0));
    EXPECT_EQ(none.read(n), 0u);
  }
  // Triggers with S: tcontrol stays empty.
  csr_hart_t with_s("rv64imaczicsr_zifencei", "MSU", 2);
  EXPECT_FALSE(with_s.st()->tcontrol);
}

TEST(CsrMap, ResetRebuildsEveryObject) {
  csr_hart_t h("rv64imachzicsr_zifencei_smstateen_sstc", "MSU");
  std::map<reg_t, csr_t*> before;
  for (const auto& [n, csr] : h.st()->csr_map) before[n] = csr.get();
  h.write(0x340, 0x1234);
  auto old_mstatus = h.st()->mstatus;
  h->reset();
  ASSERT_EQ(h.st()->csr_map.size(), before.size());
  for (const auto& [n, csr] : h.st()->csr_map) {
    ASSERT_TRUE(before.count(n)) << std::hex << n;
    EXPECT_NE(csr.get(), before[n]) << std::hex << n;
  }
  EXPECT_EQ(h.read(0x340), 0u);
  EXPECT_NE(h.st()->mstatus, old_mstatus);
}

TEST(CsrMap, NoPmpRegisters) {
  for (const char* isa : {"rv64imaczicsr_zifencei", "rv32imachzicsr_zifencei_smepmp"}) {
    csr_hart_t h(isa, "MSU");
    for (reg_t n = 0x3a0; n <= 0x3ef; n++) EXPECT_EQ(h.csr(n), nullptr) << std::hex << n;
  }
}

}  // namespace
