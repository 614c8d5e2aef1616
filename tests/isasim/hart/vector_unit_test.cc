// Vector unit state: reset, vector type and length, element access.
#include <gtest/gtest.h>

#include <array>

#include "hart_fixture.h"
#include "riscv/trap.h"

namespace {

// CSR numbers passed to get_csr and put_csr, and looked up in csr_map to show that a hart without
// V never registers them.
constexpr int kVstart = 0x008, kVxsat = 0x009, kVxrm = 0x00a, kVcsr = 0x00f;
constexpr int kVl = 0xc20, kVtype = 0xc21, kVlenb = 0xc22;

// vtype value: SEW field (log2(SEW) - 3) in bits 5:3, LMUL field in 2:0.
constexpr reg_t vtype_of(unsigned sew, int lmul_log2) {
  // sew_field rises until 8 << field reaches sew, so 8→0, 16→1, 32→2, 64→3 and 128→4. A
  // non-power-of-two would round up. lmul_log2 is masked to three bits as two's complement: -3
  // gives 5 and -4 gives 4.
  unsigned sew_field = 0;
  while ((8u << sew_field) < sew) sew_field++;
  return (reg_t(sew_field) << 3) | (reg_t(lmul_log2) & 7);
}

TEST(VectorUnit, ResetLeavesTheIllegalTypeAndZeroRegisters) {
  for (unsigned xlen : {32u, 64u}) {
    test_hart_t h(xlen == 64 ? "rv64gcv" : "rv32gcv");
    vectorUnit_t& vu = h->VU();
    EXPECT_EQ(vu.VLEN, 128u);
    EXPECT_EQ(vu.ELEN, 64u);
    EXPECT_EQ(vu.vlenb, 16u);
    EXPECT_EQ(h->get_csr(kVtype), reg_t(1) << (xlen - 1));
    EXPECT_EQ(h->get_csr(kVl), 0u);
    EXPECT_EQ(h->get_csr(kVstart), 0u);
    EXPECT_EQ(h->get_csr(kVlenb), 16u);
    EXPECT_EQ(h->get_csr(kVxrm), 0u);
    EXPECT_EQ(h->get_csr(kVxsat), 0u);
    EXPECT_EQ(h->get_csr(kVcsr), 0u);
    EXPECT_TRUE(vu.vill);
    EXPECT_EQ(vu.vlmax, 0u);
    EXPECT_EQ(vu.vsew, 1024u);
    EXPECT_EQ(vu.vflmul, 0.5f);
    ASSERT_NE(vu.reg_file, nullptr);
    for (int i = 0; i < 32 * 16; i++) ASSERT_EQ(vu.reg_file[i], 0) << i;
  }
}

TEST(VectorUnit, HartWithoutVectorsHasNoVectorCsrs) {
  test_hart_t h("rv64imaczicsr_zifencei");
  EXPECT_EQ(h->VU().VLEN, 0u);
  EXPECT_EQ(h->VU().reg_file, nullptr);
  for (int n : {kVstart, kVxsat, kVxrm, kVcsr, kVl, kVtype, kVlenb})
    EXPECT_EQ(h->get_state()->csr_map.count(n), 0u) << std::hex << n;
}

// The reference vu stays usable across h->reset(). The earlier set_vl and element write must both
// be undone by reset, so vl reads 0 and the byte reads 0 again.
TEST(VectorUnit, SecondResetGivesFreshZeroedState) {
  test_hart_t h("rv64gcv");
  vectorUnit_t& vu = h->VU();
  vu.set_vl(1, 1, 7, vtype_of(8, 0));
  vu.elt<uint8_t>(3, 2, true) = 0x5a;
  h->reset();
  EXPECT_TRUE(vu.vill);
  EXPECT_EQ(h->get_csr(kVl), 0u);
  EXPECT_EQ(vu.elt<uint8_t>(3, 2), 0);
}

struct vl_case {
  const char* what;
  reg_t vlen, elen;
  reg_t type;
  int rd, rs1;
  reg_t avl;
  reg_t vl_before;  // set first through a legal SEW-8, LMUL-1 request
  bool vill;
  reg_t vlmax, vl;
};
void PrintTo(const vl_case& c, std::ostream* os) { *os << c.what; }

class VectorSetVl : public ::testing::TestWithParam<vl_case> {};

TEST_P(VectorSetVl, TypeAndLength) {
  const vl_case& c = GetParam();
  test_hart_t h("rv64gcv");
  vectorUnit_t& vu = h->VU();
  // The fixture's default unit is VLEN 128, ELEN 64, so init and reset run only for other
  // geometries.
  if (c.vlen != 128 || c.elen != 64) {
    vu.init(h.hart.get(), c.vlen, c.elen);
    vu.reset();
  }
  // A SEW-8, LMUL-1 request has vlmax = VLEN / 8. With vl_before 5 and VLEN 128, vl becomes min(5,
  // 16) = 5, which the following assertion confirms.
  vu.set_vl(1, 1, c.vl_before, vtype_of(8, 0));
  ASSERT_EQ(h->get_csr(kVl), std::min<reg_t>(c.vl_before, c.vlen / 8));
  // vstart is made nonzero so the expectation below can show that set_vl clears it.
  h->put_csr(kVstart, 3);

  EXPECT_EQ(vu.set_vl(c.rd, c.rs1, c.avl, c.type), c.vl) << c.what;
  EXPECT_EQ(vu.vill, c.vill) << c.what;
  EXPECT_EQ(vu.vlmax, c.vlmax) << c.what;
  EXPECT_EQ(h->get_csr(kVl), c.vl) << c.what;
  EXPECT_EQ(h->get_csr(kVstart), 0u) << c.what;
  // An illegal request leaves vtype as bit 63 alone. A legal one keeps the exact requested value,
  // including bits 7:6.
  EXPECT_EQ(h->get_csr(kVtype), c.vill ? reg_t(1) << 63 : c.type) << c.what;
}

// vlmax = VLEN × LMUL / SEW: 128 × 8 / 32 = 32, and 128 / 8 / 8 = 2. A fractional LMUL is legal
// only while SEW ≤ ELEN × LMUL: 64 / 8 = 8 admits SEW 8 but not 16, and at ELEN 32, LMUL 1/4
// allows 8 while 1/8 does not. When rd and rs1 are both x0 the old vl 5 is kept, capped by the new
// vlmax (128 / 64 = 2). Rows are named by index because their descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, VectorSetVl,
    ::testing::Values(
        // VLEN 128, ELEN 64
        vl_case{"avl above vlmax", 128, 64, vtype_of(8, 0), 1, 1, 20, 5, false, 16, 16},
        vl_case{"avl below vlmax", 128, 64, vtype_of(8, 0), 1, 1, 9, 5, false, 16, 9},
        vl_case{"rd set, rs1 x0: vlmax", 128, 64, vtype_of(8, 0), 1, 0, 3, 5, false, 16, 16},
        vl_case{"rd and rs1 x0: keep vl", 128, 64, vtype_of(8, 0), 0, 0, 3, 5, false, 16, 5},
        vl_case{"keep vl, capped by vlmax", 128, 64, vtype_of(64, 0), 0, 0, 3, 5, false, 2, 2},
        vl_case{"SEW 32 LMUL 8", 128, 64, vtype_of(32, 3), 1, 1, 100, 5, false, 32, 32},
        vl_case{"SEW 8 LMUL 1/8", 128, 64, vtype_of(8, -3), 1, 1, 100, 5, false, 2, 2},
        vl_case{"SEW 16 LMUL 1/8", 128, 64, vtype_of(16, -3), 1, 1, 100, 5, true, 0, 0},
        vl_case{"LMUL field 4", 128, 64, vtype_of(8, -4), 1, 1, 100, 5, true, 0, 0},
        vl_case{"SEW 128 above ELEN", 128, 64, vtype_of(128, 0), 1, 1, 100, 5, true, 0, 0},
        vl_case{"bit 8 set", 128, 64, vtype_of(8, 0) | 0x100, 1, 1, 100, 5, true, 0, 0},
        vl_case{"vill bit set", 128, 64, vtype_of(8, 0) | (reg_t(1) << 63), 1, 1, 100, 5, true, 0, 0},
        vl_case{"tail and mask agnostic kept", 128, 64, vtype_of(16, 1) | 0xc0, 1, 1, 100, 5, false, 16, 16},
        // VLEN 256, ELEN 32
        vl_case{"SEW 32 LMUL 1, wide", 256, 32, vtype_of(32, 0), 1, 1, 100, 5, false, 8, 8},
        vl_case{"SEW 64 above ELEN 32", 256, 32, vtype_of(64, 0), 1, 1, 100, 5, true, 0, 0},
        vl_case{"SEW 8 LMUL 1/4 at ELEN 32", 256, 32, vtype_of(8, -2), 1, 1, 100, 5, false, 8, 8},
        vl_case{"SEW 8 LMUL 1/8 at ELEN 32", 256, 32, vtype_of(8, -3), 1, 1, 100, 5, true, 0, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The config flag must be set before the processor is built, so the hart is constructed by hand
// here. When the flag is off, an identical vtype skips recomputing vlmax and the overwritten 3
// becomes vl. When it is on, vlmax is worked out again as 16.
TEST(VectorUnit, UnchangedTypeKeepsVlmaxUnlessAlwaysUpdated) {
  for (bool always : {false, true}) {
    cfg_t cfg = test_hart_t::make_cfg("rv64gcv", "MSU");
    cfg.always_update_vtype = always;
    test_sim_t sim(cfg);
    processor_t hart("rv64gcv", "MSU", &cfg, &sim, 0, false, stderr, std::cout);
    vectorUnit_t& vu = hart.VU();
    vu.set_vl(1, 1, 100, vtype_of(8, 0));
    ASSERT_EQ(vu.vlmax, 16u);
    vu.vlmax = 3;  // stand-in for a stale decode
    EXPECT_EQ(vu.set_vl(1, 1, 100, vtype_of(8, 0)), always ? 16u : 3u);
  }
}

// An element lives in register base + index / (VLEN / SEW), at slot index % (VLEN / SEW). For
// 8-byte elements that is 4 + 5 / 2 = 6, slot 1, bytes 6 × 16 + 8 to + 15. The later reads
// reinterpret those bytes little-endian: bytes 14 and 15 of register 6 form 0x0807.
TEST(VectorUnit, ElementsSpanTheRegisterGroup) {
  test_hart_t h("rv64gcv");
  vectorUnit_t& vu = h->VU();
  vu.set_vl(1, 1, 2, vtype_of(64, 0));
  // 8-byte elements at VLEN 128: register 4, index 5 is register 6, slot 1.
  vu.elt<uint64_t>(4, 5, true) = 0x0807060504030201ull;
  for (int i = 0; i < 8; i++) EXPECT_EQ(vu.reg_file[6 * 16 + 8 + i], i + 1);
  EXPECT_EQ(vu.elt<uint8_t>(6, 8), 1);
  EXPECT_EQ(vu.elt<int16_t>(6, 7), 0x0807);
  EXPECT_EQ(vu.elt<uint32_t>(5, 6), 0x04030201u);  // register 5 + 6/4 = 6, slot 2
  EXPECT_EQ(vu.elt<float64_t>(6, 1).v, 0x0807060504030201ull);
}

// Log keys are (register << 4) | 2, so register 3 gives 0x32. No entry appears before
// enable_log_commits, and a read through elt with false adds none either.
TEST(VectorUnit, ElementWritesAreLoggedWhileCommitLogging) {
  test_hart_t h("rv64gcv");
  vectorUnit_t& vu = h->VU();
  vu.set_vl(1, 1, 2, vtype_of(32, 0));
  vu.elt<uint32_t>(2, 5, true) = 1;  // register 3
  EXPECT_TRUE(h->get_state()->reg_write_log.empty());
  h->enable_log_commits();
  vu.elt<uint32_t>(2, 1, false);
  EXPECT_TRUE(h->get_state()->reg_write_log.empty());
  vu.elt<uint32_t>(2, 5, true) = 1;
  ASSERT_EQ(h->get_state()->reg_write_log.size(), 1u);
  ASSERT_EQ(h->get_state()->reg_write_log.count((3 << 4) | 2), 1u);

  // A 32-byte group at LMUL 2 starting in register 8 covers registers 8, 9.
  vu.set_vl(1, 1, 2, vtype_of(32, 1));
  // set_vl's own CSR writes land in the same log, so the log is cleared to count only the group
  // write.
  h->get_state()->reg_write_log.clear();  // drop the CSR writes of set_vl
  // Four uint64_t make 32 bytes starting at register 8, so the group spans registers 8 and 9.
  // Element [3] sits at byte 24, which is register 9, slot 1. Both registers are logged, once
  // each.
  vu.elt_group<std::array<uint64_t, 4>>(8, 0, true)[3] = 7;
  EXPECT_EQ(h->get_state()->reg_write_log.size(), 2u);
  EXPECT_EQ(h->get_state()->reg_write_log.count((8 << 4) | 2), 1u);
  EXPECT_EQ(h->get_state()->reg_write_log.count((9 << 4) | 2), 1u);
  EXPECT_EQ(vu.elt<uint64_t>(9, 1), 7u);
}

// At LMUL 2 the group of 16 bytes with index 1 starts at byte 16, which is the first byte of
// register 11.
TEST(VectorUnit, ElementGroupsWithinTheRegisterGroup) {
  test_hart_t h("rv64gcv");
  vectorUnit_t& vu = h->VU();
  vu.set_vl(1, 1, 4, vtype_of(32, 1));  // LMUL 2
  auto& g = vu.elt_group<std::array<uint32_t, 4>>(10, 1, true);
  g[0] = 0xa1;
  EXPECT_EQ(vu.elt<uint32_t>(11, 0), 0xa1u);  // group 1 is wholly the second register
}

// At LMUL 1 the register group is 16 bytes, so group 0 fits, while group 1 would start past the
// group and must hit the assertion whose text contains "elt_group_size".
TEST(VectorUnitDeathTest, GroupBeyondTheRegisterGroupAsserts) {
  test_hart_t h("rv64gcv");
  vectorUnit_t& vu = h->VU();
  vu.set_vl(1, 1, 4, vtype_of(32, 0));  // LMUL 1
  using group_t = std::array<uint32_t, 4>;
  vu.elt_group<group_t>(10, 0);
  EXPECT_DEATH(vu.elt_group<group_t>(10, 1), "elt_group_size");
}

// Without V, vsew is never set and stays 0, so any element access asserts.
TEST(VectorUnitDeathTest, ElementAccessBeforeResetAsserts) {
  test_hart_t h("rv64imac");
  EXPECT_DEATH(h->VU().elt<uint8_t>(0, 0), "vsew != 0");
}

}  // namespace
