// Hypervisor loads, stores and fences; cache-block operations with their
// envcfg gates; wait-on-reservation-set; load-acquire and store-release:
// through the hart, privilege and virtualisation set directly.
#include <gtest/gtest.h>

#include "intext_fixture.h"

namespace {

// The default hart: RV64 with the hypervisor extension, Zicsr and both cache-block extensions; its
// string has no Zawrs, yet the wrs table below runs on it.
constexpr const char* kH64 = "rv64imach_zicsr_zicbom_zicboz";

// The expected result of one instruction: no trap, illegal instruction (cause 2) or virtual
// instruction (cause 22).
enum outcome_t { OK, ILLEGAL, VIRTUAL };

// Checks a trap-or-not result against want, and both trap kinds must report the raw instruction
// bits in tval. A failed ASSERT leaves only this helper, so the calling test keeps running.
void expect_outcome(const std::optional<trap_seen_t>& t, outcome_t want, uint32_t bits, const std::string& what) {
  switch (want) {
    case OK: EXPECT_FALSE(t.has_value()) << what; break;
    case ILLEGAL:
      ASSERT_TRUE(t.has_value()) << what;
      EXPECT_EQ(t->cause, 2u) << what;
      EXPECT_EQ(t->tval, bits) << what;
      break;
    case VIRTUAL:
      ASSERT_TRUE(t.has_value()) << what;
      EXPECT_EQ(t->cause, 22u) << what;
      EXPECT_EQ(t->tval, bits) << what;
      break;
  }
}

// ---- hypervisor ------------------------------------------------------------------------
TEST(Hypervisor, LoadsAndStoresByPrivilege) {
  intcore_fixture_t f(kH64);
  const reg_t a = RAM + 0x300;
  // Memory is little-endian, so the byte is 0x98, the half 0xba98 and the word 0xfedcba98, each
  // with its top bit set. The signed loads below therefore sign-extend and the unsigned ones
  // zero-extend.
  f.wr_mem<uint64_t>(a, 0x80000000fedcba98);
  f.x(10) = a;
  struct load_case {
    uint32_t match;
    reg_t want;
  };
  const load_case loads[] = {
      {INSN_hlv_b, 0xffffffffffffff98}, {INSN_hlv_bu, 0x98},        {INSN_hlv_h, 0xffffffffffffba98},
      {INSN_hlv_hu, 0xba98},            {INSN_hlv_w, 0xfffffffffedcba98}, {INSN_hlv_wu, 0xfedcba98},
      {INSN_hlv_d, 0x80000000fedcba98}, {INSN_hlvx_hu, 0xba98},       {INSN_hlvx_wu, 0xfedcba98},
  };
  // HS mode (S, not virtualised) may use the hypervisor loads and stores without hstatus.HU, and
  // each load reads the value stored at a.
  f.hart->set_privilege(PRV_S, false);  // HS
  for (const auto& l : loads) {
    f.x(12) = 0;
    // pc is reset so that every load runs at the first pc.
    f.st().pc = f.start;
    f.exec(with_regs(l.match, 12, 10));
    EXPECT_EQ(f.x(12), l.want) << std::hex << l.match;
  }
  f.x(11) = 0x1122334455667788;
  // hsv.h replaces only the low half, so 0xba98 becomes 0x7788. hsv.d then writes all eight bytes.
  f.exec(with_regs(INSN_hsv_h, 0, 10, 11));
  EXPECT_EQ(f.rd_mem<uint64_t>(a), 0x80000000fedc7788u);
  f.exec(with_regs(INSN_hsv_d, 0, 10, 11));
  EXPECT_EQ(f.rd_mem<uint64_t>(a), 0x1122334455667788u);
  // Only the two hypervisor stores enter the store trace, and the nine loads add nothing.
  EXPECT_EQ(f.sim.store_trace.size(), 2u);

  // U mode: refused without hstatus.HU, performed with it.
  f.hart->set_privilege(PRV_U, false);
  const uint32_t hlvw = with_regs(INSN_hlv_w, 12, 10);
  expect_outcome(f.try_exec(hlvw), ILLEGAL, hlvw, "U without HU");
  f.st().hstatus->write(f.st().hstatus->read() | HSTATUS_HU);
  f.x(12) = 0;
  // With HU set the load succeeds and reads the low word left by hsv.d, 0x55667788. Its bit 31 is
  // clear, so no sign extension shows.
  expect_outcome(f.try_exec(hlvw), OK, hlvw, "U with HU");
  EXPECT_EQ(f.x(12), 0x55667788u);
  // Virtualised: virtual instruction.
  f.hart->set_privilege(PRV_S, true);
  const uint32_t hlvb = with_regs(INSN_hlv_b, 12, 10);
  expect_outcome(f.try_exec(hlvb), VIRTUAL, hlvb, "VS");
  // rd = x0 still performs the access, which can fault.
  f.hart->set_privilege(PRV_S, false);
  // 0x1000 lies outside memory, so even with rd = x0 the load raises a load access fault (cause 5)
  // with that address in tval.
  f.x(10) = 0x1000;
  const auto t = f.try_exec(with_regs(INSN_hlv_d, 0, 10));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 5u);
  EXPECT_EQ(t->tval, 0x1000u);
}

// A guest page that is executable but not readable: hlvx reads it, hlv
// faults (the VS-stage walk at hstatus.SPVP = 0, so a user page).
TEST(Hypervisor, HlvxReadsAnExecuteOnlyGuestPage) {
  intcore_fixture_t f(kH64);
  const reg_t root = RAM + 0x10000;
  // Entry 2 of the Sv39 root, selected by address bits 38:30 equal to 2, is a 1 GiB leaf with V,
  // X, U and A set and R and W clear. The test relies on RAM + 0x300 lying in that gigabyte.
  f.wr_mem<uint64_t>(root + 8 * 2, ((RAM >> 12) << 10) | 0x01 | 0x08 | 0x10 | 0x40);  // V X U A
  // vsatp takes MODE 8 (Sv39) in bits 63:60 and the root page number in its low bits.
  f.st().vsatp->write((reg_t(8) << 60) | (root >> 12));
  f.hart->set_privilege(PRV_S, false);
  const reg_t a = RAM + 0x300;
  f.wr_mem<uint32_t>(a, 0xcafe1234);
  f.x(10) = a;
  // hlvx needs execute permission rather than read permission, so both widths can read the page.
  f.exec(with_regs(INSN_hlvx_hu, 12, 10));
  EXPECT_EQ(f.x(12), 0x1234u);
  f.exec(with_regs(INSN_hlvx_wu, 12, 10));
  EXPECT_EQ(f.x(12), 0xcafe1234u);
  f.x(12) = 0;
  // hlv needs read permission, so the VS-stage walk raises a load page fault (cause 13) with the
  // guest address in tval, and rd keeps its 0.
  const auto t = f.try_exec(with_regs(INSN_hlv_hu, 12, 10));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 13u);
  EXPECT_EQ(t->tval, a);
  EXPECT_EQ(f.x(12), 0u);
}

TEST(Hypervisor, ExtensionXlenAndFences) {
  intcore_fixture_t n("rv64imac_zicsr");
  const uint32_t hlvb = with_regs(INSN_hlv_b, 12, 10);
  // Without H in the ISA string, hlv.b is illegal.
  expect_outcome(n.try_exec(hlvb), ILLEGAL, hlvb, "no H");
  intcore_fixture_t r32("rv32imach_zicsr");
  const uint32_t hsvd = with_regs(INSN_hsv_d, 0, 10, 11);
  // hsv.d exists only at XLEN 64, so an RV32 hart with H refuses it.
  expect_outcome(r32.try_exec(hsvd), ILLEGAL, hsvd, "hsv.d at XLEN 32");

  struct fence_case {
    uint32_t bits;
    reg_t prv;
    bool virt, tvm;
    outcome_t want;
  };
  // The rows encode these rules. In HS, hfence.gvma is illegal when mstatus.TVM is set but allowed
  // in M, and hfence.vvma ignores TVM. Both fences are illegal in U and raise a
  // virtual-instruction trap from VS or VU.
  const fence_case cases[] = {
      {INSN_hfence_gvma, PRV_S, false, true, ILLEGAL},  {INSN_hfence_vvma, PRV_S, false, true, OK},
      {INSN_hfence_gvma, PRV_S, false, false, OK},      {INSN_hfence_gvma, PRV_M, false, true, OK},
      {INSN_hfence_vvma, PRV_U, false, false, ILLEGAL}, {INSN_hfence_gvma, PRV_U, false, false, ILLEGAL},
      {INSN_hfence_vvma, PRV_S, true, false, VIRTUAL},  {INSN_hfence_gvma, PRV_U, true, false, VIRTUAL},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh hart, so no mstatus bit or privilege carries over from the row before.
    intcore_fixture_t f(kH64);
    if (c.tvm) f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_TVM);
    f.hart->set_privilege(c.prv, c.virt);
    expect_outcome(f.try_exec(c.bits), c.want, c.bits,
                   std::to_string(c.bits) + " prv " + std::to_string(c.prv) + (c.virt ? " V" : ""));
  }
}

// ---- cache-block operations ---------------------------------------------------------------
struct cbo_tracer_t : memtracer_t {
  // Claiming interest in every range makes the MMU report each cache-block operation. Ordinary
  // accesses are ignored, and only clean_invalidate calls are recorded.
  bool interested_in_range(reg_t, reg_t, access_type) override { return true; }
  void trace(reg_t, size_t, access_type) override {}
  void clean_invalidate(reg_t addr, size_t bytes, bool clean, bool inval) override {
    calls.push_back({addr, bytes, clean, inval});
  }
  struct call_t {
    reg_t addr;
    size_t bytes;
    bool clean, inval;
  };
  // One entry is kept per clean_invalidate call, in the order of the calls.
  std::vector<call_t> calls;
};

struct gate_case {
  reg_t prv;
  bool virt;
  bool m, s, h;  // the field set in menvcfg, senvcfg, henvcfg
  outcome_t want;
};

// The rows encode these rules. M is always allowed, and below M a clear menvcfg field is always
// illegal. In HS the menvcfg field alone is enough, while in U senvcfg must be set too or the
// instruction is illegal. In VS a clear henvcfg field gives a virtual-instruction trap, and in VU
// a clear henvcfg or senvcfg field does.
const gate_case kGate[] = {
    {PRV_M, false, false, false, false, OK},     {PRV_S, false, false, true, true, ILLEGAL},
    {PRV_S, false, true, false, false, OK},      {PRV_U, false, true, false, true, ILLEGAL},
    {PRV_U, false, true, true, false, OK},       {PRV_S, true, true, true, false, VIRTUAL},
    {PRV_S, true, false, true, true, ILLEGAL},   {PRV_S, true, true, false, true, OK},
    {PRV_U, true, true, false, true, VIRTUAL},   {PRV_U, true, true, true, true, OK},
    {PRV_U, true, false, true, true, ILLEGAL},   {PRV_U, true, true, true, false, VIRTUAL},
};

// Each gate row runs with each instruction index 0 to 3, which are clean, flush, inval and zero in
// the order of match below, giving 48 cases.
class CboGate : public ::testing::TestWithParam<std::tuple<gate_case, int>> {};

TEST_P(CboGate, PrivilegeAndEnvcfgFields) {
  const auto& [g, which] = GetParam();
  const uint32_t match[4] = {INSN_cbo_clean, INSN_cbo_flush, INSN_cbo_inval, INSN_cbo_zero};
  // clean and flush share CBCFE. Bit 4 sets the CBIE field to 1, which is the shift that CBIE uses
  // further down, and zero uses CBZE.
  const reg_t field[4] = {ENVCFG_CBCFE, ENVCFG_CBCFE, reg_t(1) << 4, ENVCFG_CBZE};
  intcore_fixture_t f(kH64);
  cbo_tracer_t tracer;
  f.mmu().register_memtracer(&tracer);
  // Sets or clears only the instruction's own field and keeps the register's other bits.
  auto set = [&](const auto& csr, bool on) {
    csr->write(on ? (csr->read() | field[which]) : (csr->read() & ~field[which]));
  };
  set(f.st().menvcfg, g.m);
  set(f.st().senvcfg, g.s);
  set(f.st().henvcfg, g.h);
  f.hart->set_privilege(g.prv, g.virt);
  // 0x4c0 is 19 times 64, so the block is 64-byte aligned when RAM is, and the address at +0x13
  // falls inside it.
  const reg_t block = RAM + 0x4c0;
  f.wr_mem<uint64_t>(block, ~0ull);
  f.x(10) = block + 0x13;
  const uint32_t bits = with_regs(match[which], 0, 10);
  expect_outcome(f.try_exec(bits), g.want, bits, "cbo " + std::to_string(which));
  // A refused instruction must neither reach the tracer nor touch memory.
  if (g.want != OK) {
    EXPECT_TRUE(tracer.calls.empty());
    EXPECT_EQ(f.rd_mem<uint64_t>(block), ~0ull);
    return;
  }
  // cbo.zero clears the block with stores rather than through clean_invalidate.
  if (which == 3) {
    EXPECT_EQ(f.rd_mem<uint64_t>(block), 0u);
    EXPECT_TRUE(tracer.calls.empty());
    return;
  }
  ASSERT_EQ(tracer.calls.size(), 1u);
  // The tracer receives the unaligned register address unchanged, together with the 64-byte block
  // size.
  EXPECT_EQ(tracer.calls[0].addr, block + 0x13);
  EXPECT_EQ(tracer.calls[0].bytes, 64u);
  // inval is set for flush and for inval, and clear for clean.
  EXPECT_TRUE(tracer.calls[0].inval == (which != 0));
  // cbo.inval flushes below M and only invalidates in M.
  EXPECT_TRUE(tracer.calls[0].clean == (which != 2 || g.prv != PRV_M));
  EXPECT_EQ(f.rd_mem<uint64_t>(block), ~0ull) << "memory never changes";
}

INSTANTIATE_TEST_SUITE_P(Table, CboGate, ::testing::Combine(::testing::ValuesIn(kGate), ::testing::Range(0, 4)));

TEST(Cbo, ZeroWritesTheBlockByteByByteAndInvalFieldValues) {
  intcore_fixture_t f(kH64);
  // Commit logging fills mem_write_log, which is counted below.
  f.hart->enable_log_commits();
  const reg_t block = RAM + 0x1000;
  // Sixteen doublewords of ones starting at block - 32 leave 32 bytes on each side of the 64-byte
  // block.
  for (reg_t i = 0; i < 128; i += 8) f.wr_mem<uint64_t>(block - 32 + i, ~0ull);
  // This is the last byte of the block, and the whole aligned block is still cleared.
  f.x(10) = block + 0x3f;
  f.exec(with_regs(INSN_cbo_zero, 0, 10));
  for (reg_t i = 0; i < 64; i += 8) EXPECT_EQ(f.rd_mem<uint64_t>(block + i), 0u);
  EXPECT_EQ(f.rd_mem<uint64_t>(block - 8), ~0ull);
  EXPECT_EQ(f.rd_mem<uint64_t>(block + 64), ~0ull);
  // There is one write-log entry and one store-trace entry per byte, 64 of each.
  EXPECT_EQ(f.st().mem_write_log.size(), 64u);
  EXPECT_EQ(f.sim.store_trace.size(), 64u);

  // cbo.inval in S: menvcfg.CBIE 1 and 3 both flush; 0 refuses.
  for (reg_t cbie : {reg_t(1), reg_t(3), reg_t(0)}) {
    intcore_fixture_t g(kH64);
    cbo_tracer_t tracer;
    g.mmu().register_memtracer(&tracer);
    // Replaces the CBIE field at bit 4 with cbie and leaves the rest of menvcfg as it was.
    g.st().menvcfg->write((g.st().menvcfg->read() & ~ENVCFG_CBIE) | (cbie << 4));
    g.hart->set_privilege(PRV_S, false);
    g.x(10) = block;
    const auto t = g.try_exec(with_regs(INSN_cbo_inval, 0, 10));
    if (cbie == 0) {
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(t->cause, 2u);
    } else {
      ASSERT_FALSE(t.has_value());
      ASSERT_EQ(tracer.calls.size(), 1u);
      // In S, values 1 and 3 both produce a single clean-and-invalidate call.
      EXPECT_TRUE(tracer.calls[0].clean && tracer.calls[0].inval);
    }
  }
  // Without the extension: illegal whatever the privilege.
  intcore_fixture_t n("rv64imac_zicsr");
  const uint32_t z = with_regs(INSN_cbo_zero, 0, 10);
  // cbo.zero needs Zicboz.
  expect_outcome(n.try_exec(z), ILLEGAL, z, "no Zicboz");
  intcore_fixture_t m("rv64imac_zicsr_zicboz");
  const uint32_t cl = with_regs(INSN_cbo_clean, 0, 10);
  // Zicboz alone does not admit cbo.clean, which needs Zicbom.
  expect_outcome(m.try_exec(cl), ILLEGAL, cl, "no Zicbom");
}

// ---- wrs, load-acquire, store-release -----------------------------------------------------------
TEST(Zawrs, TimeoutRulesByPrivilegeTwAndVtw) {
  struct wrs_case {
    uint32_t bits;
    reg_t prv;
    bool virt, tw, vtw;
    outcome_t want;
  };
  // The rows encode these rules. wrs.sto ignores TW, while wrs.nto is allowed in M and is illegal
  // in S or U when mstatus.TW is set. When virtualised with TW clear, wrs.nto raises a
  // virtual-instruction trap if hstatus.VTW is set, and VTW alone has no effect outside
  // virtualisation.
  const wrs_case cases[] = {
      {INSN_wrs_sto, PRV_U, false, true, false, OK},      {INSN_wrs_nto, PRV_M, false, true, false, OK},
      {INSN_wrs_nto, PRV_S, false, true, false, ILLEGAL}, {INSN_wrs_nto, PRV_U, false, true, false, ILLEGAL},
      {INSN_wrs_nto, PRV_S, true, false, true, VIRTUAL},  {INSN_wrs_nto, PRV_U, true, false, true, VIRTUAL},
      {INSN_wrs_nto, PRV_S, true, true, true, ILLEGAL},   {INSN_wrs_nto, PRV_S, true, true, false, ILLEGAL},
      {INSN_wrs_nto, PRV_S, true, false, false, OK},      {INSN_wrs_nto, PRV_U, false, false, true, OK},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh hart, so TW, VTW and privilege start over.
    intcore_fixture_t f(kH64);
    if (c.tw) f.st().mstatus->write(f.st().mstatus->read() | MSTATUS_TW);
    if (c.vtw) f.st().hstatus->write(f.st().hstatus->read() | HSTATUS_VTW);
    f.hart->set_privilege(c.prv, c.virt);
    expect_outcome(f.try_exec(c.bits), c.want, c.bits, "prv " + std::to_string(c.prv) + (c.virt ? " V" : ""));
  }
  // A hart without Zawrs executes both.
  intcore_fixture_t r("rv64imac");
  EXPECT_FALSE(r.try_exec(INSN_wrs_nto).has_value());
  EXPECT_FALSE(r.try_exec(INSN_wrs_sto).has_value());
}

TEST(Zalasr, AcquireLoadsAndReleaseStoresArePlainAccesses) {
  intcore_fixture_t f("rv64imac_zalasr");
  const reg_t a = RAM + 0x200;
  // Memory is little-endian, so byte 0 is 0x00 and the low word is 0x80000000, which lw.aq
  // sign-extends.
  f.wr_mem<uint64_t>(a, 0x1234567880000000);
  f.x(10) = a;
  f.exec(with_regs(INSN_lw_aq, 12, 10));
  EXPECT_EQ(f.x(12), 0xffffffff80000000u);
  f.exec(with_regs(INSN_ld_aq, 12, 10));
  EXPECT_EQ(f.x(12), 0x1234567880000000u);
  f.exec(with_regs(INSN_lb_aq, 12, 10));
  EXPECT_EQ(f.x(12), 0u);
  f.x(11) = 0xaabbccdd;
  // sw.rl replaces only the low word, leaving 0x12345678aabbccdd in memory.
  f.exec(with_regs(INSN_sw_rl, 0, 10, 11));
  EXPECT_EQ(f.rd_mem<uint32_t>(a), 0xaabbccddu);
  ASSERT_EQ(f.sim.store_trace.size(), 1u) << "a release store enters the store trace";
  f.exec(with_regs(INSN_sb_rl, 0, 10, 11));
  f.exec(with_regs(INSN_sh_rl, 0, 10, 11));
  // sd.rl writes all eight bytes of x11, which clears the upper word that was there before.
  f.exec(with_regs(INSN_sd_rl, 0, 10, 11));
  EXPECT_EQ(f.rd_mem<uint64_t>(a), 0xaabbccddu);
  // Each of the four release stores adds one store-trace entry.
  EXPECT_EQ(f.sim.store_trace.size(), 4u);

  f.x(10) = a + 1;
  // a + 1 is not halfword aligned, so the load raises load address misaligned (cause 4) with that
  // address in tval.
  auto t = f.try_exec(with_regs(INSN_lh_aq, 12, 10));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 4u);
  EXPECT_EQ(t->tval, a + 1);

  intcore_fixture_t n("rv64imac");
  for (uint32_t m : {INSN_lb_aq, INSN_lw_aq, INSN_sw_rl, INSN_sd_rl}) {
    // Stores carry rs2 = x11 and an rd field of 0, while loads carry rd = x12 and an rs2 field of
    // 0.
    const uint32_t bits = with_regs(m, m == INSN_sw_rl || m == INSN_sd_rl ? 0 : 12, 10, 11 * (m == INSN_sw_rl || m == INSN_sd_rl));
    expect_outcome(n.try_exec(bits), ILLEGAL, bits, "no Zalasr");
  }
  intcore_fixture_t r32("rv32imac_zalasr");
  const uint32_t ldaq = with_regs(INSN_ld_aq, 12, 10);
  // ld.aq exists only at XLEN 64.
  expect_outcome(r32.try_exec(ldaq), ILLEGAL, ldaq, "ld.aq at XLEN 32");
}

}  // namespace
