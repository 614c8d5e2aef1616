// The CSR set of the interpreter with its objects linked in: reset values,
// access permission by (privilege, V), composed reads, write legalisation,
// side effects and the CSR instruction forms. Expected values are worked by
// hand from the privileged architecture.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "csr_ops.h"
#include "intr.h"
#include "isa-def.h"
#include "isa.h"
#include "test_util.h"
#include "utils.h"
#include "guest_context.h"

namespace {

// Expected result of permit() and raised_by() when the check returns without raising; II and VI
// are the two codes a refused access is expected to raise, and the tables below show which one
// each refusal gives.
constexpr int OK = 0;
constexpr int II = EX_II;
constexpr int VI = EX_VI;

// Modes as (privilege, V).
struct Mode {
  // The privilege level is one of MODE_M, MODE_S or MODE_U, and v is the virtualisation bit, 0 or
  // 1; at() copies both into the global hart.
  int priv;
  int v;
};
// HS and VS share the supervisor level and differ only in V, as U and VU do; M is used with V = 0
// only.
constexpr Mode M{MODE_M, 0}, HS{MODE_S, 0}, U{MODE_U, 0}, VS{MODE_S, 1},
    VU{MODE_U, 1};

// Fixture for every test below: SetUp rebuilds the emulated hart, and the tests then change the
// global cpu and csr_array directly, so each test starts from what cosim_init gives plus the
// clears made in SetUp.
class Csr : public ::testing::Test {
 protected:
  // The RAM size is chosen before cosim_init; the platform and AIA interrupt inputs are then
  // zeroed, so composed reads such as mip and mtopi see only what a test sets. dynamic_config is
  // reset so trace output stays off unless a test turns it on.
  void SetUp() override {
    cosim_set_ramsize(0x100000);
    cosim_init();
    cpu.non_reg_interrupt_pending = {};
    cpu.fromaia = {};
    dynamic_config = DynamicConfig{false, false, false};
  }
  // Leaves context_idx at -1 after every test, whatever the test did with it.
  void TearDown() override { context_idx = -1; }
};

// Changes only the privilege and V of the global hart; the CSR image is not touched, so a setup
// closure that writes img() works the same whichever mode follows it.
void at(Mode m) {
  cpu.mode = (uint64_t)m.priv;
  cpu.v = (uint64_t)m.v;
}

// Runs the access check for one CSR number and returns the code it raised, or OK if it returned;
// write = true asks for the write check, so permit(CSR_MHARTID, true) in M gives II while the read
// check gives OK.
int permit(uint32_t csr, bool write) {
  return raised_by([&] { csr_permit_check(csr, write); });
}

// Reference into the raw CSR image, with none of the masking, aliasing or composition of csr_read
// and csr_write; tests use it to build states a write could not reach and to see what a write
// stored. For example, img(CSR_VLENB) = 99 still reads back as 16 through csr_read.
word_t &img(uint32_t csr) { return csr_array[csr]; }

/* ---- the set and its reset values ----------------------------------- */

TEST_F(Csr, ResetValues) {
  // Machine mode, so the read check can pass for every CSR in the table, the machine-only ones
  // included.
  at(M);
  img(CSR_MSTATUS) |= 1ULL << 9;  // vector unit on, for vlenb and vtype
  // Name, number and expected reset value of each CSR; the name labels a failing EXPECT.
  struct Case {
    const char *name;
    uint32_t csr;
    word_t value;
  } cases[] = {
      {"misa", CSR_MISA, 0x80000000003411afULL},
      {"marchid", CSR_MARCHID, 25},
      {"mnstatus", CSR_MNSTATUS, 0x8},
      {"mideleg", CSR_MIDELEG, 0x1444},
      {"vlenb", CSR_VLENB, 16},
      {"vtype", CSR_VTYPE, 0x8000000000000000ULL},
      {"stimecmp", CSR_STIMECMP, ~0ULL},
      {"vstimecmp", CSR_VSTIMECMP, ~0ULL},
      {"tinfo", CSR_TINFO, 0x40},
      {"tselect", CSR_TSELECT, 0},
      {"tdata1", CSR_TDATA1, 0xf000000000000000ULL},
      {"spfctl", CSR_SPFCTL, 0x3d7b37},
      {"smblockctl", CSR_SMBLOCKCTL, 0x377},
      {"slvpredctl", CSR_SLVPREDCTL, 0x30},
      {"sbpctl", CSR_SBPCTL, 0x7f},
      {"srnctl", CSR_SRNCTL, 0x5},
      {"mstatus", CSR_MSTATUS, 0xa00000200ULL},
      {"sstatus", CSR_SSTATUS, 0x200000200ULL},
      {"vsstatus", CSR_VSSTATUS, 0x200000000ULL},
      {"hstatus", CSR_HSTATUS, 0x200000000ULL},
      {"menvcfg", CSR_MENVCFG, 0x80000000000000f0ULL},
      {"senvcfg", CSR_SENVCFG, 0xf0},
      {"henvcfg", CSR_HENVCFG, 0x80000000000000f0ULL},
      {"mtopi", CSR_MTOPI, 0},
      {"mcountinhibit", CSR_MCOUNTINHIBIT, 0},
  };
  // Both the read check and the value are asserted, so a CSR with the right value that is refused
  // in M still fails. For example, mstatus reads 0xa00000200, the reset 0xa00000000 plus the bit 9
  // set above, and sstatus reads 0x200000200, keeping bit 9 but showing only bit 33 of the high
  // part.
  for (const auto &c : cases) {
    EXPECT_EQ(permit(c.csr, false), OK) << c.name;
    EXPECT_EQ(csr_read(c.csr), c.value) << c.name;
  }
}

TEST_F(Csr, SetHas260NumbersAndOthersAreIllegalEverywhere) {
  // Counts the numbers csr_exists accepts over all 4096 twelve-bit CSR numbers; 260 is the size of
  // the set in this build.
  int n = 0;
  for (uint32_t a = 0; a < 4096; a++) n += csr_exists(a);
  EXPECT_EQ(n, 260);
  // tdata3, debug-mode CSRs, the bitmap CSR of another build, odd pmpcfg,
  // pmpaddr16, mstatush, the missing sireg number, odd pmacfg, tcontrol.
  for (uint32_t a : {0x7a3u, 0x7b0u, 0x7b1u, 0xbc2u, 0x3a1u, 0x3c0u, 0x310u,
                     0x154u, 0x7c1u, 0x7a5u})
    for (Mode m : {M, HS, U, VS, VU})
      for (bool w : {false, true}) {
        // Each of the ten numbers is tried in all five modes, for read and for write: 100 checks,
        // each expected to give II, not VI, even from a virtual mode.
        at(m);
        // The message prints the number in hex along with the mode, so a failing row can be found
        // in the list above.
        EXPECT_EQ(permit(a, w), II) << std::hex << a << " mode " << m.priv
                                    << " v " << m.v << " write " << w;
      }
}

/* ---- permission -------------------------------------------------------- */

struct PermCase {
  const char *what;
  uint32_t csr;
  Mode mode;
  bool write;
  // Optional: run_perm_cases skips it when empty. Otherwise it writes the image after the reset
  // and before the mode is set.
  std::function<void()> setup;
  // OK, II or VI.
  int expect;
};

// Runs each row from a fresh hart: init_isa, the units turned on, the row's setup, then the mode,
// then one access check compared with the expected code.
void run_perm_cases(const std::vector<PermCase> &cases) {
  for (const auto &c : cases) {
    // fresh state for each row
    init_isa();
    // Without the floating-point and vector units on in both status words, rows on fcsr, frm,
    // fflags, vl or vxrm would be refused because a unit is off, not because of the rule they
    // test; rows about the units clear the field again in their setup.
    img(CSR_MSTATUS) |= (1ULL << 13) | (1ULL << 9);  // FS, VS Initial
    img(CSR_VSSTATUS) |= (1ULL << 13) | (1ULL << 9);
    if (c.setup) c.setup();
    // The mode is set after setup, so setup writes the image the same way for every mode.
    at(c.mode);
    EXPECT_EQ(permit(c.csr, c.write), c.expect) << c.what;
  }
}

// From VS, hstatus gives VI, and from VU, sstatus and hgatp give VI, while machine CSRs give II
// from any lower mode. Every U row here expects II. mireg2 and vsireg2 give II even in M.
TEST_F(Csr, PrivilegeLevelAndReadOnly) {
  run_perm_cases({
      {"mhartid read in M", CSR_MHARTID, M, false, nullptr, OK},
      {"mhartid write in M", CSR_MHARTID, M, true, nullptr, II},
      {"cycle write in M", CSR_CYCLE, M, true, nullptr, II},
      {"cycle read in M", CSR_CYCLE, M, false, nullptr, OK},
      {"mstatus in HS", CSR_MSTATUS, HS, false, nullptr, II},
      {"hstatus in HS", CSR_HSTATUS, HS, true, nullptr, OK},
      {"hstatus in U", CSR_HSTATUS, U, false, nullptr, II},
      {"hstatus in VS", CSR_HSTATUS, VS, false, nullptr, VI},
      {"mstatus in VS", CSR_MSTATUS, VS, false, nullptr, II},
      {"sstatus in VS", CSR_SSTATUS, VS, true, nullptr, OK},
      {"sstatus in VU", CSR_SSTATUS, VU, false, nullptr, VI},
      {"sstatus in U", CSR_SSTATUS, U, false, nullptr, II},
      {"hgatp in VU", CSR_HGATP, VU, false, nullptr, VI},
      {"mscratch in VU", CSR_MSCRATCH, VU, false, nullptr, II},
      {"mireg2 in M", CSR_MIREG2, M, false, nullptr, II},
      {"vsireg2 in M", CSR_VSIREG2, M, false, nullptr, II},
  });
}

TEST_F(Csr, CountersAndTimerCompare) {
  // Builds a setup that stores the three counter-enable registers as given; the rows use bit 0 for
  // cycle, bit 1 for the timer compare and bit 5 for hpmcounter5.
  auto en = [](word_t m, word_t h, word_t s) {
    return [=] {
      img(CSR_MCOUNTEREN) = m;
      img(CSR_HCOUNTEREN) = h;
      img(CSR_SCOUNTEREN) = s;
    };
  };
  // Builds a setup that clears STCE in the named envcfg. The reset menvcfg and henvcfg tested
  // above have bit 63 set, so the other rows run with it on.
  auto no_stce = [](uint32_t envcfg) {
    return [=] { img(envcfg) &= ~ENVCFG_STCE; };
  };
  // U needs the bit in mcounteren and scounteren, HS in mcounteren, VS in mcounteren and
  // hcounteren, and VU in all three. A clear mcounteren bit gives II, and a clear hcounteren or
  // scounteren bit gives VI from a virtual mode. For example, 0x1f lacks bit 5, so hpmcounter5 in
  // VU is II. stimecmp in M passes with nothing enabled, and VTI refuses only its write from VS.
  run_perm_cases({
      {"cycle in U, mcounteren.cy clear", CSR_CYCLE, U, false, en(0, 0, 1), II},
      {"cycle in U, scounteren.cy clear", CSR_CYCLE, U, false, en(1, 1, 0), II},
      {"cycle in U, both set", CSR_CYCLE, U, false, en(1, 0, 1), OK},
      {"cycle in HS, mcounteren.cy set", CSR_CYCLE, HS, false, en(1, 0, 0), OK},
      {"cycle in VU, hcounteren.cy set, scounteren clear", CSR_CYCLE, VU, false,
       en(1, 1, 0), VI},
      {"cycle in VS, hcounteren.cy clear", CSR_CYCLE, VS, false, en(1, 0, 0), VI},
      {"cycle in VS, hcounteren.cy set", CSR_CYCLE, VS, false, en(1, 1, 0), OK},
      {"hpmcounter5 in VU, all set", 0xc05, VU, false, en(0x20, 0x20, 0x20), OK},
      {"hpmcounter5 in VU, mcounteren clear", 0xc05, VU, false,
       en(0x1f, 0x20, 0x20), II},
      {"stimecmp in HS, stce clear", CSR_STIMECMP, HS, false,
       [=] { en(2, 0, 0)(); no_stce(CSR_MENVCFG)(); }, II},
      {"stimecmp in HS, tm and stce", CSR_STIMECMP, HS, true, en(2, 0, 0), OK},
      {"stimecmp in HS, mcounteren.tm clear", CSR_STIMECMP, HS, false,
       en(0, 0, 0), II},
      {"stimecmp in VS, henvcfg.stce clear", CSR_STIMECMP, VS, false,
       [=] { en(2, 2, 0)(); no_stce(CSR_HENVCFG)(); }, VI},
      {"stimecmp in M, nothing enabled", CSR_STIMECMP, M, true,
       [=] { en(0, 0, 0)(); no_stce(CSR_MENVCFG)(); }, OK},
      {"stimecmp write in VS, vti", CSR_STIMECMP, VS, true,
       [=] { en(2, 2, 0)(); img(CSR_HVICTL) = HVICTL_VTI; }, VI},
      {"stimecmp read in VS, vti", CSR_STIMECMP, VS, false,
       [=] { en(2, 2, 0)(); img(CSR_HVICTL) = HVICTL_VTI; }, OK},
  });
}

TEST_F(Csr, StateEnables) {
  // Sets mstateen0 only; hstateen0 keeps the value init_isa gave it.
  auto mst = [](word_t v) { return [=] { img(CSR_MSTATEEN0) = v; }; };
  // Sets both words. The VS rows need hstateen0 too, because mstateen0 gates HS and VS while
  // hstateen0 adds a gate for VS alone.
  auto both = [](word_t m, word_t h) {
    return [=] {
      img(CSR_MSTATEEN0) = m;
      img(CSR_HSTATEEN0) = h;
    };
  };
  // Bit positions in the stateen words that the rows use: 63, 62, 60, 59, 58, 57 and bit 0.
  const word_t se0 = 1ULL << 63, envcfg = 1ULL << 62, csrind = 1ULL << 60,
               aia = 1ULL << 59, imsic = 1ULL << 58, ctx = 1ULL << 57, c = 1;
  // A clear mstateen0 bit gives II in HS and in VS, a clear hstateen0 bit with mstateen0 set gives
  // VI in VS, and M passes whatever the bits. For example, hstateen0 itself from VS is VI with se0
  // set but II with it clear, and sbpctl and mcorepwr pass in M with c clear.
  run_perm_cases({
      // a later illegal condition wins over an earlier virtual one
      {"hstateen0 in VS, se0 set", CSR_HSTATEEN0, VS, false, mst(se0), VI},
      {"hstateen0 in VS, se0 clear", CSR_HSTATEEN0, VS, false, mst(0), II},
      {"hstateen0 in HS, se0 clear", CSR_HSTATEEN0, HS, false, mst(0), II},
      {"hstateen0 in M, se0 clear", CSR_HSTATEEN0, M, false, mst(0), OK},
      {"sstateen0 in VS, hstateen0.se0 clear", CSR_SSTATEEN0, VS, false,
       both(se0, 0), VI},
      {"sstateen0 in VS, both set", CSR_SSTATEEN0, VS, false, both(se0, se0), OK},
      {"senvcfg in HS, envcfg clear", CSR_SENVCFG, HS, false, mst(0), II},
      {"senvcfg in HS, envcfg set", CSR_SENVCFG, HS, false, mst(envcfg), OK},
      {"henvcfg in HS, envcfg clear", CSR_HENVCFG, HS, false, mst(0), II},
      {"siselect in HS, csrind clear", CSR_SISELECT, HS, false, mst(0), II},
      {"siselect in VS, hstateen csrind clear", CSR_SISELECT, VS, false,
       both(csrind, 0), VI},
      {"vsiselect in HS, csrind set", CSR_VSISELECT, HS, true, mst(csrind), OK},
      {"stopi in HS, aia clear", CSR_STOPI, HS, false, mst(0), II},
      {"hvictl in HS, aia clear", CSR_HVICTL, HS, false, mst(0), II},
      {"hvictl in HS, aia set", CSR_HVICTL, HS, true, mst(aia), OK},
      {"stopei in HS, imsic clear", CSR_STOPEI, HS, false, mst(0), II},
      {"stopei in HS, imsic set", CSR_STOPEI, HS, false, mst(imsic), OK},
      {"scontext in VS, hstateen context clear", CSR_SCONTEXT, VS, false,
       both(ctx, 0), VI},
      {"hcontext in HS, context clear", CSR_HCONTEXT, HS, false, mst(0), II},
      {"sbpctl in HS, c clear", CSR_SBPCTL, HS, false, mst(0), II},
      {"sbpctl in HS, c set", CSR_SBPCTL, HS, true, mst(c), OK},
      {"sbpctl in VS, hstateen c clear", CSR_SBPCTL, VS, false, both(c, 0), VI},
      {"sbpctl in M, c clear", CSR_SBPCTL, M, true, mst(0), OK},
      {"mcorepwr in M, c clear", CSR_MCOREPWR, M, true, mst(0), OK},
  });
}

TEST_F(Csr, InterruptTranslationAndUnitRules) {
  const word_t imsic = 1ULL << 58;
  // Sets both stateen words and the hstatus field at bits 17:12, which the rows name vgein; the
  // mask 0x3f << 12 keeps the rest of hstatus.
  auto st = [](word_t m, word_t h, word_t vgein) {
    return [=] {
      img(CSR_MSTATEEN0) = m;
      img(CSR_HSTATEEN0) = h;
      img(CSR_HSTATUS) = (img(CSR_HSTATUS) & ~(0x3fULL << 12)) | (vgein << 12);
    };
  };
  // Runs a and then b, so b can override what a wrote, as the mvien write after st() does.
  auto then = [](std::function<void()> a, std::function<void()> b) {
    return [=] { a(); b(); };
  };
  // VTI refuses sip and sie from VS only. stopei from VS passes with vgein 5 and is VI with 0 or
  // 6; the hgeip read mask 0x3e, bits 1 to 5, is tested later. mstatus.TVM refuses satp and hgatp
  // in HS, and hstatus.VTVM refuses satp in VS, where TVM alone has no effect. A unit that is off
  // gives II even from VS, and the last row keeps VI for hstatus though the vector unit is off.
  run_perm_cases({
      {"sip in VS, vti", CSR_SIP, VS, false, [] { img(CSR_HVICTL) = HVICTL_VTI; }, VI},
      {"sie in VS, vti", CSR_SIE, VS, true, [] { img(CSR_HVICTL) = HVICTL_VTI; }, VI},
      {"sip in VS, no vti", CSR_SIP, VS, false, nullptr, OK},
      {"sip in HS, vti", CSR_SIP, HS, false, [] { img(CSR_HVICTL) = HVICTL_VTI; }, OK},
      {"stopei in HS, seie", CSR_STOPEI, HS, false,
       then(st(imsic, 0, 1), [] { img(CSR_MVIEN) = MVIEN_SEIE; }), II},
      {"stopei in HS", CSR_STOPEI, HS, false, st(imsic, 0, 1), OK},
      {"stopei in VS, vgein 0", CSR_STOPEI, VS, false, st(imsic, imsic, 0), VI},
      {"stopei in VS, vgein 6", CSR_STOPEI, VS, false, st(imsic, imsic, 6), VI},
      {"stopei in VS, vgein 5", CSR_STOPEI, VS, false, st(imsic, imsic, 5), OK},
      {"vstopei in HS, vgein 0", CSR_VSTOPEI, HS, false, st(imsic, 0, 0), II},
      {"vstopei in M, vgein 3", CSR_VSTOPEI, M, false, st(0, 0, 3), OK},
      {"satp in HS, tvm", CSR_SATP, HS, false,
       [] { img(CSR_MSTATUS) |= 1ULL << 20; }, II},
      {"satp in VS, vtvm", CSR_SATP, VS, false,
       [] { img(CSR_HSTATUS) |= 1ULL << 20; }, VI},
      {"satp in VS, tvm only", CSR_SATP, VS, false,
       [] { img(CSR_MSTATUS) |= 1ULL << 20; }, OK},
      {"hgatp in HS, tvm", CSR_HGATP, HS, false,
       [] { img(CSR_MSTATUS) |= 1ULL << 20; }, II},
      {"fcsr, fs off", CSR_FCSR, M, false,
       [] { img(CSR_MSTATUS) &= ~(3ULL << 13); }, II},
      {"frm in VS, vsstatus.fs off", CSR_FRM, VS, false,
       [] { img(CSR_VSSTATUS) &= ~(3ULL << 13); }, II},
      {"fflags in VS, both on", CSR_FFLAGS, VS, true, nullptr, OK},
      {"vl, vs off", CSR_VL, M, false, [] { img(CSR_MSTATUS) &= ~(3ULL << 9); }, II},
      {"vstart in VU, vsstatus.vs off", CSR_VSTART, VU, false,
       [] { img(CSR_VSSTATUS) &= ~(3ULL << 9); }, II},
      {"vxrm in U", CSR_VXRM, U, true, nullptr, OK},
      // hstatus from VS with FS: the virtual fault stands
      {"hstatus in VS, vector state irrelevant", CSR_HSTATUS, VS, false,
       [] { img(CSR_MSTATUS) &= ~(3ULL << 9); }, VI},
  });
}

TEST_F(Csr, IndirectRegisters) {
  const word_t csrind = 1ULL << 60, aia = 1ULL << 59, imsic = 1ULL << 58;
  // Writes one select register, both stateen words and vgein into the image, in that order; the
  // select value picks which indirect register the access reaches.
  auto sel = [](uint32_t which, word_t value, word_t m, word_t h, word_t vgein) {
    return [=] {
      img(which) = value;
      img(CSR_MSTATEEN0) = m;
      img(CSR_HSTATEEN0) = h;
      img(CSR_HSTATUS) = (img(CSR_HSTATUS) & ~(0x3fULL << 12)) | (vgein << 12);
    };
  };
  // csrind, aia and imsic together, the bits the rows turn on when they mean everything.
  const word_t all = csrind | aia | imsic;
  // In M, mireg passes for selects 0x30 and 0x71 and gives II for 0x31, 0x40 and 0x81. From HS,
  // sireg needs the aia bit for 0x30 and the imsic bit for 0x70. From VS, vsiselect 0x30 or 0x81
  // gives VI while 0x10 gives II, and 0x70 needs a non-zero vgein. vsireg in M passes for 0x82
  // with vgein 5 and no stateen bits. sireg2 is refused in every row here, with VI from VS on
  // 0x30.
  run_perm_cases({
      {"mireg, miselect 0x30", CSR_MIREG, M, false, sel(CSR_MISELECT, 0x30, 0, 0, 0), OK},
      {"mireg, miselect 0x31", CSR_MIREG, M, false, sel(CSR_MISELECT, 0x31, 0, 0, 0), II},
      {"mireg, miselect 0x71", CSR_MIREG, M, false, sel(CSR_MISELECT, 0x71, 0, 0, 0), OK},
      {"mireg, miselect 0x81", CSR_MIREG, M, false, sel(CSR_MISELECT, 0x81, 0, 0, 0), II},
      {"mireg, miselect 0x40", CSR_MIREG, M, false, sel(CSR_MISELECT, 0x40, 0, 0, 0), II},
      {"sireg in HS, 0x30, aia", CSR_SIREG, HS, false,
       sel(CSR_SISELECT, 0x30, csrind | aia, 0, 0), OK},
      {"sireg in HS, 0x30, no aia", CSR_SIREG, HS, false,
       sel(CSR_SISELECT, 0x30, csrind, 0, 0), II},
      {"sireg in M, 0x33", CSR_SIREG, M, false, sel(CSR_SISELECT, 0x33, 0, 0, 0), II},
      {"sireg in HS, 0x70, seie", CSR_SIREG, HS, false,
       [=] { sel(CSR_SISELECT, 0x70, all, 0, 0)(); img(CSR_MVIEN) = MVIEN_SEIE; }, II},
      {"sireg in HS, 0x70", CSR_SIREG, HS, false, sel(CSR_SISELECT, 0x70, all, 0, 0), OK},
      {"sireg in HS, 0x70, no imsic", CSR_SIREG, HS, false,
       sel(CSR_SISELECT, 0x70, csrind, 0, 0), II},
      {"sireg in HS, 0x20", CSR_SIREG, HS, false, sel(CSR_SISELECT, 0x20, all, 0, 0), II},
      {"sireg in VS, vsiselect 0x30", CSR_SIREG, VS, false,
       sel(CSR_VSISELECT, 0x30, csrind | aia, csrind, 0), VI},
      {"sireg in VS, vsiselect 0x30, no aia", CSR_SIREG, VS, false,
       sel(CSR_VSISELECT, 0x30, csrind, csrind, 0), II},
      {"sireg in VS, 0x70, vgein 0", CSR_SIREG, VS, false,
       sel(CSR_VSISELECT, 0x70, all, csrind | imsic, 0), VI},
      {"sireg in VS, 0x70, vgein 1", CSR_SIREG, VS, false,
       sel(CSR_VSISELECT, 0x70, all, csrind | imsic, 1), OK},
      {"sireg in VS, 0x81, vgein 1", CSR_SIREG, VS, false,
       sel(CSR_VSISELECT, 0x81, all, csrind | imsic, 1), VI},
      {"sireg in VS, 0x70, no imsic", CSR_SIREG, VS, false,
       sel(CSR_VSISELECT, 0x70, csrind | aia, csrind | imsic, 1), II},
      {"sireg in VS, 0x10", CSR_SIREG, VS, false,
       sel(CSR_VSISELECT, 0x10, all, csrind | imsic, 1), II},
      {"vsireg in HS, vsiselect 0x30", CSR_VSIREG, HS, false,
       sel(CSR_VSISELECT, 0x30, all, 0, 1), II},
      {"vsireg in HS, 0x70, vgein 1", CSR_VSIREG, HS, false,
       sel(CSR_VSISELECT, 0x70, all, 0, 1), OK},
      {"vsireg in HS, 0x70, vgein 0", CSR_VSIREG, HS, false,
       sel(CSR_VSISELECT, 0x70, all, 0, 0), II},
      {"vsireg in M, 0x82, vgein 5, no imsic", CSR_VSIREG, M, false,
       sel(CSR_VSISELECT, 0x82, 0, 0, 5), OK},
      {"sireg2 in HS", CSR_SIREG2, HS, false, sel(CSR_SISELECT, 0x30, all, 0, 0), II},
      {"sireg2 in VS, vsiselect 0x30", CSR_SIREG2, VS, false,
       sel(CSR_VSISELECT, 0x30, all, csrind, 0), VI},
      {"sireg2 in VS, vsiselect 0x50", CSR_SIREG2, VS, false,
       sel(CSR_VSISELECT, 0x50, all, csrind, 0), II},
  });
}

/* ---- composed reads ---------------------------------------------------- */

TEST_F(Csr, MachinePendingWordComposesItsSources) {
  at(M);
  // Every input is cleared first, then four are set: the platform msip, mtip and stip, and the AIA
  // meip.
  NonRegInterruptPending p{};
  p.platform_irp_msip = true;
  p.platform_irp_mtip = true;
  p.platform_irp_stip = true;
  p.from_aia_meip = true;
  cpu.non_reg_interrupt_pending = p;
  // Bit 7 is set here and also by the platform, and bit 5 here and also by platform stip, so the
  // first read alone cannot tell which source counts; the second half below removes the sources
  // one at a time.
  img(CSR_MIP) = (1ULL << 1) | (1ULL << 5) | (1ULL << 7) | (1ULL << 13);
  img(CSR_HVIP) = (1ULL << 2) | (1ULL << 10);
  img(CSR_HGEIP) = 1ULL << 3;
  img(CSR_HGEIE) = 1ULL << 3;
  // stce = 1: STIP from the platform; MTIP only from the platform;
  // SSIP, LCOFIP from the slot; VSSIP, VSEIP from hvip; SGEIP from hgeip.
  word_t expect = (1ULL << 1) | (1ULL << 2) | (1ULL << 3) | (1ULL << 5) |
                  (1ULL << 7) | (1ULL << 10) | (1ULL << 11) | (1ULL << 12) |
                  (1ULL << 13);
  // Beyond the sources named above, bit 3 comes from the platform msip and bit 11 from the AIA
  // meip, so expect has nine bits, 0x3cae.
  EXPECT_EQ(csr_read(CSR_MIP), expect);

  // stce = 0: STIP from the slot (clear now); mvip.seip counts while
  // mvien.seie is clear.
  img(CSR_MENVCFG) &= ~ENVCFG_STCE;
  // With STCE clear, bit 5 comes from the slot, which this clears, so the platform stip no longer
  // shows.
  img(CSR_MIP) &= ~(1ULL << 5);
  // mvip.seip, bit 9.
  img(CSR_MVIP) = 1ULL << 9;
  // Bit 9 from mvip joins the result: 0x3cae less bit 5 plus bit 9 gives 0x3e8e.
  EXPECT_EQ(csr_read(CSR_MIP), (expect & ~(1ULL << 5)) | (1ULL << 9));
  // With mvien.seie set, mvip.seip stops counting and bit 9 drops out again.
  img(CSR_MVIEN) = MVIEN_SEIE;
  EXPECT_EQ(csr_read(CSR_MIP), expect & ~(1ULL << 5));
  // hgeie without the matching hgeip bit: no SGEIP
  img(CSR_HGEIE) = 1ULL << 4;
  // SGEIP, bit 12, needs the same bit set in hgeip and hgeie; hgeip has bit 3 and hgeie now has
  // bit 4.
  EXPECT_EQ(csr_read(CSR_MIP) & (1ULL << 12), 0u);
}

TEST_F(Csr, SupervisorAndHypervisorViews) {
  at(HS);
  // mideleg 0x1666 is the reset 0x1444 plus bits 1, 5 and 9. With mie 0x2aaa the overlap is bits
  // 1, 5 and 9, the 0x222 that sie reads.
  img(CSR_MIDELEG) = 0x1444 | 0x222;     // SSI, STI, SEI delegated too
  img(CSR_MIE) = 0x2aaa & 0x3eee;        // 1,3,5,7,9,11,13
  // Bit 13 is not in mideleg, so sip shows bit 1 alone.
  img(CSR_MIP) = (1ULL << 1) | (1ULL << 13);
  img(CSR_HVIP) = 1ULL << 2;
  // sie: delegated enables 1, 5, 9 and 13 (mideleg lacks 13)
  EXPECT_EQ(csr_read(CSR_SIE), 0x222u);
  // sip: delegated pending, SSIP only (bit 13 not delegated)
  EXPECT_EQ(csr_read(CSR_SIP), 0x2u);
  // hip: VSSIP from hvip (delegated)
  EXPECT_EQ(csr_read(CSR_HIP), 0x4u);
  // hie: the VS and SGEI enables (none set in mie)
  EXPECT_EQ(csr_read(CSR_HIE), 0u);
  // mie gains bits 2, 6 and 10, which hie shows as 0x444.
  img(CSR_MIE) |= 0x444;
  EXPECT_EQ(csr_read(CSR_HIE), 0x444u);

  // Virtual supervisor: sip/sie in VS mode shift the VS bits down.
  img(CSR_MIE) &= ~(1ULL << 13);
  // Bit 13 is cleared from mie and mip so it plays no part in the VS reads.
  img(CSR_MIP) &= ~(1ULL << 13);
  // hideleg 0x444 hands bits 2, 6 and 10 to VS; hvip sets 2 and 10.
  img(CSR_HIDELEG) = 0x444;
  img(CSR_HVIP) = (1ULL << 2) | (1ULL << 10);
  // mie still holds 0x444 from above, so sie reads 0x222, and hvip bits 2 and 10 make sip read
  // 0x202.
  at(VS);
  EXPECT_EQ(csr_read(CSR_SIP), 0x202u);  // VSSIP -> 1, VSEIP -> 9
  EXPECT_EQ(csr_read(CSR_SIE), 0x222u);  // VSSIE, VSTIE, VSEIE
  // From HS, vsip and vsie read the same values that sip and sie gave from VS.
  at(HS);
  EXPECT_EQ(csr_read(CSR_VSIP), 0x202u);
  EXPECT_EQ(csr_read(CSR_VSIE), 0x222u);
  // hideleg without delegation in hideleg: vsip sees nothing
  img(CSR_HIDELEG) = 0;
  EXPECT_EQ(csr_read(CSR_VSIP), 0u);
  EXPECT_EQ(csr_read(CSR_HIDELEG), 0u);
  // The raw image is all ones, but the read masks it, so the image and the read differ.
  img(CSR_HIDELEG) = ~0ULL;
  EXPECT_EQ(csr_read(CSR_HIDELEG), 0x444u);  // only where mideleg has 0x2444

  // mvip: bit 1 from the mip slot while mvien.ssie is clear
  img(CSR_MVIP) = (1ULL << 9) | (1ULL << 20) | (1ULL << 3);
  // With mvien clear, bit 1 of mvip reads from the mip slot, which holds bit 1, and the stored bit
  // 3 is not a readable bit: the image 0x100208 reads as 0x100202.
  img(CSR_MVIEN) = 0;
  EXPECT_EQ(csr_read(CSR_MVIP), (1ULL << 9) | (1ULL << 20) | (1ULL << 1));
  // With mvien.ssie set, bit 1 reads from mvip itself, where it is clear.
  img(CSR_MVIEN) = MVIEN_SSIE;
  EXPECT_EQ(csr_read(CSR_MVIP), (1ULL << 9) | (1ULL << 20));
}

TEST_F(Csr, StatusViewsCarrySummaryDirty) {
  at(M);
  // The image has FS 3, MIE and bit 50 over the reset high bits; the read adds bit 63 and leaves
  // out bit 50.
  img(CSR_MSTATUS) = 0xa00000000ULL | (3ULL << 13) | (1ULL << 3) | (1ULL << 50);
  // SD from FS = 3; bits above mdt read 0
  EXPECT_EQ(csr_read(CSR_MSTATUS),
            0x8000000000000000ULL | 0xa00000000ULL | (3ULL << 13) | (1ULL << 3));
  // sstatus: no MIE, no SXL, SD kept
  EXPECT_EQ(csr_read(CSR_SSTATUS),
            0x8000000000000000ULL | 0x200000000ULL | (3ULL << 13));
  // VS = 3 alone sets SD too; the extension-state field does not count
  img(CSR_MSTATUS) = 3ULL << 9;
  EXPECT_EQ(csr_read(CSR_MSTATUS), 0x8000000000000000ULL | (3ULL << 9));
  img(CSR_MSTATUS) = 3ULL << 15;
  EXPECT_EQ(csr_read(CSR_MSTATUS) & MSTATUS_SD, 0u);
  EXPECT_EQ(csr_read(CSR_SSTATUS) & MSTATUS_SD, 0u);
  // sdt reads only while menvcfg.dte is set
  img(CSR_MSTATUS) = MSTATUS_SDT;
  // menvcfg after reset is 0x80000000000000f0, with bit 59 (dte) clear, so sstatus hides sdt and
  // reads 0.
  EXPECT_EQ(csr_read(CSR_SSTATUS), 0u);
  img(CSR_MENVCFG) |= ENVCFG_DTE;
  EXPECT_EQ(csr_read(CSR_SSTATUS), MSTATUS_SDT);
  // with V = 1 sstatus reads vsstatus, whose sdt needs both dte bits
  img(CSR_VSSTATUS) = MSTATUS_SDT | (1ULL << 8);
  // menvcfg.dte is set now but henvcfg.dte is not, so the read shows bit 8 from vsstatus and hides
  // sdt.
  at(VS);
  EXPECT_EQ(csr_read(CSR_SSTATUS), 1ULL << 8);
  // With henvcfg.dte set as well, sdt appears.
  img(CSR_HENVCFG) |= ENVCFG_DTE;
  EXPECT_EQ(csr_read(CSR_SSTATUS), MSTATUS_SDT | (1ULL << 8));
}

TEST_F(Csr, OtherComposedReads) {
  at(M);
  // Each case has a label, a setup run after init_isa, the CSR read and the value it must give. In
  // the two henvcfg cases, bits 63, 62 and 59 read back only where menvcfg has them: the results
  // differ by 0xc800000000000000.
  struct Case {
    const char *what;
    std::function<void()> setup;
    uint32_t csr;
    word_t expect;
  } cases[] = {
      {"fflags/frm from fcsr", [] { img(CSR_FCSR) = 0xe5; }, CSR_FFLAGS, 0x5},
      {"frm", [] { img(CSR_FCSR) = 0xe5; }, CSR_FRM, 0x7},
      {"vcsr from vxrm and vxsat",
       [] { img(CSR_VXRM) = 2; img(CSR_VXSAT) = 1; img(CSR_VCSR) = 0; }, CSR_VCSR, 5},
      {"pmpaddr of NAPOT entry",
       [] { img(CSR_PMPCFG0) = 0x18ULL << 8; img(CSR_PMPADDR0 + 1) = 0x12345000; },
       CSR_PMPADDR0 + 1, 0x123451ff},
      {"pmpaddr of TOR entry",
       [] { img(CSR_PMPCFG0) = 0x08ULL << 8; img(CSR_PMPADDR0 + 1) = 0x123457ff; },
       CSR_PMPADDR0 + 1, 0x12345400},
      {"pmpaddr of entry 9 (second register), OFF",
       [] { img(CSR_PMPCFG2) = 0; img(CSR_PMPADDR0 + 9) = 0xfff; }, CSR_PMPADDR0 + 9, 0xc00},
      {"pmaaddr of NAPOT entry",
       [] { img(CSR_PMACFG0) = 0x18; img(CSR_PMAADDR0) = 0x1000; }, CSR_PMAADDR0, 0x11ff},
      {"henvcfg stce/pbmte/dte follow menvcfg",
       [] { img(CSR_MENVCFG) = 0; img(CSR_HENVCFG) = ~0ULL; }, CSR_HENVCFG,
       0x00000003000000f0ULL},
      {"henvcfg with menvcfg allowing them",
       [] { img(CSR_MENVCFG) = ~0ULL; img(CSR_HENVCFG) = ~0ULL; }, CSR_HENVCFG,
       0xc8000003000000f0ULL},
      {"hedeleg mask", [] { img(CSR_HEDELEG) = ~0ULL; }, CSR_HEDELEG, 0xcb1ff},
      {"hgeip mask", [] { img(CSR_HGEIP) = ~0ULL; }, CSR_HGEIP, 0x3e},
      {"mvien mask", [] { img(CSR_MVIEN) = ~0ULL; }, CSR_MVIEN, 0xffffffffffffc202ULL},
      {"hvip mask", [] { img(CSR_HVIP) = ~0ULL; }, CSR_HVIP, 0xffffffffffffc444ULL},
      {"hvien mask", [] { img(CSR_HVIEN) = ~0ULL; }, CSR_HVIEN, 0xffffffffffffc000ULL},
      {"mnstatus mask", [] { img(CSR_MNSTATUS) = ~0ULL; }, CSR_MNSTATUS, 0x1888},
      {"mnepc bit 0", [] { img(CSR_MNEPC) = 0x1001; }, CSR_MNEPC, 0x1000},
      {"hcontext is mcontext",
       [] { img(CSR_MCONTEXT) = 0xffff; }, CSR_HCONTEXT, 0x3fff},
      {"scontext 32 bits", [] { img(CSR_SCONTEXT) = ~0ULL; }, CSR_SCONTEXT, 0xffffffff},
      {"sstateen0 masked by mstateen0",
       [] { img(CSR_SSTATEEN0) = 1; img(CSR_MSTATEEN0) = 0; }, CSR_SSTATEEN0, 0},
      {"hstateen0 masked by mstateen0",
       [] { img(CSR_HSTATEEN0) = ~0ULL; img(CSR_MSTATEEN0) = 1ULL << 63; },
       CSR_HSTATEEN0, 1ULL << 63},
      {"vlenb", [] { img(CSR_VLENB) = 99; }, CSR_VLENB, 16},
  };
  // Each case starts from init_isa so the setups do not build on each other. fcsr 0xe5 gives
  // fflags 0x05 (bits 4:0) and frm 7 (bits 7:5). vcsr reads vxrm << 1 | vxsat = 5 whatever its own
  // slot holds. Entry 1's pmpcfg0 byte is bits 15:8. NAPOT 0x12345000 reads with bits 8:0 set,
  // while TOR 0x123457ff and OFF 0xfff read with bits 9:0 clear.
  for (const auto &c : cases) {
    init_isa();
    at(M);
    c.setup();
    EXPECT_EQ(csr_read(c.csr), c.expect) << c.what;
  }
}

TEST_F(Csr, VirtualisedAliasesAndOverflowView) {
  // The S slots and their VS counterparts hold different values, so each read shows which slot it
  // came from.
  img(CSR_STVAL) = 1;
  img(CSR_VSTVAL) = 2;
  img(CSR_SATP) = 3;
  img(CSR_VSATP) = 4;
  at(HS);
  EXPECT_EQ(csr_read(CSR_STVAL), 1u);
  EXPECT_EQ(csr_read(CSR_SATP), 3u);
  // In VS, stval and satp read the vstval and vsatp slots.
  at(VS);
  EXPECT_EQ(csr_read(CSR_STVAL), 2u);
  EXPECT_EQ(csr_read(CSR_SATP), 4u);

  // scountovf holds bits 3 and 4. In M both read; in HS only those set in mcounteren, 0x10; in VS
  // hcounteren must have them too, and it is 0, so nothing reads.
  img(CSR_SCOUNTOVF) = 0x18;
  img(CSR_MCOUNTEREN) = 0x10;
  img(CSR_HCOUNTEREN) = 0;
  at(M);
  EXPECT_EQ(csr_read(CSR_SCOUNTOVF), 0x18u);
  at(HS);
  EXPECT_EQ(csr_read(CSR_SCOUNTOVF), 0x10u);
  at(VS);
  EXPECT_EQ(csr_read(CSR_SCOUNTOVF), 0u);
}

/* ---- writes ------------------------------------------------------------ */

struct WriteCase {
  const char *what;
  std::function<void()> setup;
  uint32_t csr;
  word_t value;
  uint32_t check;  // image slot checked afterwards
  word_t expect;
};

// Runs each write row from init_isa in the given mode, M by default; unlike run_perm_cases, the
// mode is set before setup. No permission check is run. The raw image slot named by check is
// compared, and it may belong to a different CSR from the one written.
void run_write_cases(const std::vector<WriteCase> &cases, Mode mode = M) {
  for (const auto &c : cases) {
    init_isa();
    at(mode);
    if (c.setup) c.setup();
    csr_write(c.csr, c.value);
    EXPECT_EQ(img(c.check), c.expect) << c.what;
  }
}

TEST_F(Csr, WriteLegalisation) {
  // The reset high bits of mstatus, the value every mstatus row starts from.
  const word_t ms0 = 0xa00000000ULL;
  // A satp write of mode 9, with ASID bits 59:44 and PPN 35:0 all ones, gives 0x9ffff00fffffffff,
  // and a satp mode of 1 or 10 drops the whole write. hgatp with mode 10 keeps mode 8 but takes
  // VMID and a PPN cut to 0xffffffffc. menvcfg written 0x20 has 2 in bits 5:4, keeps the reset 3
  // there, and clears bits 7:6, giving 0x30. mtvec 0x2002 takes base 0x2000 and keeps mode 1. mepc
  // 0x80000003 clears bit 0 alone. tselect takes 3 but not 4.
  run_write_cases({
      {"mstatus mpp 2 keeps mpp 1", [] { img(CSR_MSTATUS) |= 1ULL << 11; },
       CSR_MSTATUS, 2ULL << 11, CSR_MSTATUS, ms0 | (1ULL << 11)},
      {"mstatus mdt clears mie in the same write", nullptr, CSR_MSTATUS,
       MSTATUS_MDT | MSTATUS_MIE, CSR_MSTATUS, ms0 | MSTATUS_MDT},
      {"mstatus sdt clears sie", nullptr, CSR_MSTATUS, MSTATUS_SDT | MSTATUS_SIE,
       CSR_MSTATUS, ms0 | MSTATUS_SDT},
      {"mstatus uxl/sxl/ube not writable", nullptr, CSR_MSTATUS, ~0ULL & ~MSTATUS_MDT & ~MSTATUS_SDT,
       CSR_MSTATUS, ms0 | (0x4c0017e7faaULL & ~MSTATUS_MDT & ~MSTATUS_SDT)},
      {"satp mode 1 ignored", [] { img(CSR_SATP) = 0x8000000000000001ULL; },
       CSR_SATP, 0x1000000000000abcULL, CSR_SATP, 0x8000000000000001ULL},
      {"satp mode 10 ignored", [] { img(CSR_SATP) = 0; }, CSR_SATP,
       0xa000000000000abcULL, CSR_SATP, 0},
      {"satp mode 9 with asid, ppn cut to 36 bits", nullptr, CSR_SATP, ~0ULL & ~(6ULL << 60),
       CSR_SATP, 0x9ffff00fffffffffULL},
      {"hgatp mode 10 keeps the mode, takes vmid and ppn",
       [] { img(CSR_HGATP) = 8ULL << 60; }, CSR_HGATP,
       (10ULL << 60) | (0x5ULL << 44) | 0xfffffffffffULL, CSR_HGATP,
       (8ULL << 60) | (0x5ULL << 44) | 0xffffffffcULL},
      {"menvcfg cbie 2 keeps cbie", nullptr, CSR_MENVCFG, 0x20, CSR_MENVCFG,
       0x30},
      {"menvcfg pmm 1 keeps pmm", [] { img(CSR_MENVCFG) = 2ULL << 32; },
       CSR_MENVCFG, 1ULL << 32, CSR_MENVCFG, 2ULL << 32},
      {"menvcfg fiom, cde, adue not writable", [] { img(CSR_MENVCFG) = 0; },
       CSR_MENVCFG, 1 | (3ULL << 60), CSR_MENVCFG, 0},
      {"senvcfg stce not writable", [] { img(CSR_SENVCFG) = 0; }, CSR_SENVCFG,
       ENVCFG_STCE | 0x40, CSR_SENVCFG, 0x40},
      {"mseccfg pmm 1 ignored", nullptr, CSR_MSECCFG, (1ULL << 32) | 7, CSR_MSECCFG, 0},
      {"mseccfg pmm 3 taken", nullptr, CSR_MSECCFG, (3ULL << 32) | 7, CSR_MSECCFG,
       3ULL << 32},
      {"hstatus masks, vsxl kept", nullptr, CSR_HSTATUS, ~0ULL & ~(3ULL << 48),
       CSR_HSTATUS, 0x200000000ULL | 0x73f3c0},
      {"mtvec mode 2 keeps mode", [] { img(CSR_MTVEC) = 0x1001; }, CSR_MTVEC,
       0x2002, CSR_MTVEC, 0x2001},
      {"mtvec mode 1 taken", nullptr, CSR_MTVEC, 0x3001, CSR_MTVEC, 0x3001},
      {"mepc bit 0 cleared", nullptr, CSR_MEPC, 0x80000003, CSR_MEPC, 0x80000002},
      {"mideleg keeps the VS bits", nullptr, CSR_MIDELEG, 0, CSR_MIDELEG, 0x1444},
      {"mideleg ssi sti sei lcofi", nullptr, CSR_MIDELEG, ~0ULL, CSR_MIDELEG, 0x3666},
      {"medeleg mask", nullptr, CSR_MEDELEG, ~0ULL, CSR_MEDELEG, 0xfcb7ff},
      {"mie mask", nullptr, CSR_MIE, ~0ULL, CSR_MIE, 0x3eee},
      {"hie goes to mie", nullptr, CSR_HIE, ~0ULL, CSR_MIE, 0x1444},
      {"mcounteren 32 bits", nullptr, CSR_MCOUNTEREN, ~0ULL, CSR_MCOUNTEREN, 0xffffffff},
      {"hideleg", nullptr, CSR_HIDELEG, ~0ULL, CSR_HIDELEG, 0x2444},
      {"mstateen0 mask", nullptr, CSR_MSTATEEN0, ~0ULL, CSR_MSTATEEN0,
       0xde00000000000001ULL},
      {"mstateen2 se0 only", nullptr, CSR_MSTATEEN0 + 2, ~0ULL, CSR_MSTATEEN0 + 2,
       1ULL << 63},
      {"sstateen0 c only", nullptr, CSR_SSTATEEN0, ~0ULL, CSR_SSTATEEN0, 1},
      {"sstateen3 reads 0", nullptr, CSR_SSTATEEN0 + 3, ~0ULL, CSR_SSTATEEN0 + 3, 0},
      {"mnstatus mnpp 2 keeps mnpp", [] { img(CSR_MNSTATUS) = 0x8 | (1ULL << 11); },
       CSR_MNSTATUS, (2ULL << 11) | 0x80, CSR_MNSTATUS, 0x80 | (1ULL << 11)},
      {"miselect above 0xff ignored", [] { img(CSR_MISELECT) = 0x30; },
       CSR_MISELECT, 0x100, CSR_MISELECT, 0x30},
      {"siselect 0xfff taken", nullptr, CSR_SISELECT, 0xfff, CSR_SISELECT, 0xfff},
      {"tselect 4 ignored", [] { img(CSR_TSELECT) = 2; }, CSR_TSELECT, 4,
       CSR_TSELECT, 2},
      {"tselect 3 taken", nullptr, CSR_TSELECT, 3, CSR_TSELECT, 3},
      {"hcontext writes mcontext", nullptr, CSR_HCONTEXT, ~0ULL, CSR_MCONTEXT, 0x3fff},
      {"scontext 32 bits", nullptr, CSR_SCONTEXT, ~0ULL, CSR_SCONTEXT, 0xffffffff},
      {"spfctl mask", nullptr, CSR_SPFCTL, ~0ULL, CSR_SPFCTL, 0x3fffff},
      {"srnctl mask", nullptr, CSR_SRNCTL, ~0ULL, CSR_SRNCTL, 0x5},
      {"mflushpwr bit 0 only", nullptr, CSR_MFLUSHPWR, 3, CSR_MFLUSHPWR, 1},
      {"misa ignored", nullptr, CSR_MISA, 0, CSR_MISA, 0x80000000003411afULL},
      {"tinfo ignored", nullptr, CSR_TINFO, 0, CSR_TINFO, 0x40},
      {"mhpmcounter3 ignored", nullptr, CSR_MHPMCOUNTER3, 5, CSR_MHPMCOUNTER3, 0},
      {"vstart 7 bits", nullptr, CSR_VSTART, 0x1ff, CSR_VSTART, 0x7f},
      {"mvien bits 1, 9, 14..", nullptr, CSR_MVIEN, ~0ULL, CSR_MVIEN, 0xffffffffffffc202ULL},
      {"hvip bits 2, 6, 10, 14..", nullptr, CSR_HVIP, ~0ULL, CSR_HVIP,
       0xffffffffffffc444ULL},
  });
}

TEST_F(Csr, ProtectionRegisterWrites) {
  // 0x12, with A field 2 and W alone, is stored as 0x18: A field 3 and no permission bits. 0x6b
  // keeps 0x0b, dropping bits 6:5, which the pma register keeps. A locked byte, 0x89, ignores the
  // write while the other bytes take it. A locked TOR entry 4 guards pmpaddr3 as well as its own
  // address, but a locked NAPOT entry guards only pmpaddr4. pmpaddr15 has no next entry to guard
  // it.
  run_write_cases({
      {"NA4 with W but no R", nullptr, CSR_PMPCFG0, 0x12, CSR_PMPCFG0, 0x18},
      {"RW kept, bits 6:5 dropped", nullptr, CSR_PMPCFG0, 0x6bULL << 16, CSR_PMPCFG0,
       0x0bULL << 16},
      {"locked byte kept", [] { img(CSR_PMPCFG0) = 0x89ULL << 8; }, CSR_PMPCFG0,
       0x0f0fULL, CSR_PMPCFG0, (0x89ULL << 8) | 0x0f},
      {"second register configures entries 8 to 15", nullptr, CSR_PMPCFG2,
       0x12ULL << 56, CSR_PMPCFG2, 0x18ULL << 56},
      {"pma keeps bits 6:5", nullptr, CSR_PMACFG0, 0x6b, CSR_PMACFG0, 0x6b},
      {"pmpaddr 46 bits", nullptr, CSR_PMPADDR0 + 3, ~0ULL, CSR_PMPADDR0 + 3,
       0x3fffffffffffULL},
      {"pmpaddr3 under a locked TOR entry 4",
       [] { img(CSR_PMPCFG0) = 0x89ULL << 32; img(CSR_PMPADDR0 + 3) = 7; },
       CSR_PMPADDR0 + 3, 0x1000, CSR_PMPADDR0 + 3, 7},
      {"pmpaddr3 under a locked NAPOT entry 4",
       [] { img(CSR_PMPCFG0) = 0x99ULL << 32; img(CSR_PMPADDR0 + 3) = 7; },
       CSR_PMPADDR0 + 3, 0x1000, CSR_PMPADDR0 + 3, 0x1000},
      {"locked pmpaddr4", [] { img(CSR_PMPCFG0) = 0x99ULL << 32; img(CSR_PMPADDR0 + 4) = 7; },
       CSR_PMPADDR0 + 4, 0x1000, CSR_PMPADDR0 + 4, 7},
      {"pmpaddr15 has no next entry", nullptr, CSR_PMPADDR15, 0x55, CSR_PMPADDR15, 0x55},
  });
}

TEST_F(Csr, InterruptRegisterWrites) {
  // mip written all ones stores only bits 1 and 13 in its slot; bit 2 goes to hvip, and bit 9 goes
  // to mvip while mvien.seie is clear. sie all ones with mideleg 0x3666 sets mie 0x2222, and with
  // mvien bits 9 and 20 set, sie stores those bits in its own slot. vsie 0x222 with hideleg 0x40
  // sets mie bit 6 alone, since the VS bits sit one place above the written ones. The VS call
  // shows sepc dropping bit 0 in vsepc.
  run_write_cases({
      {"mip: ssip and lcofip in the slot", nullptr, CSR_MIP, ~0ULL, CSR_MIP,
       (1ULL << 1) | (1ULL << 13)},
      {"mip: vssip into hvip", nullptr, CSR_MIP, 1ULL << 2, CSR_HVIP, 1ULL << 2},
      {"mip: stip into the slot while stce clear",
       [] { img(CSR_MENVCFG) &= ~ENVCFG_STCE; }, CSR_MIP, 1ULL << 5, CSR_MIP, 1ULL << 5},
      {"mip: seip into mvip while seie clear", nullptr, CSR_MIP, 1ULL << 9,
       CSR_MVIP, 1ULL << 9},
      {"mip: seip not into mvip while seie set", [] { img(CSR_MVIEN) = MVIEN_SEIE; },
       CSR_MIP, 1ULL << 9, CSR_MVIP, 0},
      {"mvip: bit 1 into the mip slot while ssie clear", nullptr, CSR_MVIP, 0x2,
       CSR_MIP, 0x2},
      {"mvip: bit 1 into mvip while ssie set", [] { img(CSR_MVIEN) = MVIEN_SSIE; },
       CSR_MVIP, 0x2, CSR_MVIP, 0x2},
      {"mvip: bits 9 and 14.. stored", nullptr, CSR_MVIP, ~0ULL & ~0x22ULL, CSR_MVIP,
       0xffffffffffffc200ULL},
      {"sie: delegated mie bits", [] { img(CSR_MIDELEG) |= 0x2222; }, CSR_SIE, ~0ULL,
       CSR_MIE, 0x2222},
      {"sie: virtual enables into the sie slot",
       [] { img(CSR_MVIEN) = (1ULL << 9) | (1ULL << 20); }, CSR_SIE, ~0ULL, CSR_SIE,
       (1ULL << 9) | (1ULL << 20)},
      {"sip: ssip into the slot where delegated", [] { img(CSR_MIDELEG) |= 2; },
       CSR_SIP, 2, CSR_MIP, 2},
      {"sip: nothing where not delegated", nullptr, CSR_SIP, 2, CSR_MIP, 0},
      {"sip: into mvip where mvien and not mideleg",
       [] { img(CSR_MVIEN) = 1ULL << 1; }, CSR_SIP, 2, CSR_MVIP, 2},
      {"hip: vssip", nullptr, CSR_HIP, ~0ULL, CSR_HVIP, 1ULL << 2},
      {"vsip: vssip only where hideleg has it", nullptr, CSR_VSIP, 2, CSR_HVIP, 0},
      {"vsip: vssip with hideleg", [] { img(CSR_HIDELEG) = 4; }, CSR_VSIP, 2,
       CSR_HVIP, 4},
      {"vsie: VS enables only where hideleg has them", [] { img(CSR_HIDELEG) = 0x40; },
       CSR_VSIE, 0x222, CSR_MIE, 0x40},
  });
  // in VS mode sip/sie act on the VS bits without regard to hideleg
  run_write_cases(
      {
          {"sip in VS: vssip into hvip", nullptr, CSR_SIP, 2, CSR_HVIP, 4},
          {"sie in VS: VS enables into mie", nullptr, CSR_SIE, 0x222, CSR_MIE, 0x444},
          {"sstatus in VS goes to vsstatus", nullptr, CSR_SSTATUS, ~0ULL, CSR_VSSTATUS,
           0x200000000ULL | 0x10c6722ULL},
          {"sstatus in VS leaves mstatus", nullptr, CSR_SSTATUS, ~0ULL, CSR_MSTATUS,
           0xa00000000ULL},
          {"stvec in VS goes to vstvec", nullptr, CSR_STVEC, 0x4001, CSR_VSTVEC, 0x4001},
          {"sepc in VS goes to vsepc", nullptr, CSR_SEPC, 0x4001, CSR_VSEPC, 0x4000},
          {"satp in VS goes to vsatp", nullptr, CSR_SATP, (8ULL << 60) | ~0xf000000000000000ULL,
           CSR_VSATP, (8ULL << 60) | (0xffffULL << 44) | 0xfffffffffULL},
          {"satp in VS with mode 10 ignored", [] { img(CSR_VSATP) = 5; }, CSR_SATP,
           10ULL << 60, CSR_VSATP, 5},
      },
      VS);
}

// From HS, an sstatus write of all ones reaches mstatus as bits 0xc6722; with menvcfg.dte set,
// writing sdt together with sie leaves only sdt, as the mstatus write does.
TEST_F(Csr, SstatusWriteInHs) {
  run_write_cases(
      {
          {"writable bits without dte", nullptr, CSR_SSTATUS, ~0ULL, CSR_MSTATUS,
           0xa00000000ULL | 0xc6722ULL},
          {"sdt with dte clears sie", [] { img(CSR_MENVCFG) |= ENVCFG_DTE; }, CSR_SSTATUS,
           MSTATUS_SDT | MSTATUS_SIE, CSR_MSTATUS, 0xa00000000ULL | MSTATUS_SDT},
      },
      HS);
}

// The PPN vsatp keeps depends on the hgatp mode. With a written PPN of 44 ones, mode 8 keeps 29
// bits, mode 9 keeps 38 bits and mode 0 keeps 36 bits, while mode 9 and ASID 0x1234 are taken in
// every case.
TEST_F(Csr, VsatpFollowsHgatpMode) {
  struct Case {
    word_t hgatp_mode;
    word_t ppn;
  } cases[] = {{8, 0x1fffffff}, {9, 0x3fffffffff}, {0, 0xfffffffff}};
  for (const auto &c : cases) {
    init_isa();
    // hgatp is set in the image, not through csr_write, so its own write rules do not apply.
    img(CSR_HGATP) = c.hgatp_mode << 60;
    csr_write(CSR_VSATP, (9ULL << 60) | (0x1234ULL << 44) | 0xfffffffffffULL);
    EXPECT_EQ(img(CSR_VSATP), (9ULL << 60) | (0x1234ULL << 44) | c.ppn)
        << c.hgatp_mode;
  }
  // a vsatp write with a bad mode still takes asid and ppn
  init_isa();
  // vsatp starts with mode 8; the written mode 3 is not taken, so mode 8 stays.
  img(CSR_VSATP) = 8ULL << 60;
  csr_write(CSR_VSATP, (3ULL << 60) | (0x1ULL << 44) | 0x5);
  EXPECT_EQ(img(CSR_VSATP), (8ULL << 60) | (0x1ULL << 44) | 0x5);
}

TEST_F(Csr, IllegalHgatpModeStopsVsatpWrite) {
  img(CSR_HGATP) = 10ULL << 60;
  // With hgatp mode 10 in the image, a vsatp write ends the process with exit code 1 after
  // printing the message. EXPECT_EXIT runs it in a child process, and the parentheses are escaped
  // because the message is matched as a regular expression.
  EXPECT_EXIT(csr_write(CSR_VSATP, 0), ::testing::ExitedWithCode(1),
              "HGATP.mode is illegal value\\(a\\), when write vsatp");
}

TEST_F(Csr, FloatingPointAndVectorAliases) {
  at(M);
  // FS is set to 1 so the unit is on; the fcsr write below raises it to 3.
  img(CSR_MSTATUS) |= 1ULL << 13;
  // 0x1e5 is cut to 8 bits, 0xe5, and split into fflags 5 (bits 4:0) and frm 7 (bits 7:5).
  csr_write(CSR_FCSR, 0x1e5);
  EXPECT_EQ(img(CSR_FCSR), 0xe5u);
  EXPECT_EQ(img(CSR_FFLAGS), 5u);
  EXPECT_EQ(img(CSR_FRM), 7u);
  EXPECT_EQ((img(CSR_MSTATUS) >> 13) & 3, 3u);
  // fflags keeps 5 bits, 0x1f, so fcsr becomes 0xe0 | 0x1f = 0xff.
  csr_write(CSR_FFLAGS, 0x3f);
  EXPECT_EQ(img(CSR_FCSR), 0xffu);
  // frm keeps 3 bits, so 9 becomes 1, and fcsr becomes 1 << 5 | 0x1f = 0x3f.
  csr_write(CSR_FRM, 0x9);
  EXPECT_EQ(img(CSR_FCSR), 0x3fu);
  EXPECT_EQ(csr_read(CSR_FRM), 1u);

  // VS mode, set through the fields directly; the vector writes below mark VS dirty in both
  // mstatus and vsstatus.
  cpu.v = 1;
  cpu.mode = MODE_S;
  // vxrm keeps 2 bits, so 6 becomes 2, and vcsr holds it at bits 2:1, giving 4.
  csr_write(CSR_VXRM, 0x6);
  EXPECT_EQ(img(CSR_VXRM), 2u);
  EXPECT_EQ(img(CSR_VCSR), 4u);
  EXPECT_EQ((img(CSR_MSTATUS) >> 9) & 3, 3u);
  EXPECT_EQ((img(CSR_VSSTATUS) >> 9) & 3, 3u);
  // vxsat keeps bit 0, so 3 becomes 1, and vcsr is 4 | 1 = 5.
  csr_write(CSR_VXSAT, 3);
  EXPECT_EQ(img(CSR_VCSR), 5u);
  // vcsr keeps 3 bits, so 0xff becomes 7, split into vxsat 1 and vxrm 3.
  csr_write(CSR_VCSR, 0xff);
  EXPECT_EQ(img(CSR_VCSR), 7u);
  EXPECT_EQ(img(CSR_VXSAT), 1u);
  EXPECT_EQ(img(CSR_VXRM), 3u);
}

TEST_F(Csr, PerformanceEventsAndOverflow) {
  at(M);
  // Bit 63 of mhpmevent3 is mirrored in scountovf bit 3; the 7 written at bits 57:55 is not
  // stored, and the 2 at bit 40 is kept.
  csr_write(CSR_MHPMEVENT3, (1ULL << 63) | (2ULL << 40) | (7ULL << 55));
  EXPECT_EQ(img(CSR_MHPMEVENT3), (1ULL << 63) | (2ULL << 40));
  EXPECT_EQ(img(CSR_SCOUNTOVF), 1ULL << 3);
  // op-type field written as 3 keeps 2; the other fields take 4 and 1
  csr_write(CSR_MHPMEVENT3, (3ULL << 40) | (4ULL << 45) | (1ULL << 50));
  EXPECT_EQ(img(CSR_MHPMEVENT3), (2ULL << 40) | (4ULL << 45) | (1ULL << 50));
  // Bit 63 is clear in this write, so scountovf bit 3 clears.
  EXPECT_EQ(img(CSR_SCOUNTOVF), 0u);
  csr_write(CSR_MHPMEVENT31, 1ULL << 63);
  // Each event register maps to its own scountovf bit: mhpmevent31 sets bit 31.
  EXPECT_EQ(img(CSR_SCOUNTOVF), 1ULL << 31);
}

TEST_F(Csr, CountersFreezeWhileInhibited) {
  at(M);
  // mcycle and minstret follow g_nr_guest_instr: a written value reads back plus the instructions
  // counted since the write, so 100 written at 10 reads 105 at 15.
  g_nr_guest_instr = 10;
  csr_write(CSR_MCYCLE, 100);
  csr_write(CSR_MINSTRET, 200);
  g_nr_guest_instr = 15;
  EXPECT_EQ(csr_read(CSR_MCYCLE), 105u);
  EXPECT_EQ(csr_read(CSR_CYCLE), 105u);
  csr_write(CSR_MCOUNTINHIBIT, 1);  // cy
  // cycle was inhibited at 15 and stays frozen at 105, while instret keeps counting: 200 + (17 -
  // 10) = 207.
  g_nr_guest_instr = 17;
  EXPECT_EQ(csr_read(CSR_MCYCLE), 105u);
  EXPECT_EQ(csr_read(CSR_INSTRET), 207u);
  // Released at 17, cycle resumes from the frozen value, so at 20 mcycle reads 105 + 3 = 108.
  csr_write(CSR_MCOUNTINHIBIT, 0);
  g_nr_guest_instr = 20;
  EXPECT_EQ(csr_read(CSR_MCYCLE), 108u);
  // written while inhibited: stored as given
  csr_write(CSR_MCOUNTINHIBIT, 4);  // ir
  // minstret written 50 while instret is inhibited still reads 50 at 30, and once released at 30
  // it counts again, reading 51 at 31.
  csr_write(CSR_MINSTRET, 50);
  g_nr_guest_instr = 30;
  EXPECT_EQ(csr_read(CSR_MINSTRET), 50u);
  csr_write(CSR_MCOUNTINHIBIT, 0);
  g_nr_guest_instr = 31;
  EXPECT_EQ(csr_read(CSR_MINSTRET), 51u);
  // bit 1 and the high half are not writable
  csr_write(CSR_MCOUNTINHIBIT, ~0ULL);
  EXPECT_EQ(img(CSR_MCOUNTINHIBIT), 0xfffffffdULL);
}

TEST_F(Csr, SideEffectFlagsAndDoubleTrapField) {
  at(M);
  // The flags are cleared before each write so each expectation sees that write's flags alone:
  // hstatus sets FLUSH_TCACHE, mie sets UPDATE, mscratch sets nothing and satp sets both.
  g_sys_state_flag = 0;
  csr_write(CSR_HSTATUS, 0);
  EXPECT_EQ(g_sys_state_flag, (uint32_t)SYS_STATE_FLUSH_TCACHE);
  g_sys_state_flag = 0;
  csr_write(CSR_MIE, 0);
  EXPECT_EQ(g_sys_state_flag, (uint32_t)SYS_STATE_UPDATE);
  g_sys_state_flag = 0;
  csr_write(CSR_MSCRATCH, 0);
  EXPECT_EQ(g_sys_state_flag, 0u);
  g_sys_state_flag = 0;
  csr_write(CSR_SATP, 0);
  EXPECT_EQ(g_sys_state_flag, (uint32_t)(SYS_STATE_UPDATE | SYS_STATE_FLUSH_TCACHE));
  // henvcfg.dte cleared: vsstatus.sdt goes too
  img(CSR_VSSTATUS) |= MSTATUS_SDT;
  csr_write(CSR_HENVCFG, 0);
  EXPECT_EQ(img(CSR_VSSTATUS) & MSTATUS_SDT, 0u);
}

/* ---- the CSR instructions --------------------------------------------- */

TEST_F(Csr, InstructionFormsSuppressReadOrWrite) {
  at(M);
  img(CSR_MSCRATCH) = 0x11;
  // 0xdead marks dest as untouched. Going by the comments below, the last argument of the
  // riscv64_priv_csr* calls is the instruction's register field: rd for csrrw, rs1 for csrrs and
  // csrrc.
  rtlreg_t dest = 0xdead;
  // csrrw with rd = 0 neither reads nor writes dest
  EXPECT_EQ(raised_by([&] { riscv64_priv_csrrw(&dest, 0x22, CSR_MSCRATCH, 0); }), OK);
  EXPECT_EQ(dest, 0xdeadu);
  EXPECT_EQ(img(CSR_MSCRATCH), 0x22u);
  // With rd = 5, dest gets the old 0x22 and the CSR gets 0x33.
  EXPECT_EQ(raised_by([&] { riscv64_priv_csrrw(&dest, 0x33, CSR_MSCRATCH, 5); }), OK);
  EXPECT_EQ(dest, 0x22u);
  // csrrs with rs1 = 0 reads a read-only CSR without a write check
  img(CSR_MHARTID) = 7;
  EXPECT_EQ(raised_by([&] { riscv64_priv_csrrs(&dest, 0, CSR_MHARTID, 0); }), OK);
  EXPECT_EQ(dest, 7u);
  // a non-zero rs1 field is a write even when the value is 0
  dest = 0;
  // csrrs with rs1 field 5 and value 0 is checked as a write and refused with II before dest is
  // written.
  EXPECT_EQ(raised_by([&] { riscv64_priv_csrrs(&dest, 0, CSR_MHARTID, 5); }), II);
  EXPECT_EQ(dest, 0u);
  EXPECT_EQ(raised_by([&] { riscv64_priv_csrrc(&dest, 0, CSR_MHARTID, 1); }), II);
  // set and clear
  EXPECT_EQ(raised_by([&] { riscv64_priv_csrrs(&dest, 0xf0, CSR_MSCRATCH, 3); }), OK);
  EXPECT_EQ(dest, 0x33u);
  EXPECT_EQ(img(CSR_MSCRATCH), 0xf3u);
  EXPECT_EQ(raised_by([&] { riscv64_priv_csrrc(&dest, 0x0f, CSR_MSCRATCH, 3); }), OK);
  EXPECT_EQ(dest, 0xf3u);
  EXPECT_EQ(img(CSR_MSCRATCH), 0xf0u);
  // a refused access changes nothing
  at(HS);
  dest = 1;
  EXPECT_EQ(raised_by([&] { riscv64_priv_csrrw(&dest, 0, CSR_MSCRATCH, 5); }), II);
  EXPECT_EQ(dest, 1u);
  EXPECT_EQ(img(CSR_MSCRATCH), 0xf0u);
}

TEST_F(Csr, ProtectionAddressTracesShowReadsAndRefusedWrites) {
  at(M);
  // debug_cosim turns the traces on; SetUp left it off.
  dynamic_config.debug_cosim = true;
  // 0x89 in byte 2 locks entry 2 with A field 1, the TOR case, whose address reads with bits 9:0
  // clear.
  img(CSR_PMPCFG0) = 0x89ULL << 16;  // entry 2 locked
  img(CSR_PMPADDR0 + 2) = 0x1234;
  rtlreg_t dest = 0;
  // csrrw with rd = 0 does not read, so no read line
  std::string err = capture_stderr([&] {
    // With rd = 0, the write is refused by the lock yet still traced with the value given, and the
    // image keeps 0x1234.
    riscv64_priv_csrrw(&dest, 0x5678, CSR_PMPADDR0 + 2, 0);
  });
  EXPECT_EQ(err, "[VOREL] write pmp addr2 to 0000000000005678\n");
  EXPECT_EQ(img(CSR_PMPADDR0 + 2), 0x1234u);
  // The read trace and dest show the read view, 0x1234 with bits 9:0 cleared, 0x1000, not the raw
  // image.
  err = capture_stderr([&] { riscv64_priv_csrrs(&dest, 0, CSR_PMPADDR0 + 2, 0); });
  EXPECT_EQ(err, "[VOREL] pmp addr read 2 : 0x0000000000001000\n");
  EXPECT_EQ(dest, 0x1000u);
  err = capture_stderr([&] { riscv64_priv_csrrs(&dest, 0, CSR_PMAADDR0 + 1, 0); });
  // Only the prefix is checked, since this test does not set the pma address value.
  EXPECT_NE(err.find("[VOREL] pma addr read 1 : "), std::string::npos) << err;
  dynamic_config.debug_cosim = false;
  // With debug_cosim off, a write to pmpaddr3 prints nothing.
  err = capture_stderr([&] { riscv64_priv_csrrw(&dest, 1, CSR_PMPADDR0 + 3, 5); });
  EXPECT_EQ(err, "");
}

TEST_F(Csr, TopInterruptReadsShowTheLastInstructionsCopy) {
  at(M);
  // MTI pending from the platform and enabled in mie
  NonRegInterruptPending p{};
  // The platform MTIP is pending and mie bit 7 is set, so isa_update_mtopi finds interrupt 7.
  p.platform_irp_mtip = true;
  cpu.non_reg_interrupt_pending = p;
  img(CSR_MIE) = 1ULL << 7;
  // isa_update_mtopi writes the image slot, (7 << 16) | 255, but csr_read(CSR_MTOPI) gives another
  // value, 0 here, until a CSR instruction takes a copy.
  isa_update_mtopi();
  EXPECT_EQ(img(CSR_MTOPI), (7ULL << 16) | 255);
  EXPECT_EQ(csr_read(CSR_MTOPI), 0u);  // not copied yet
  // The AIA input is set before the instruction, so the copy that instruction takes also carries
  // mtopei.
  cpu.fromaia.mtopei = 0x00050005;
  rtlreg_t dest = 0;
  // Reading mscratch, a CSR unrelated to the interrupt state, is enough to take the copy.
  riscv64_priv_csrrs(&dest, 0, CSR_MSCRATCH, 0);
  EXPECT_EQ(csr_read(CSR_MTOPI), (7ULL << 16) | 255);
  EXPECT_EQ(csr_read(CSR_MTOPEI), 0x00050005u);
  // the instruction's own write recomputes before the copy is taken
  riscv64_priv_csrrc(&dest, 1ULL << 7, CSR_MIE, 1);
  // Clearing mie bit 7 removes the one pending enabled interrupt, so the copy taken after the
  // write reads 0.
  EXPECT_EQ(csr_read(CSR_MTOPI), 0u);
}

TEST_F(Csr, MirrorsFollowTheReadRules) {
  at(M);
  // mstatus has FS 3 and MIE set. csr_prepare fills the cpu mirrors with the read views, so SD
  // appears, and sstatus drops MIE and bit 35.
  img(CSR_MSTATUS) = 0xa00000000ULL | (3ULL << 13) | MSTATUS_MIE;
  img(CSR_MIP) = 2;
  // The hideleg image is all ones; its mirror holds the masked 0x444.
  img(CSR_HIDELEG) = ~0ULL;
  img(CSR_TSELECT) = 1;
  // This is trigger 1's tdata1 in the trigger table; tselect 1 makes cpu.tdata1 mirror it.
  cpu.TM->triggers[1].tdata1 = 0x6000000000000044ULL;
  cpu.v = 1;  // the sstatus mirror is the mstatus view whatever V is
  csr_prepare();
  EXPECT_EQ(cpu.mstatus, 0x8000000000000000ULL | 0xa00000000ULL | (3ULL << 13) | MSTATUS_MIE);
  EXPECT_EQ(cpu.sstatus, 0x8000000000000000ULL | 0x200000000ULL | (3ULL << 13));
  EXPECT_EQ(cpu.vsstatus, 0x200000000ULL);
  EXPECT_EQ(cpu.mip, 2u);
  EXPECT_EQ(cpu.hideleg, 0x444u);
  EXPECT_EQ(cpu.tdata1, 0x6000000000000044ULL);
  // a state copy may carry a tselect past the trigger table
  img(CSR_TSELECT) = 9;
  // tselect 9 is past the table, and both the mirror and the read give 0.
  csr_prepare();
  EXPECT_EQ(cpu.tdata1, 0u);
  EXPECT_EQ(csr_read(CSR_TDATA1), 0u);
}

}  // namespace
