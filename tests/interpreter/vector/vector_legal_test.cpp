// Vector configuration, legality and hand-worked element cases.
//
// Legality: every illegal case raises illegal instruction (2) and leaves
// every vector register, integer register and CSR as it was.
#include <gtest/gtest.h>

#include "isa/riscv64/instr/rvv/vector.h"
#include "vector_harness.h"

using namespace vtest;

namespace {

// Fixture shared by every test in this file: each test starts from cosim_init on a small RAM, then
// fills the vector registers with a known pattern so that any register write shows up when two
// Snapshots are compared.
class Vector : public ::testing::Test {
 protected:
  void SetUp() override {
    cosim_set_ramsize(kRamSize);
    cosim_init();
    // Register i gets byte i+1 repeated in its low doubleword and the complement in its high one;
    // for example, v2 is 0x0303030303030303 then 0xfcfcfcfcfcfcfcfc. No byte is zero and no two
    // registers match, so zeroing, copying or swapping registers all change the snapshot.
    for (int i = 0; i < 32; i++) {
      cpu.vr[i]._64[0] = 0x0101010101010101ull * (uint64_t)(i + 1);
      cpu.vr[i]._64[1] = ~cpu.vr[i]._64[0];
    }
  }
};

// vlmul codes
enum { M1 = 0, M2 = 1, M4 = 2, M8 = 3, MF8 = 5, MF4 = 6, MF2 = 7 };
// vsew codes
enum { E8 = 0, E16 = 1, E32 = 2, E64 = 3 };

struct LegalCase {
  const char *text;
  // A vsew of -1 makes LegalityTable write a vtype with only bit 63 (vill) set; vlmul is then
  // ignored.
  int vsew, vlmul;
  uint64_t vl, vstart;
  bool vs_on;
  uint32_t word;
  bool illegal;
};

// funct6 values used below
constexpr uint32_t kAdd = 0b000000, kSub = 0b000010, kRsub = 0b000011, kMseq = 0b011000,
                   kMsltu = 0b011010, kMsgt = 0b011111, kAdc = 0b010000, kMerge = 0b010111,
                   kRgather = 0b001100, kSlideup = 0b001110, kNsrl = 0b101100,
                   kWadd = 0b110001, kWaddW = 0b110101, kDiv = 0b100001, kMul = 0b100101,
                   kMvnr = 0b100111, kXunary = 0b010010, kMunary = 0b010100, kWxunary = 0b010000,
                   kCompress = 0b010111, kMand = 0b011001, kDot = 0b111001, kRgei16 = 0b001110;

// Group rows show the register-number rule. For example, vd v1 or v2 at LMUL 2 with vs2 v3 trap
// because a group must start at a multiple of LMUL, while v1 and v3 at LMUL 1/2 are legal because
// a fractional group is a single register.
const LegalCase kLegal[] = {
    {"vadd.vv v0,v2,v4,v0.t", E32, M1, 4, 0, true, opv(kAdd, 0, 2, 4, OPIVV, 0), true},
    {"vmseq.vv v0,v2,v4,v0.t", E32, M1, 4, 0, true, opv(kMseq, 0, 2, 4, OPIVV, 0), false},
    {"vadd.vv v1,v2,v4 at LMUL 2", E32, M2, 4, 0, true, opv(kAdd, 1, 2, 4, OPIVV, 1), true},
    {"vadd.vv v2,v3,v4 at LMUL 2", E32, M2, 4, 0, true, opv(kAdd, 1, 3, 4, OPIVV, 2), true},
    {"vadd.vv v1,v3,v5 at LMUL 1/2", E32, MF2, 2, 0, true, opv(kAdd, 1, 3, 5, OPIVV, 1), false},
    {"vwadd.vv v4,v4,v6 at LMUL 1", E16, M1, 4, 0, true, opv(kWadd, 1, 4, 6, OPMVV, 4), true},
    {"vwadd.vv v4,v5,v6 at LMUL 1", E16, M1, 4, 0, true, opv(kWadd, 1, 5, 6, OPMVV, 4), false},
    {"vwadd.vv v4,v4,v6 at LMUL 1/2", E16, MF2, 4, 0, true, opv(kWadd, 1, 4, 6, OPMVV, 4), true},
    {"vwadd.vv v3,v5,v6 (vd odd)", E16, M1, 4, 0, true, opv(kWadd, 1, 5, 6, OPMVV, 3), true},
    {"vwadd.wv v4,v5,v6 (vs2 odd)", E16, M1, 4, 0, true, opv(kWaddW, 1, 5, 6, OPMVV, 4), true},
    {"vwadd.wv v4,v4,v6", E16, M1, 4, 0, true, opv(kWaddW, 1, 4, 6, OPMVV, 4), false},
    {"vwadd.vv at SEW 64", E64, M1, 2, 0, true, opv(kWadd, 1, 2, 3, OPMVV, 4), true},
    {"vwadd.vv at LMUL 8", E8, M8, 4, 0, true, opv(kWadd, 1, 8, 16, OPMVV, 0), true},
    {"vnsrl.wv v2,v2,v4", E16, M1, 4, 0, true, opv(kNsrl, 1, 2, 4, OPIVV, 2), false},
    {"vnsrl.wv v3,v2,v4", E16, M1, 4, 0, true, opv(kNsrl, 1, 2, 4, OPIVV, 3), true},
    {"vnsrl.wv at SEW 64", E64, M1, 2, 0, true, opv(kNsrl, 1, 2, 4, OPIVV, 6), true},
    {"vadd.vv with vstart 3, vl 8", E8, M1, 8, 3, true, opv(kAdd, 1, 2, 4, OPIVV, 6), true},
    {"vadd.vv with vstart 9, vl 8", E8, M1, 8, 9, true, opv(kAdd, 1, 2, 4, OPIVV, 6), true},
    {"vsub.vi (reserved)", E8, M1, 8, 0, true, opv(kSub, 1, 2, 5, OPIVI, 6), true},
    {"vrsub.vv (reserved)", E8, M1, 8, 0, true, opv(kRsub, 1, 2, 4, OPIVV, 6), true},
    {"vmsltu.vi (reserved)", E8, M1, 8, 0, true, opv(kMsltu, 1, 2, 4, OPIVI, 6), true},
    {"vmsgt.vv (reserved)", E8, M1, 8, 0, true, opv(kMsgt, 1, 2, 4, OPIVV, 6), true},
    {"vmslt.vi (reserved)", E8, M1, 8, 0, true, opv(kMsltu + 1, 1, 2, 4, OPIVI, 6), true},
    {"vmsgtu.vv (reserved)", E8, M1, 8, 0, true, opv(kMsgt - 1, 1, 2, 4, OPIVV, 6), true},
    {"vdiv.vv at SEW 8 (legal)", E8, M1, 8, 0, true, opv(kDiv, 1, 2, 4, OPMVV, 6), false},
    {"vmul.vx at SEW 8 (legal)", E8, M1, 8, 0, true, opv(kMul, 1, 2, 4, OPMVX, 6), false},
    {"vdot.vv (draft)", E8, M1, 8, 0, true, opv(kDot, 1, 2, 4, OPIVV, 6), true},
    {"vmerge.vvm v0 as vd", E8, M1, 8, 0, true, opv(kMerge, 0, 2, 4, OPIVV, 0), true},
    {"vmv.v.v with vs2 field 2", E8, M1, 8, 0, true, opv(kMerge, 1, 2, 4, OPIVV, 6), true},
    {"vadc.vvm v0 as vd", E8, M1, 8, 0, true, opv(kAdc, 0, 2, 4, OPIVV, 0), true},
    {"vadd.vv with vill", -1, M1, 0, 0, true, opv(kAdd, 1, 2, 4, OPIVV, 6), true},
    {"vadd.vv with VS off", E8, M1, 8, 0, false, opv(kAdd, 1, 2, 4, OPIVV, 6), true},
    {"vsetvli with VS off", E8, M1, 8, 0, false, vsetvli(5, 6, 0), true},
    {"vsext.vf4 at SEW 16", E16, M1, 4, 0, true, opv(kXunary, 1, 2, 0b00101, OPMVV, 4), true},
    {"vzext.vf2 v2,v2", E16, M1, 4, 0, true, opv(kXunary, 1, 2, 0b00110, OPMVV, 2), true},
    {"vzext.vf2 at LMUL 1/8", E16, MF8, 1, 0, true, opv(kXunary, 1, 2, 0b00110, OPMVV, 4), true},
    {"vzext.vf2 v4,v5 at LMUL 2", E16, M2, 4, 0, true, opv(kXunary, 1, 5, 0b00110, OPMVV, 4), false},
    {"vzext.vf2 v4,v4 at LMUL 2", E16, M2, 4, 0, true, opv(kXunary, 1, 4, 0b00110, OPMVV, 4), true},
    {"vrgather.vv vd = vs2", E8, M1, 8, 0, true, opv(kRgather, 1, 4, 2, OPIVV, 4), true},
    {"vrgather.vv vd = vs1", E8, M1, 8, 0, true, opv(kRgather, 1, 4, 2, OPIVV, 2), true},
    {"vrgatherei16 at SEW 8, LMUL 8", E8, M8, 8, 0, true, opv(kRgei16, 1, 8, 16, OPIVV, 24), true},
    {"vrgatherei16 vd over vs1 group", E8, M1, 8, 0, true, opv(kRgei16, 1, 8, 2, OPIVV, 3), true},
    {"vslideup.vx vd = vs2", E8, M1, 8, 0, true, opv(kSlideup, 1, 4, 1, OPIVX, 4), true},
    {"vslideup.vx at vstart 1", E8, M1, 8, 1, true, opv(kSlideup, 1, 4, 1, OPIVX, 6), true},
    {"vcompress.vm masked", E8, M1, 8, 0, true, opv(kCompress, 0, 4, 2, OPMVV, 6), true},
    {"vcompress.vm vd over vs1", E8, M2, 8, 0, true, opv(kCompress, 1, 4, 3, OPMVV, 2), true},
    {"vmand.mm masked", E8, M1, 8, 0, true, opv(kMand, 0, 4, 2, OPMVV, 6), true},
    {"vmsbf.m vd = vs2", E8, M1, 8, 0, true, opv(kMunary, 1, 4, 0b00001, OPMVV, 4), true},
    {"viota.m vd over vs2", E8, M2, 8, 0, true, opv(kMunary, 1, 5, 0b10000, OPMVV, 4), true},
    {"vid.v vs2 field 1", E8, M1, 8, 0, true, opv(kMunary, 1, 1, 0b10001, OPMVV, 4), true},
    {"vcpop.m with vstart 1", E8, M1, 8, 1, true, opv(kWxunary, 1, 4, 0b10000, OPMVV, 5), true},
    {"vmv.x.s masked", E8, M1, 8, 0, true, opv(kWxunary, 0, 4, 0, OPMVV, 5), true},
    {"vmv2r.v v3,v4", E8, M1, 8, 0, true, opv(kMvnr, 1, 4, 1, OPIVI, 3), true},
    {"vmv3r.v v4,v8", E8, M1, 8, 0, true, opv(kMvnr, 1, 8, 2, OPIVI, 4), true},
    {"vmv4r.v v4,v8", E8, M1, 8, 0, true, opv(kMvnr, 1, 8, 3, OPIVI, 4), false},
};

TEST_F(Vector, LegalityTable) {
  for (const LegalCase &c : kLegal) {
    SCOPED_TRACE(c.text);
    // vill is requested as bit 63 alone, so vl and the other vtype fields in such a row do not
    // matter.
    const uint64_t vtype = c.vsew < 0 ? 1ull << 63 : vtype_of(c.vsew, c.vlmul);
    set_config(vtype, c.vl, c.vstart);
    // set_config has just set mstatus.VS to Initial; clearing both bits turns the vector unit off
    // for the VS-off rows.
    if (!c.vs_on) csr_array[CSR_MSTATUS] &= ~(3ull << 9);
    // Taken after configuration, so any difference afterwards comes from the instruction itself.
    const Snapshot before = Snapshot::take();
    const int cause = run_insn(c.word);
    if (c.illegal) {
      EXPECT_EQ(cause, 2);
      // Snapshot covers all 32 vector registers, all integer registers and the whole CSR image. An
      // illegal instruction that had already set VS dirty, reset vstart or written vl would fail
      // here too.
      EXPECT_TRUE(Snapshot::take() == before) << "state changed by an illegal instruction";
    } else {
      // Legal rows only check that no trap is raised; their results are not checked.
      EXPECT_EQ(cause, 0);
    }
  }
}

// A vstart at or beyond vl on an element instruction that takes no vstart
// check first: nothing but vstart reset and VS dirty.
TEST_F(Vector, VstartBeyondVlOnlyResets) {
  // The first run shows this instruction writes the vector registers when vl is 4. That gives
  // meaning to the second run, where nothing changes.
  set_config(vtype_of(E8, M1), 4, 0);
  const Snapshot before = Snapshot::take();
  ASSERT_EQ(run_insn(opv(kAdd, 1, 2, 4, OPIVV, 6)), 0);  // vl 4, vstart 0: runs
  EXPECT_FALSE(Snapshot::take() == before);

  // vl 0 with vstart 0 means vstart already equals vl, so there is no element to execute.
  set_config(vtype_of(E8, M1), 0, 0);
  const Snapshot idle = Snapshot::take();
  ASSERT_EQ(run_insn(opv(kAdd, 1, 2, 4, OPIVV, 6)), 0);  // vl 0: no element written
  // Only the vector registers are compared, because mstatus is expected to change: VS goes from
  // Initial (1) to Dirty (3).
  EXPECT_EQ(memcmp(cpu.vr, idle.vr, sizeof idle.vr), 0);
  EXPECT_EQ((csr_array[CSR_MSTATUS] >> 9) & 3, 3u);
}

// rs1 and rs2 are loaded into x6 and x7, and old_vl and old_vtype are the configuration before the
// instruction. vl, vtype and rd are the expected results; rd is only checked when the rd field is
// x5.
struct SetCase {
  const char *text;
  uint32_t word;
  uint64_t rs1, rs2, old_vl, old_vtype;
  uint64_t vl, vtype, rd;
};

// Bit 63 of vtype is vill; the refused rows expect vtype to be exactly this and vl to be 0.
constexpr uint64_t kVill = 1ull << 63;

// Expected values worked from the vector configuration rules by hand.
const SetCase kSet[] = {
    {"AVL 17 at e8 m1", vsetvli(5, 6, 0x000), 17, 0, 0, 0, 16, 0x000, 16},
    {"AVL 3 at e32 m2 ta ma", vsetvli(5, 6, 0x0d1), 3, 0, 0, 0, 3, 0x0d1, 3},
    {"rs1 x0, rd x5: VLMAX at e8 m8", vsetvli(5, 0, 0x003), 0, 0, 0, 0, 128, 0x003, 128},
    {"rs1 x0, rd x0 keeps vl below VLMAX", vsetvli(0, 0, 0x008), 0, 0, 5, 0, 5, 0x008, 0},
    {"rs1 x0, rd x0 bounds vl by VLMAX", vsetvli(0, 0, 0x018), 0, 0, 16, 0, 2, 0x018, 0},
    {"vsetivli AVL 0", vsetivli(5, 0, 0x010), 0, 0, 7, 0, 0, 0x010, 0},
    {"vsetivli AVL 31 at e16 mf2", vsetivli(5, 31, 0x00f), 0, 0, 0, 0, 4, 0x00f, 4},
    {"e16 mf8 refused", vsetvli(5, 6, 0x00d), 4, 0, 3, 0, 0, kVill, 0},
    {"e32 mf2 accepted", vsetvli(5, 6, 0x017), 4, 0, 3, 0, 2, 0x017, 2},
    {"e64 mf2 refused", vsetvli(5, 6, 0x01f), 4, 0, 3, 0, 0, kVill, 0},
    {"e64 mf4 refused", vsetvli(5, 6, 0x01e), 4, 0, 3, 0, 0, kVill, 0},
    {"vlmul 4 refused", vsetvli(5, 6, 0x004), 4, 0, 3, 0, 0, kVill, 0},
    {"vlmul 4 refused with rs1 x0", vsetvli(5, 0, 0x004), 0, 0, 3, 0, 0, kVill, 0},
    {"vsew 4 refused", vsetvli(5, 6, 0x020), 4, 0, 3, 0, 0, kVill, 0},
    {"bit 8 refused", vsetvli(5, 6, 0x100), 4, 0, 3, 0, 0, kVill, 0},
    {"vsetvl with vill requested", vsetvl(5, 6, 7), 4, kVill, 3, 0, 0, kVill, 0},
    {"vsetvl all 64 bits of AVL", vsetvl(5, 6, 7), 1ull << 40, 0x001, 0, 0, 32, 0x001, 32},
};

// Worked rows use VLMAX = 128 bits / SEW * LMUL. For example, e64 m1 (0x018) gives VLMAX 2, so an
// old vl of 16 becomes 2. With e32 mf2, AVL 4 gives 128/32/2 = 2. In the vsetvl row, an AVL of
// 2^40 yields VLMAX 32 at e8 m2; a 32-bit truncation of that AVL would give 0.
TEST_F(Vector, ConfigurationRequests) {
  for (const SetCase &c : kSet) {
    SCOPED_TRACE(c.text);
    set_config(c.old_vtype, c.old_vl, 5);
    // x5 is preset to a value no row expects, so a missing or wrong rd write is caught.
    cpu.gpr[5]._64 = 0xdead;
    cpu.gpr[6]._64 = c.rs1;
    cpu.gpr[7]._64 = c.rs2;
    ASSERT_EQ(run_insn(c.word), 0);
    EXPECT_EQ(csr_array[CSR_VL], c.vl);
    EXPECT_EQ(csr_array[CSR_VTYPE], c.vtype);
    EXPECT_EQ(csr_array[CSR_VSTART], 0u);
    // Rows with rd field x0 must leave x0 at zero even though a new vl is computed.
    EXPECT_EQ(cpu.gpr[0]._64, 0u);
    // Bits 11 to 7 of the word hold the rd field.
    if (BITS(c.word, 11, 7) == 5) {
      EXPECT_EQ(cpu.gpr[5]._64, c.rd);
    }
    // Each accepted or refused request leaves mstatus.VS Dirty (3).
    EXPECT_EQ((csr_array[CSR_MSTATUS] >> 9) & 3, 3u);
  }
}

// Hand-worked element results.
struct ElemCase {
  // vs2 is the element 0 value written to v2 (8 bytes, so a double-width source fits) and vs1 goes
  // to v4. rs1 is x1, vxrm is the rounding-mode code (0 rnu, 1 rne, 2 rdn, 3 rod) and expect is
  // element 0 of v6.
  const char *text;
  int vsew;
  uint32_t word;
  uint64_t vs2, vs1, rs1;  // element 0 of v2 and v4, x1
  int vxrm;
  uint64_t expect;         // element 0 of v6
  uint64_t vxsat;
};

// The vaaddu rows: 255 + 254 = 509, and 509 >> 1 = 254 with a dropped 1. rnu rounds up to 255, rne
// breaks the tie to even and gives 254, rdn truncates to 254, and rod sets the low bit to give
// 255.
const ElemCase kElems[] = {
    {"vsaddu.vi 1 + imm 31 at e8", E8, opv(0b100000, 1, 2, 31, OPIVI, 6), 1, 0, 0, 0, 0xff, 1},
    {"vaaddu.vv 255+255 rnu", E8, opv(0b001000, 1, 2, 4, OPMVV, 6), 255, 255, 0, 0, 255, 0},
    {"vaaddu.vv 255+254 rnu", E8, opv(0b001000, 1, 2, 4, OPMVV, 6), 255, 254, 0, 0, 255, 0},
    {"vaaddu.vv 255+254 rne", E8, opv(0b001000, 1, 2, 4, OPMVV, 6), 255, 254, 0, 1, 254, 0},
    {"vaaddu.vv 255+254 rdn", E8, opv(0b001000, 1, 2, 4, OPMVV, 6), 255, 254, 0, 2, 254, 0},
    {"vaaddu.vv 255+254 rod", E8, opv(0b001000, 1, 2, 4, OPMVV, 6), 255, 254, 0, 3, 255, 0},
    {"vsmul.vv min*min at e16", E16, opv(0b100111, 1, 2, 4, OPIVV, 6), 0x8000, 0x8000, 0, 0, 0x7fff, 1},
    {"vnclipu.wi 0x0300 by 0", E8, opv(0b101110, 1, 2, 0, OPIVI, 6), 0x0300, 0, 0, 0, 0xff, 1},
    {"vnclip.wi 0xff00 by 0", E8, opv(0b101111, 1, 2, 0, OPIVI, 6), 0xff00, 0, 0, 0, 0x80, 1},
    {"vssra.vi imm 31 at e64", E64, opv(0b101011, 1, 2, 31, OPIVI, 6), 0x8000000000000000ull, 0, 0, 2,
     0xffffffff00000000ull, 0},
    {"vrem.vv min by -1 at e64", E64, opv(0b100011, 1, 2, 4, OPMVV, 6), 0x8000000000000000ull, ~0ull, 0, 0, 0, 0},
    {"vdiv.vv min by -1 at e64", E64, opv(0b100001, 1, 2, 4, OPMVV, 6), 0x8000000000000000ull, ~0ull, 0, 0,
     0x8000000000000000ull, 0},
    {"vdivu.vx by 0 at e32", E32, opv(0b100000, 1, 2, 1, OPMVX, 6), 7, 0, 0, 0, 0xffffffff, 0},
    {"vror.vi by 33 at e32", E32, opv(0b010101, 1, 2, 1, OPIVI, 6), 0x00000003, 0, 0, 0, 0x80000001, 0},
    {"vsll.vx by 17 at e16", E16, opv(0b100101, 1, 2, 1, OPIVX, 6), 0x4001, 0, 17, 0, 0x8002, 0},
    {"vclz.v of 0 at e16", E16, opv(0b010010, 1, 2, 0b01100, OPMVV, 6), 0, 0, 0, 0, 16, 0},
    {"vsra.vv 0x80 by 1 at e8", E8, opv(0b101001, 1, 2, 4, OPIVV, 6), 0x80, 1, 0, 0, 0xc0, 0},
    {"vwmulsu.vv 0xff*0xff at e8", E8, opv(0b111010, 1, 2, 4, OPMVV, 6), 0xff, 0xff, 0, 0, 0xff01, 0},
    {"vrgather.vx index 2^64-1", E8, opv(0b001100, 1, 2, 1, OPIVX, 6), 0x55, 0, ~0ull, 0, 0, 0},
    {"vslide1up.vx 0x1234 at e8", E8, opv(0b001110, 1, 2, 1, OPMVX, 6), 0x55, 0, 0x1234, 0, 0x34, 0},
};

TEST_F(Vector, HandWorkedElements) {
  for (const ElemCase &c : kElems) {
    SCOPED_TRACE(c.text);
    // Element size in bytes, 1 << vsew; for example, E32 gives 4.
    const int bytes = 1 << c.vsew;
    // vl 1, so only element 0 is computed and the rest of v6 is not compared.
    set_config(vtype_of(c.vsew, M1), 1);
    csr_array[CSR_VXRM] = (uint64_t)c.vxrm;
    csr_array[CSR_VXSAT] = 0;
    // v2 and v3 hold the (possibly double-width) vs2 operand
    memset(cpu.vr[2]._8, 0, 32);
    // All 8 bytes of vs2 are copied whatever the SEW, so a narrowing source such as 0x0300 at e8
    // fills element 0 of the double-width operand.
    memcpy(cpu.vr[2]._8, &c.vs2, 8);
    memset(cpu.vr[4]._8, 0, 16);
    // Only the low element-size bytes of vs1 reach v4.
    memcpy(cpu.vr[4]._8, &c.vs1, bytes);
    cpu.gpr[1]._64 = c.rs1;
    ASSERT_EQ(run_insn(c.word), 0);
    // vwmulsu (funct6 0b111010) is the only widening row: a signed 0xff (-1) times an unsigned 255
    // is -255, which is 0xff01 read at 16 bits.
    const bool wide = (c.word >> 26) == 0b111010;
    uint64_t got = 0;
    // got starts at zero, so narrower results compare as zero-extended values.
    memcpy(&got, cpu.vr[6]._8, wide ? 2 * bytes : bytes);
    EXPECT_EQ(got, c.expect);
    EXPECT_EQ(csr_array[CSR_VXSAT], c.vxsat);
  }
}

TEST_F(Vector, ScalarAndWholeRegisterMoves) {
  // vmv.x.s sign-extends element 0, whatever vl is.
  set_config(vtype_of(E16, M1), 0);
  // vl is 0 here; vmv.x.s still reads element 0, and 0x8001 sign-extends to 0xffffffffffff8001.
  cpu.vr[4]._16[0] = 0x8001;
  ASSERT_EQ(run_insn(opv(0b010000, 1, 4, 0, OPMVV, 5)), 0);
  EXPECT_EQ(cpu.gpr[5]._64, 0xffffffffffff8001ull);

  // vmv.s.x with vl 0 leaves vd alone; with vl > 0 and vta the rest is ones.
  cpu.gpr[1]._64 = 0x123456789;
  // A copy of v6 taken while vl is still 0, to show that vmv.s.x then writes nothing.
  const VectorReg keep = cpu.vr[6];
  ASSERT_EQ(run_insn(opv(0b010000, 1, 0, 1, OPMVX, 6)), 0);
  EXPECT_EQ(memcmp(&cpu.vr[6], &keep, 16), 0);
  // e32 with vta set and vl 3. vmv.s.x writes only element 0 (the low 32 bits of x1, 0x23456789),
  // and the rest of v6 becomes all ones.
  set_config(vtype_of(E32, M1, 1, 0), 3);
  ASSERT_EQ(run_insn(opv(0b010000, 1, 0, 1, OPMVX, 6)), 0);
  EXPECT_EQ(cpu.vr[6]._64[0], 0xffffffff23456789ull);
  EXPECT_EQ(cpu.vr[6]._64[1], ~0ull);

  // vmv2r.v v2, v8 copies two registers, ignoring vl.
  set_config(vtype_of(E8, M1), 1);
  // funct6 0b100111 under OPIVI with immediate 1 copies 2 registers (the immediate is the count
  // minus one), from v8 to v2.
  ASSERT_EQ(run_insn(opv(0b100111, 1, 8, 1, OPIVI, 2)), 0);
  // 32 bytes are two 16-byte registers, so v2 must equal v8 and v3 must equal v9.
  EXPECT_EQ(memcmp(&cpu.vr[2], &cpu.vr[8], 32), 0);
}

}  // namespace

namespace {

// Shape checks of loads and stores, called on a decode record as the load
// and store handlers do after their pre-decode.
struct MemShape {
  const char *text;
  int vsew, vlmul;
  char kind;  // 'u' unit/strided, 'm' mask, 'x' indexed load, 'w' whole register
  // width is the element width in bytes and nf is the number of fields minus one, as the vlseg2
  // rows (nf 1) show. vm 0 means masked.
  int width, nf, vd, vs2, vm;
  bool illegal;
};

// EMUL is width/SEW times LMUL. vle64 at e8 m1 gives 8, so vd must be a multiple of 8: v1 traps
// and v8 passes. vle8 at e32 mf4 gives 1/16, below the smallest 1/8. vlseg8 at m2 needs 16
// registers, and vlseg2 from v30 at m2 would run past v31.
const MemShape kMemShapes[] = {
    {"vle64.v v1 at e8 m1 (EMUL 8)", E8, M1, 'u', 8, 0, 1, 0, 1, true},
    {"vle64.v v8 at e8 m1 (EMUL 8)", E8, M1, 'u', 8, 0, 8, 0, 1, false},
    {"vle8.v at e64 m1 (EMUL 1/8)", E64, M1, 'u', 1, 0, 8, 0, 1, false},
    {"vle8.v at e32 mf4 (EMUL 1/16)", E32, MF4, 'u', 1, 0, 8, 0, 1, true},
    {"vlseg2e8.v v30 at m2", E8, M2, 'u', 1, 1, 30, 0, 1, true},
    {"vlseg2e8.v v28 at m2", E8, M2, 'u', 1, 1, 28, 0, 1, false},
    {"vlseg8e8.v v24 at m2 (16 registers)", E8, M2, 'u', 1, 7, 24, 0, 1, true},
    {"vlseg8e8.v v24 at mf2", E8, MF2, 'u', 1, 7, 24, 0, 1, false},
    {"vlm.v v3 at m8", E8, M8, 'm', 1, 0, 3, 0, 1, false},
    {"vl4re8.v v2", E8, M1, 'w', 1, 3, 2, 0, 1, true},
    {"vl4re8.v v4", E8, M1, 'w', 1, 3, 4, 0, 1, false},
    {"vl3re8.v", E8, M1, 'w', 1, 2, 3, 0, 1, true},
    {"vluxei8.v v2,(a0),v2 at e16 (index narrower, overlap)", E16, M1, 'x', 1, 0, 2, 2, 1, true},
    {"vluxei16.v v2,(a0),v3 at e8 m1 (index wider, not at start)", E8, M1, 'x', 2, 0, 3, 2, 1, true},
    {"vluxei16.v v2,(a0),v2 at e8 m1 (index wider, at start)", E8, M1, 'x', 2, 0, 2, 2, 1, false},
    {"vluxei8.v v2,(a0),v3 at e16 m2 (index in highest part)", E16, M2, 'x', 1, 0, 2, 3, 1, false},
    {"vluxseg2ei8.v v2,(a0),v3 (segment over index)", E8, M1, 'x', 1, 1, 2, 3, 1, true},
    {"vluxei8.v v0,(a0),v4,v0.t", E8, M1, 'x', 1, 0, 0, 4, 0, true},
    {"vluxei64.v v1,(a0),v8 at e8 m1 (EMUL 8 index)", E8, M1, 'x', 8, 0, 1, 8, 1, false},
};

// The check functions are called directly on a hand-filled decode record, so no instruction word
// is encoded for these rows.
TEST_F(Vector, LoadStoreShapeChecks) {
  for (const MemShape &c : kMemShapes) {
    SCOPED_TRACE(c.text);
    // vl 1 at each row's vsew and vlmul; the checks read vtype through these CSRs.
    set_config(vtype_of(c.vsew, c.vlmul), 1);
    Decode s{};
    s.dest.reg = (uint8_t)c.vd;
    s.src2.reg = (uint8_t)c.vs2;
    s.v_width = c.width;
    s.v_nf = c.nf;
    s.vm = (uint32_t)c.vm;
    // context_idx 0 lets an exception raised inside the check come back as the return value of
    // run_in_context. It is set back to -1 afterwards, as run_insn does.
    context_idx = 0;
    const int cause = run_in_context([&] {
      switch (c.kind) {
        case 'u': vstore_check(MODE_UNIT, &s); break;
        case 'm': vstore_check(MODE_MASK, &s); break;
        case 'x': index_vload_check(&s); break;
        default: vwhole_check(&s); break;
      }
    });
    context_idx = -1;
    EXPECT_EQ(cause, c.illegal ? 2 : 0);
  }
}

// At SEW 8, plain FADD and FWCVT_FF must trap, while FWCVT_FX and FNCVT_RTZ_XF pass. SEW 16, 32
// and 64 pass for the ops listed.
TEST_F(Vector, FloatingPointWidthGate) {
  struct { int vsew, op; bool illegal; } cases[] = {
      {E8, FADD, true}, {E8, FWCVT_FX, false}, {E8, FNCVT_RTZ_XF, false}, {E8, FWCVT_FF, true},
      {E16, FADD, false}, {E16, FWREDUSUM, false}, {E32, FADD, false}, {E64, FCLASS, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "vsew " << c.vsew << " op " << c.op);
    set_config(vtype_of(c.vsew, M1), 1);
    Decode s{};
    context_idx = 0;
    // The decode record stays zeroed, so the outcome of each row depends only on vtype and the op
    // code passed in.
    const int cause = run_in_context([&] { vf_width_check(&s, c.op); });
    context_idx = -1;
    EXPECT_EQ(cause, c.illegal ? 2 : 0);
  }
}

}  // namespace
