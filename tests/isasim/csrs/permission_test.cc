// The access checks of CSR instructions: privilege × virtualisation × CSR ×
// read/write, illegal instruction versus virtual instruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csr_test_hart.h"

namespace {

using A = access_t;
constexpr A ok = A::ok, ill = A::illegal, vir = A::virt;
constexpr reg_t kAllOnes = ~reg_t(0);

// Modes in the order of the matrix columns: M, HS, U, VS, VU.
struct mode_t_ {
  reg_t prv;
  bool v;
  const char* name;
};
const mode_t_ kModes[] = {{3, false, "M"}, {1, false, "HS"}, {0, false, "U"},
                          {1, true, "VS"}, {0, true, "VU"}};

struct matrix_row {
  const char* isa;
  reg_t number;
  bool write;
  A expected[5];
};

const char* kH = "rv64imachzicsr_zifencei";
const char* kRef = "rv64imaczicsr_zifencei";

const matrix_row kMatrix[] = {
    // machine numbers: illegal below M, also under V
    {kH, 0x300, false, {ok, ill, ill, ill, ill}},
    {kH, 0x300, true, {ok, ill, ill, ill, ill}},
    {kH, 0x34a, false, {ok, ill, ill, ill, ill}},
    // supervisor numbers: VU gets virtual instruction
    {kH, 0x100, false, {ok, ok, ill, ok, vir}},
    {kH, 0x100, true, {ok, ok, ill, ok, vir}},
    {kH, 0x144, true, {ok, ok, ill, ok, vir}},
    {kH, 0x141, false, {ok, ok, ill, ok, vir}},
    // hypervisor numbers: VS and VU get virtual instruction
    {kH, 0x600, false, {ok, ok, ill, vir, vir}},
    {kH, 0x200, true, {ok, ok, ill, vir, vir}},
    {kH, 0x680, false, {ok, ok, ill, vir, vir}},
    // read-only numbers: a write is illegal in every mode, also under V
    {kH, 0xf11, false, {ok, ill, ill, ill, ill}},
    {kH, 0xf11, true, {ill, ill, ill, ill, ill}},
    {kH, 0xe12, false, {ok, ok, ill, vir, vir}},
    {kH, 0xe12, true, {ill, ill, ill, ill, ill}},
    // debug-mode registers outside debug mode
    {kH, 0x7b0, false, {ill, ill, ill, ill, ill}},
    {kH, 0x7b1, true, {ill, ill, ill, ill, ill}},
    // trigger window and mseccfg without their extensions
    {kRef, 0x7a0, false, {ill, ill, ill, ill, ill}},
    {kRef, 0x7a2, false, {ill, ill, ill, ill, ill}},
    {kRef, 0x747, false, {ill, ill, ill, ill, ill}},
    // floating-point CSRs without F
    {kRef, 0x001, false, {ill, ill, ill, ill, ill}},
    {kRef, 0x003, true, {ill, ill, ill, ill, ill}},
    // numbers the configuration does not have
    {kRef, 0x600, false, {ill, ill, ill, ill, ill}},
    {kRef, 0xc00, false, {ill, ill, ill, ill, ill}},
};

class PermissionMatrix : public ::testing::TestWithParam<matrix_row> {};

TEST_P(PermissionMatrix, Outcome) {
  const matrix_row& r = GetParam();
  csr_hart_t h(r.isa, "MSU");
  for (int m = 0; m < 5; m++) {
    h.mode(kModes[m].prv, kModes[m].v);
    EXPECT_STREQ(access_name(try_access(h, r.number, r.write)), access_name(r.expected[m]))
        << kModes[m].name;
  }
}

INSTANTIATE_TEST_SUITE_P(Csrs, PermissionMatrix, ::testing::ValuesIn(kMatrix), [](const auto& info) {
  char buf[64];
  snprintf(buf, sizeof buf, "%s_%03llx_%s", info.param.isa == kH ? "h" : "ref",
           static_cast<unsigned long long>(info.param.number), info.param.write ? "w" : "r");
  return std::string(buf);
});

// Without H in misa, a hypervisor number is illegal in M-mode too; without S
// the delegation registers are.
TEST(Permissions, MissingLettersAreIllegalInMachineMode) {
  csr_hart_t h(kRef, "MSU");
  const insn_t insn(0x64302573);  // csrr a0, htval
  EXPECT_THROW(h.st()->mtval2->verify_permissions(insn, false), trap_illegal_instruction);
  EXPECT_THROW(basic_csr_t(h.hart.get(), 0x643, 0).verify_permissions(insn, false),
               trap_illegal_instruction);
  csr_hart_t m_only(kRef, "M");
  EXPECT_THROW(m_only.st()->medeleg->verify_permissions(insn, false), trap_illegal_instruction);
  EXPECT_THROW(m_only.st()->mideleg->verify_permissions(insn, true), trap_illegal_instruction);
}

// The user counter views: mcounteren, hcounteren and scounteren bit 0 for
// cycle.
TEST(Permissions, CounterEnables) {
  struct counter_case {
    reg_t prv;
    bool v;
    bool m, h, s;
    A expected;
  } cases[] = {
      {0, false, false, true, true, ill}, {0, false, true, true, false, ill},
      {0, false, true, false, true, ok},  {0, true, false, true, true, ill},
      {0, true, true, false, true, vir},  {0, true, true, true, false, vir},
      {0, true, true, true, true, ok},    {1, true, false, true, true, ill},
      {1, true, true, false, false, vir}, {1, true, true, true, false, ok},
      {1, false, false, true, true, ill}, {1, false, true, false, false, ok},
      {3, false, false, false, false, ok},
  };
  for (const auto& c : cases) {
    csr_hart_t h("rv64imach_zicntr_zicsr_zifencei", "MSU");
    h.write(0x306, c.m ? 1 : 0);
    h.write(0x606, c.h ? 1 : 0);
    h.write(0x106, c.s ? 1 : 0);
    h.mode(c.prv, c.v);
    EXPECT_STREQ(access_name(try_access(h, 0xc00, false)), access_name(c.expected))
        << "prv " << c.prv << " v " << c.v << " m " << c.m << " h " << c.h << " s " << c.s;
  }
}

TEST(Permissions, FloatingPointNeedsFsOn) {
  csr_hart_t h("rv64imafch_zicsr_zifencei", "MSU");
  EXPECT_EQ(try_access(h, 0x002, false), ill);  // FS Off at reset
  h.write(0x300, h.read(0x300) | (reg_t(1) << 13));
  EXPECT_EQ(try_access(h, 0x002, false), ok);
  EXPECT_EQ(try_access(h, 0x003, true), ok);
  // Under V, vsstatus.FS must be on as well.
  h.mode(1, true);
  EXPECT_EQ(try_access(h, 0x001, false), ill);
  h.st()->vsstatus->write(reg_t(1) << 13);
  EXPECT_EQ(try_access(h, 0x001, false), ok);
}

// With Zfinx the floating-point CSRs ignore FS, and the state enables gate
// them at each lower level.
TEST(Permissions, ZfinxUsesStateEnables) {
  csr_hart_t plain("rv64imac_zfinx_zicsr_zifencei", "MSU");
  plain.mode(0, false);
  EXPECT_EQ(try_access(plain, 0x002, true), ok);
  plain->enable_log_commits();
  plain.write(0x001, 0x1f);
  EXPECT_EQ(plain.read(0x300) & 0x6000, 0u);  // FS not dirtied
  EXPECT_FALSE(plain.logged(0x300));

  csr_hart_t h("rv64imach_zfinx_zicsr_zifencei_smstateen", "MSU");
  h.mode(1, false);
  EXPECT_EQ(try_access(h, 0x002, false), ill);  // mstateen0.FCSR clear
  h.write(0x30c, 0x2);
  EXPECT_EQ(try_access(h, 0x002, false), ok);
  h.mode(0, false);
  EXPECT_EQ(try_access(h, 0x002, false), ill);  // sstateen0.FCSR clear
  h.mode(1, true);
  EXPECT_EQ(try_access(h, 0x002, false), vir);  // hstateen0.FCSR clear
  h.st()->hstateen[0]->write(0x2);
  EXPECT_EQ(try_access(h, 0x002, false), ok);
  h.mode(0, true);
  EXPECT_EQ(try_access(h, 0x002, false), vir);  // sstateen0.FCSR clear, under V
}

TEST(Permissions, SatpUnderTvmAndVtvm) {
  csr_hart_t h(kH, "MSU");
  h.write(0x300, h.read(0x300) | (reg_t(1) << 20));  // TVM
  h.mode(1, false);
  EXPECT_EQ(try_access(h, 0x180, false), ill);
  EXPECT_EQ(try_access(h, 0x680, false), ill);
  h.mode(1, true);  // VS-mode ignores TVM, looks at VTVM
  EXPECT_EQ(try_access(h, 0x180, false), ok);
  h.write(0x600, reg_t(1) << 20);
  EXPECT_EQ(try_access(h, 0x180, false), vir);
  h.mode(3, false);
  EXPECT_EQ(try_access(h, 0x180, true), ok);
}

// stimecmp needs STCE and the counter enables of time (TM); without Zicntr
// TM cannot be set, so below M it is illegal, and the check does not fail.
TEST(Permissions, Stimecmp) {
  csr_hart_t h("rv64imach_zicntr_zicsr_zifencei_sstc", "MSU");
  h.mode(1, false);
  EXPECT_EQ(try_access(h, 0x14d, true), ill);  // mcounteren.TM clear
  h.write(0x306, 0x2);
  EXPECT_EQ(try_access(h, 0x14d, true), ok);
  h.mode(1, true);
  EXPECT_EQ(try_access(h, 0x14d, true), vir);  // hcounteren.TM clear
  h.write(0x606, 0x2);
  EXPECT_EQ(try_access(h, 0x14d, true), ok);
  h.mode(3, false);
  h.write(0x30a, 0);  // STCE clear: M still reaches it
  EXPECT_EQ(try_access(h, 0x14d, true), ok);
  h.mode(1, false);
  EXPECT_EQ(try_access(h, 0x14d, true), ill);

  csr_hart_t no_zicntr("rv64imaczicsr_zifencei_sstc", "MSU");
  no_zicntr.write(0x306, kAllOnes);
  no_zicntr.mode(1, false);
  EXPECT_EQ(try_access(no_zicntr, 0x14d, true), ill);
  no_zicntr.mode(3, false);
  EXPECT_EQ(try_access(no_zicntr, 0x14d, true), ok);
}

TEST(Permissions, StateEnables) {
  csr_hart_t h("rv64imachzicsr_zifencei_smstateen", "MSU");
  h.mode(1, false);
  EXPECT_EQ(try_access(h, 0x10c, false), ill);  // mstateen0.SE clear
  EXPECT_EQ(try_access(h, 0x60c, false), ill);
  EXPECT_EQ(try_access(h, 0x10a, false), ill);  // senvcfg needs mstateen0.ENVCFG
  h.write(0x30c, (reg_t(1) << 63) | (reg_t(1) << 62));
  EXPECT_EQ(try_access(h, 0x10c, false), ok);
  EXPECT_EQ(try_access(h, 0x10a, false), ok);
  h.mode(1, true);
  EXPECT_EQ(try_access(h, 0x10c, false), vir);  // hstateen0.SE clear
  EXPECT_EQ(try_access(h, 0x10a, false), vir);  // hstateen0.ENVCFG clear
  h.st()->hstateen[0]->write((reg_t(1) << 63) | (reg_t(1) << 62));
  EXPECT_EQ(try_access(h, 0x10c, false), ok);
  EXPECT_EQ(try_access(h, 0x10a, false), ok);
}

TEST(Permissions, SrmcfgIgnoresTheNumbersPrivilege) {
  csr_hart_t h("rv64imachzicsr_zifencei_ssqosid", "MSU");
  const A expected[5] = {ok, ok, ill, vir, vir};
  for (int m = 0; m < 5; m++) {
    h.mode(kModes[m].prv, kModes[m].v);
    EXPECT_EQ(try_access(h, 0x181, true), expected[m]) << kModes[m].name;
  }
}

TEST(Permissions, SeedNeedsAWriteAndZkr) {
  csr_hart_t h("rv64imaczicsr_zifencei_zkr", "MSU");
  EXPECT_EQ(try_access(h, 0x015, false), ill);  // csrrs with rs1 = x0
  EXPECT_EQ(try_access(h, 0x015, true), ok);
  const reg_t v = h.read(0x015);
  EXPECT_EQ(v >> 16, 0x8000u);  // OPST = ES16, bits 29:16 zero
  h.mode(1, false);
  EXPECT_EQ(try_access(h, 0x015, true), ill);  // SSEED clear
  h.mode(0, false);
  EXPECT_EQ(try_access(h, 0x015, true), ill);  // USEED clear
}

TEST(Permissions, IndirectWindowsShowNothing) {
  csr_hart_t h("rv64imachzicsr_zifencei_smcsrind_sscsrind", "MSU");
  for (reg_t sel : {0, 1, 0x30}) {
    h.write(0x350, sel);
    EXPECT_EQ(try_access(h, 0x351, false), ill);
  }
  h.mode(1, true);
  EXPECT_EQ(try_access(h, 0x151, false), vir);
  h.mode(1, false);
  EXPECT_EQ(try_access(h, 0x151, false), ill);
}

}  // namespace
