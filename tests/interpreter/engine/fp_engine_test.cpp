// The scalar and vector floating-point engines: hand-worked cases from the
// RISC-V rules, a random differential against direct library calls under a
// small model of NaN boxing and operand widening written here, and the
// guest exceptions and fatal stops of the dispatchers.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "csr.h"
#include "fpu.h"
#include "isa-def.h"
#include "intr.h"
#include "isa/riscv64/instr/decode.h"

extern "C" {
#include "softfloat.h"
#include "softfloat_riscv.h"
}

namespace {

// The FS field of the status words, bits 13–14; the value 3 is Dirty. SetUp starts FS at 1,
// Initial.
constexpr uint64_t kFsDirty = 3ULL << 13;
constexpr uint64_t B32 = 0xFFFFFFFF00000000ULL;  // boxing of binary32
constexpr uint64_t B16 = 0xFFFFFFFFFFFF0000ULL;  // boxing of binary16

// The outcome of one engine call: trap cause, destination cell and the low five fcsr bits.
struct Result {
  int cause = 0;       // guest exception, 0 when none
  uint64_t dest = 0;
  uint32_t fflags = 0;
};

class FpEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The whole CSR image is zeroed, so any bit set in the tests below comes from the engine or
    // from the test itself.
    memset(csr_array, 0, sizeof(uint64_t) * CSR_IMAGE_WORDS);
    csr_array[CSR_MSTATUS] = 1ULL << 13;  // FS Initial
    cpu.v = 0;
    // The library's flags are cleared here; HandWorkedCases then checks they are still zero after
    // each call, which shows that the engine does not leave flags behind in the library.
    softfloat_exceptionFlags = 0;
  }
  // Writes the dynamic rounding mode both into fcsr bits 5–7 and into the separate FRM image, and
  // clears fflags, so the two views agree whichever one the engine reads.
  void set_frm(uint32_t frm) {
    csr_array[CSR_FCSR] = frm << 5;
    csr_array[CSR_FRM] = frm;
    csr_array[CSR_FFLAGS] = 0;
  }
  // One engine call with rm field `rm` (7: dynamic), flags cleared first.
  Result run(bool vector, uint32_t op, uint32_t w, uint64_t s1, uint64_t s2,
             uint64_t d = 0, uint32_t rm = 7) {
    // Only bits 0–4 (the flags) are cleared, keeping the frm that set_frm stored in bits 5–7.
    csr_array[CSR_FCSR] &= ~0x1FULL;
    csr_array[CSR_FFLAGS] = 0;
    Decode s{};
    // The rounding-mode field sits at instruction bits 12–14, where the engine reads it from the
    // decoded instruction; 7 selects the dynamic mode from frm.
    s.isa.instr.val = (rm & 7) << 12;
    Result r;
    // Operands are copied, and dest starts at d. A call that writes nothing therefore returns d
    // unchanged, as the "does nothing" and illegal-instruction cases check.
    uint64_t dest = d, a = s1, b = s2;
    context_idx = 0;
    // run_in_context returns the guest exception cause, or 0 when the call completed; context_idx
    // is 0 only for the duration of the call.
    r.cause = run_in_context([&] {
      if (vector) rtl_vfpcall(&s, &dest, &a, &b, FPCALL_CMD(op, w));
      else rtl_fpcall(&s, &dest, &a, &b, FPCALL_CMD(op, w));
    });
    context_idx = -1;
    r.dest = dest;
    // Flags are read from fcsr, not from the FFLAGS image; FlagsMarkDirtyAndAccumulate checks that
    // the two agree.
    r.fflags = (uint32_t)(csr_array[CSR_FCSR] & 0x1F);
    return r;
  }
};

/* ---- hand-worked cases ------------------------------------------------- */

struct Case {
  // Fields run in the same order as the initialisers in kCases: rm is the instruction field and
  // frm the dynamic mode it falls back to when rm is 7.
  const char *what;
  bool vector;
  uint32_t op, w, rm, frm;
  uint64_t s1, s2, d;
  uint64_t want;
  uint32_t flags;
};

// The fflags bit positions: inexact, underflow, overflow, divide by zero, invalid.
constexpr uint32_t NX = 1, UF = 2, OF = 4, DZ = 8, NV = 16;
constexpr uint64_t ONE32 = 0x3F800000, ONE64 = 0x3FF0000000000000ULL;
constexpr uint64_t QNAN64 = 0x7FF8000000000000ULL;

// Scalar operands go in as 64-bit cells, while results are compared unboxed. For example, ONE32
// without the upper ones reads as the default NaN, and NaN + 1 gives 0x7FC00000 with no flag.
// fcvt.w.d of −2.5 gives −2 under round-to-nearest-even but −3 under round-down (rm 2). In the
// RTZ/RUP pair, 2^-24 is half a unit in the last place of 1.0, so the sum truncates to 1.0 or
// rounds up to 0x3F800001. Among the "does nothing" rows, the destination keeps 0x1234.
const Case kCases[] = {
    // Scalar: boxing, rounding, conversions, Zfa.
    {"unboxed operand reads as the default NaN", false, FPCALL_ADD, FPCALL_W32, 0, 0,
     ONE32, B32 | ONE32, 0, 0x7FC00000, 0},
    {"1 + 1 boxed", false, FPCALL_ADD, FPCALL_W32, 0, 0, B32 | ONE32, B32 | ONE32, 0,
     0x40000000, 0},
    {"inf * 0 + qNaN", false, FPCALL_MADD, FPCALL_W32, 0, 0, B32 | 0x7F800000, B32, B32 | 0x7FC00000,
     0x7FC00000, NV},
    {"2*3+1 binary64", false, FPCALL_MADD, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, 0x401C000000000000, 0},
    {"fcvt.wu.d of -1.0", false, FPCALL_FToU32, FPCALL_W64, 0, 0, 0xBFF0000000000000, 0, 0, 0, NV},
    {"fcvt.wu.d of 2^32-1 zero-extended", false, FPCALL_FToU32, FPCALL_W64, 0, 0,
     0x41EFFFFFFFE00000, 0, 0, 0xFFFFFFFF, 0},
    {"fcvt.w.d of -2.5 RNE sign-extended", false, FPCALL_FToI32, FPCALL_W64, 0, 0,
     0xC004000000000000, 0, 0, 0xFFFFFFFFFFFFFFFE, NX},
    {"fcvt.w.d of -2.5 RDN", false, FPCALL_FToI32, FPCALL_W64, 2, 0, 0xC004000000000000, 0, 0,
     0xFFFFFFFFFFFFFFFD, NX},
    {"fcvt.s.w reads the raw cell", false, FPCALL_I32ToF, FPCALL_W32, 0, 0, 0x12345678FFFFFFFF, 0, 0,
     0xBF800000, 0},
    {"fcvt.d.lu of 2^64-1 rounds up", false, FPCALL_U64ToF, FPCALL_W64, 0, 0, ~0ULL, 0, 0,
     0x43F0000000000000, NX},
    {"fround 2.5 raises nothing", false, FPCALL_FROUND, FPCALL_W64, 0, 0, 0x4004000000000000, 0, 0,
     0x4000000000000000, 0},
    {"froundnx 2.5 RNE", false, FPCALL_FROUNDNX, FPCALL_W64, 0, 0, 0x4004000000000000, 0, 0,
     0x4000000000000000, NX},
    {"froundnx 2.5 RUP", false, FPCALL_FROUNDNX, FPCALL_W64, 3, 0, 0x4004000000000000, 0, 0,
     0x4008000000000000, NX},
    {"dynamic rm = frm RTZ", false, FPCALL_ADD, FPCALL_W32, 7, 1, B32 | ONE32, B32 | 0x33800000, 0,
     ONE32, NX},
    {"dynamic rm = frm RUP", false, FPCALL_ADD, FPCALL_W32, 7, 3, B32 | ONE32, B32 | 0x33800000, 0,
     0x3F800001, NX},
    {"fli.h 29 is +inf", false, FPCALL_FLI, FPCALL_W16, 0, 0, 29, 0, 0, 0x7C00, 0},
    {"fli.d 1 is the smallest normal", false, FPCALL_FLI, FPCALL_W64, 0, 0, 1, 0, 0,
     0x0010000000000000, 0},
    {"fli index masked to 5 bits", false, FPCALL_FLI, FPCALL_W32, 0, 0, 32 + 16, 0, 0, ONE32, 0},
    {"fmax.d -0 +0", false, FPCALL_MAX, FPCALL_W64, 0, 0, 0x8000000000000000, 0, 0, 0, 0},
    {"fmin.d +0 -0", false, FPCALL_MIN, FPCALL_W64, 0, 0, 0, 0x8000000000000000, 0,
     0x8000000000000000, 0},
    {"fmaxm.d qNaN 1.0", false, FPCALL_MAXM, FPCALL_W64, 0, 0, QNAN64, ONE64, 0, QNAN64, 0},
    {"fmax.d qNaN 1.0", false, FPCALL_MAX, FPCALL_W64, 0, 0, QNAN64, ONE64, 0, ONE64, 0},
    {"feq.s sNaN quiet compare raises NV", false, FPCALL_EQ, FPCALL_W32, 0, 0, B32 | 0x7F800001,
     B32 | ONE32, 0, 0, NV},
    {"flt.s qNaN is signalling", false, FPCALL_LT, FPCALL_W32, 0, 0, B32 | 0x7FC00000, B32 | ONE32,
     0, 0, NV},
    {"fltq.s qNaN is quiet", false, FPCALL_FLTQ, FPCALL_W32, 0, 0, B32 | 0x7FC00000, B32 | ONE32, 0,
     0, 0},
    {"fleq.d equal", false, FPCALL_FLEQ, FPCALL_W64, 0, 0, ONE64, ONE64, 0, 1, 0},
    {"fsgnjn.h", false, FPCALL_SGNJN, FPCALL_W16, 0, 0, B16 | 0x3C00, B16 | 0x3C00, 0, 0xBC00, 0},
    {"fsgnjx.h with an unboxed rs2", false, FPCALL_SGNJX, FPCALL_W16, 0, 0, B16 | 0xBC00, 0x3C00, 0,
     0xBC00, 0},
    {"fcvt.s.h of 1.0", false, FPCALL_F16ToF32, FPCALL_W16, 0, 0, B16 | 0x3C00, 0, 0, ONE32, 0},
    {"fcvt.h.s of 65520 overflows", false, FPCALL_F32ToF16, FPCALL_W32, 0, 0, B32 | 0x477FF000, 0, 0,
     0x7C00, OF | NX},
    {"fcvt.d.s of an unboxed value", false, FPCALL_F32ToF64, FPCALL_W64, 0, 0, ONE32, 0, 0, QNAN64, 0},
    {"fcvt.s.d of 1+2^-30 RTZ", false, FPCALL_F64ToF32, FPCALL_W64, 1, 0, 0x3FF0000000400000, 0, 0,
     ONE32, NX},
    {"fcvtmod.w.d of 2^32+5.5", false, FPCALL_FCVTMOD, FPCALL_W64, 0, 0, 0x41F0000000580000, 0, 0, 5,
     NV},
    {"fdiv.d by zero", false, FPCALL_DIV, FPCALL_W64, 0, 0, ONE64, 0, 0, 0x7FF0000000000000, DZ},
    {"fsqrt.d of -1", false, FPCALL_SQRT, FPCALL_W64, 0, 0, 0xBFF0000000000000, 0, 0, QNAN64, NV},
    {"min at frm 6 does not look at the mode", false, FPCALL_MIN, FPCALL_W32, 7, 6, B32 | ONE32,
     B32 | 0x40000000, 0, ONE32, 0},
    {"feq with frm 5", false, FPCALL_EQ, FPCALL_W64, 7, 5, ONE64, ONE64, 0, 1, 0},

    // Vector: raw elements, frm, widening, all multiply-add forms, estimates.
    {"vfncvt.rod 1+2^-30", true, FPCALL_DFToF_ODD, FPCALL_W64, 0, 0, 0x3FF0000000400000, 0, 0,
     0x3F800001, NX},
    {"vfncvt RTZ 1+2^-30", true, FPCALL_DFToF, FPCALL_W64, 0, 1, 0x3FF0000000400000, 0, 0, ONE32, NX},
    {"vfcvt.x.f.v h 40000 saturates", true, FPCALL_FToS, FPCALL_W16, 0, 0, 0x78E2, 0, 0, 0x7FFF, NV},
    {"vfncvt.x.f.w s 40000.5 drops NX", true, FPCALL_DFToS, FPCALL_W32, 0, 0, 0x471C4080, 0, 0,
     0x7FFF, NV},
    {"vfncvt.x.f.w s -200.75 RTZ sign-extended", true, FPCALL_DFToST, FPCALL_W32, 0, 0, 0xC348C000, 0,
     0, 0xFFFFFFFFFFFFFF38, NX},
    {"vfwcvt.f.x.v byte -1", true, FPCALL_SToDF, FPCALL_W8, 0, 0, 0xFF, 0, 0, 0xBC00, 0},
    {"vfwcvt.f.xu.v byte 255", true, FPCALL_UToDF, FPCALL_W8, 0, 0, 0xFF, 0, 0, 0x5BF8, 0},
    {"vfwadd of a signalling binary16", true, FPCALL_ADD, FPCALL_W16_to_32, 0, 0, 0x7C01, 0x3C00, 0,
     0x7FC00000, NV},
    {"vfwadd.wv 1.0 + 1.0h", true, FPCALL_ADD, FPCALL_SRC2_W16_to_32, 0, 0, ONE32, 0x3C00, 0,
     0x40000000, 0},
    {"vfwmul.vv s to d", true, FPCALL_MUL, FPCALL_W32_to_64, 0, 0, 0x40400000, 0x40000000, 0,
     0x4018000000000000, 0},
    {"vmfne qNaN 1.0", true, FPCALL_NE, FPCALL_W32, 0, 0, 0x7FC00000, ONE32, 0, 1, 0},
    {"vmfgt qNaN 1.0", true, FPCALL_GT, FPCALL_W32, 0, 0, 0x7FC00000, ONE32, 0, 0, NV},
    {"vmfge 2 >= 1", true, FPCALL_GE, FPCALL_W64, 0, 0, 0x4000000000000000, ONE64, 0, 1, 0},
    {"vfrec7 of the smallest subnormal RTZ", true, FPCALL_REC7, FPCALL_W32, 0, 1, 1, 0, 0, 0x7F7FFFFF,
     OF | NX},
    {"vfrec7 of the smallest subnormal RNE", true, FPCALL_REC7, FPCALL_W32, 0, 0, 1, 0, 0, 0x7F800000,
     OF | NX},
    {"vfrec7 of 1.0", true, FPCALL_REC7, FPCALL_W32, 0, 0, ONE32, 0, 0, 0x3F7F0000, 0},
    {"vfrec7 of -0", true, FPCALL_REC7, FPCALL_W32, 0, 0, 0x80000000, 0, 0, 0xFF800000, DZ},
    {"vfrsqrt7 of 4.0", true, FPCALL_RSQRT7, FPCALL_W32, 0, 0, 0x40800000, 0, 0, 0x3EFF0000, 0},
    {"vfrsqrt7 of the smallest subnormal", true, FPCALL_RSQRT7, FPCALL_W32, 0, 0, 1, 0, 0, 0x64B40000,
     0},
    {"vfrsqrt7 of -1", true, FPCALL_RSQRT7, FPCALL_W64, 0, 0, 0xBFF0000000000000, 0, 0, QNAN64, NV},
    {"vfrsqrt7 of +inf", true, FPCALL_RSQRT7, FPCALL_W16, 0, 0, 0x7C00, 0, 0, 0, 0},
    {"vfclass of a signalling NaN", true, FPCALL_CLASS, FPCALL_W16, 0, 0, 0x7C01, 0, 0, 0x100, 0},
    // a = 2, b = 3, d = 1
    {"vfmadd d*a+b", true, FPCALL_MADD, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, 0x4014000000000000, 0},
    {"vfnmadd -(d*a)-b", true, FPCALL_NMADD, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, 0xC014000000000000, 0},
    {"vfmsub d*a-b", true, FPCALL_MSUB, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, 0xBFF0000000000000, 0},
    {"vfnmsub -(d*a)+b", true, FPCALL_NMSUB, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, ONE64, 0},
    {"vfmacc a*b+d", true, FPCALL_MACC, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, 0x401C000000000000, 0},
    {"vfnmacc -(a*b)-d", true, FPCALL_NMACC, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, 0xC01C000000000000, 0},
    {"vfmsac a*b-d", true, FPCALL_MSAC, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, 0x4014000000000000, 0},
    {"vfnmsac -(a*b)+d", true, FPCALL_NMSAC, FPCALL_W64, 0, 0, 0x4000000000000000, 0x4008000000000000,
     ONE64, 0xC014000000000000, 0},
    {"-0 reads no operand", true, FPCALL_GenNegZero, FPCALL_W32, 0, 0, 0x7F800001, 0x7F800001, 0,
     0x80000000, 0},
    {"vfsgnjn.vv d", true, FPCALL_SGNJN, FPCALL_W64, 0, 0, ONE64, ONE64, 0, 0xBFF0000000000000, 0},
    {"vfcvt.rtz.xu.f.v 2.75", true, FPCALL_FToUT, FPCALL_W32, 0, 3, 0x40300000, 0, 0, 2, NX},
    {"vfcvt.xu.f.v 2.75 RUP", true, FPCALL_FToU, FPCALL_W32, 0, 3, 0x40300000, 0, 0, 3, NX},
    {"vfwcvt.x.f.v s -1.0 sign-extended", true, FPCALL_FToDS, FPCALL_W32, 0, 0, 0xBF800000, 0, 0,
     ~0ULL, 0},
    {"vfncvt.f.xu.w 2^32-1 to half overflows", true, FPCALL_DUToF, FPCALL_W32, 0, 0, 0xFFFFFFFF, 0, 0,
     0x7C00, OF | NX},
    {"W128 does nothing", true, FPCALL_ADD, FPCALL_W128, 0, 0, ONE64, ONE64, 0x1234, 0x1234, 0},
    {"any code at a width without a group does nothing", true, 90, 13, 0, 0, ONE64, ONE64, 0x1234,
     0x1234, 0},
    {"other codes at W8 do nothing", true, FPCALL_ADD, FPCALL_W8, 0, 0, 0xFF, 0xFF, 0x1234, 0x1234, 0},
    {"scalar W80 does nothing", false, FPCALL_ADD, FPCALL_W80, 0, 0, ONE64, ONE64, 0x1234, 0x1234, 0},
};

// ASSERT on the cause stops at the first case that traps, since dest and flags would mean nothing
// after a trap.
TEST_F(FpEngine, HandWorkedCases) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    set_frm(c.frm);
    Result r = run(c.vector, c.op, c.w, c.s1, c.s2, c.d, c.rm);
    ASSERT_EQ(r.cause, 0);
    EXPECT_EQ(r.dest, c.want) << std::hex << r.dest;
    EXPECT_EQ(r.fflags, c.flags);
    EXPECT_EQ(softfloat_exceptionFlags, 0);
  }
}

// fcsr already holds DZ, and 1/3 in binary32 is inexact. The expected DZ|NX shows that new flags
// are ORed in rather than written over, and are mirrored into the FFLAGS image.
TEST_F(FpEngine, FlagsMarkDirtyAndAccumulate) {
  set_frm(0);
  csr_array[CSR_FCSR] |= DZ;
  Decode s{};
  uint64_t d = 0, a = B32 | 0x3F800000, b = B32 | 0x40400000;
  context_idx = 0;
  ASSERT_EQ(run_in_context([&] { rtl_fpcall(&s, &d, &a, &b, FPCALL_CMD(FPCALL_DIV, FPCALL_W32)); }), 0);
  context_idx = -1;
  EXPECT_EQ(csr_array[CSR_FCSR] & 0x1F, DZ | NX);
  EXPECT_EQ(csr_array[CSR_FFLAGS], DZ | NX);
  // Raising any flag sets mstatus.FS to Dirty.
  EXPECT_EQ(csr_array[CSR_MSTATUS] & kFsDirty, kFsDirty);

  // No flag: fflags and FS stay as they are, whatever the library held
  // before the call.
  csr_array[CSR_MSTATUS] = 1ULL << 13;
  // The library is preloaded with NV|OF; the exact sum 1 + 1 must still report no flag, so flags
  // the library held before the call never reach fcsr.
  softfloat_exceptionFlags = NV | OF;
  Result r = run(false, FPCALL_ADD, FPCALL_W32, B32 | 0x3F800000, B32 | 0x3F800000, 0, 0);
  EXPECT_EQ(r.fflags, 0u);
  // With no flag raised, FS stays Initial rather than becoming Dirty.
  EXPECT_EQ(csr_array[CSR_MSTATUS] & kFsDirty, 1ULL << 13);
}

// With V set and vsstatus.FS Initial, a divide by zero marks both mstatus and vsstatus Dirty.
TEST_F(FpEngine, VirtualisedFlagsMarkBothStatusWords) {
  cpu.v = 1;
  csr_array[CSR_VSSTATUS] = 1ULL << 13;
  Result r = run(false, FPCALL_DIV, FPCALL_W64, ONE64, 0, 0, 0);
  EXPECT_EQ(r.fflags, DZ);
  EXPECT_EQ(csr_array[CSR_MSTATUS] & kFsDirty, kFsDirty);
  EXPECT_EQ(csr_array[CSR_VSSTATUS] & kFsDirty, kFsDirty);
  cpu.v = 0;
}

// The rm fields 5 and 6 and the dynamic modes 5 and 7 are reserved rounding modes. The FS-off rows
// turn off the floating-point unit, through mstatus or, under V, through vsstatus.
TEST_F(FpEngine, IllegalInstructionLeavesEverythingUnchanged) {
  struct {
    const char *what;
    bool vector;
    uint32_t op, rm, frm;
    uint64_t mstatus, vsstatus, v;
  } cases[] = {
      {"rm field 5", false, FPCALL_ADD, 5, 0, 1ULL << 13, 0, 0},
      {"rm field 6", false, FPCALL_FToI32, 6, 0, 1ULL << 13, 0, 0},
      {"dynamic with frm 5", false, FPCALL_ADD, 7, 5, 1ULL << 13, 0, 0},
      {"dynamic with frm 7", false, FPCALL_FROUND, 7, 7, 1ULL << 13, 0, 0},
      {"FS off", false, FPCALL_MAX, 0, 0, 0, 0, 0},
      {"vsstatus.FS off under V", false, FPCALL_EQ, 0, 0, 1ULL << 13, 0, 1},
      {"vector with FS off", true, FPCALL_ADD, 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    set_frm(c.frm);
    csr_array[CSR_MSTATUS] = c.mstatus;
    csr_array[CSR_VSSTATUS] = c.vsstatus;
    cpu.v = c.v;
    // Source 1 is a signalling NaN, which would raise NV if the operation ran. The untouched 0xAB,
    // the zero flags and the unchanged mstatus show that the trap happens before any state
    // changes.
    Result r = run(c.vector, c.op, FPCALL_W64, 0x7FF0000000000001, ONE64, 0xAB, c.rm);
    EXPECT_EQ(r.cause, EX_II);
    EXPECT_EQ(r.dest, 0xABu);
    EXPECT_EQ(r.fflags, 0u);
    EXPECT_EQ(csr_array[CSR_MSTATUS], c.mstatus);
  }
  cpu.v = 0;
}

// Expected values are classify bit masks: 0x200 quiet NaN, 0x100 signalling NaN, 0x004 negative
// subnormal, 0x008 negative zero, 0x080 positive infinity, 0x020 positive subnormal. A narrow cell
// without its upper ones, such as 0xFFFF at W16, is classified as the canonical quiet NaN.
TEST_F(FpEngine, ClassifiesUnboxedSource) {
  struct {
    int width;
    uint64_t src, want;
  } cases[] = {
      {FPCALL_W32, 0x7FC00000, 0x200},           // not boxed: canonical NaN
      {FPCALL_W32, B32 | 0xFF800001, 0x100},
      {FPCALL_W32, B32 | 0x80000001, 0x004},
      {FPCALL_W16, B16 | 0x8000, 0x008},
      {FPCALL_W16, 0xFFFF, 0x200},
      {FPCALL_W64, 0x7FF0000000000000, 0x080},
      {FPCALL_W64, 0x0000000000000001, 0x020},
  };
  for (const auto &c : cases) {
    uint64_t d = 0;
    rtl_fclass(nullptr, &d, &c.src, c.width);
    EXPECT_EQ(d, c.want) << std::hex << c.src;
  }
  // Classifying raises no flags, so fcsr stays at the zero SetUp wrote.
  EXPECT_EQ(csr_array[CSR_FCSR], 0u);
}

using FpEngineDeathTest = FpEngine;

// Each pair is an operation/width combination the dispatchers reject; they print "op = N not
// supported" and exit with code 1.
TEST_F(FpEngineDeathTest, UnsupportedCodesStopTheProcess) {
  struct {
    bool vector;
    uint32_t op, w;
  } cases[] = {
      {false, FPCALL_SGNJ, FPCALL_W32},      {false, FPCALL_FCVTMOD, FPCALL_W32},
      {false, FPCALL_GE, FPCALL_W64},        {false, FPCALL_UADD, FPCALL_W16},
      {false, FPCALL_F16ToF32, FPCALL_W32},  {true, FPCALL_I32ToF, FPCALL_W32},
      {true, FPCALL_FToDF, FPCALL_W64},      {true, FPCALL_DFToF, FPCALL_W16},
      {true, 74, FPCALL_W32},
  };
  for (const auto &c : cases) {
    std::string msg = "op = " + std::to_string(c.op) + " not supported";
    EXPECT_EXIT(run(c.vector, c.op, c.w, 0, 0, 0, 0), ::testing::ExitedWithCode(1), msg);
  }
}

// Width 4 is not a known width code, so rtl_fclass fails an assertion.
TEST_F(FpEngineDeathTest, ClassOfAnUnknownWidthStops) {
  uint64_t d = 0, src = 0;
  EXPECT_EXIT(rtl_fclass(nullptr, &d, &src, 4), ::testing::ExitedWithCode(1), "Assertion");
}

/* ---- random differential ------------------------------------------------ */

// Interesting bit patterns of a format with `e` exponent and `f` fraction bits.
uint64_t pattern(std::mt19937_64 &g, int e, int f) {
  // The sign bit sits just above the exponent; expmax is the all-ones exponent used by infinities
  // and NaNs.
  const uint64_t sign = 1ULL << (e + f), expmax = (1ULL << e) - 1;
  const uint64_t frac = (1ULL << f) - 1;
  uint64_t s = (g() & 1) ? sign : 0;
  switch (g() % 10) {
    case 0: return s;                                   // zero
    case 1: return s | (expmax << f);                   // infinity
    // ORing in 1 keeps the fraction non-zero, so the pattern is a NaN and never an infinity.
    case 2: return s | (expmax << f) | (g() & frac) | 1;  // NaN
    // The exponent stays zero; when the random fraction bits are all zero this yields a zero, not
    // a subnormal.
    case 3: return s | (g() & frac);                    // subnormal
    case 4: return s | (1ULL << f);                     // smallest normal
    case 5: return s | ((expmax - 1) << f) | frac;      // largest finite
    // The exponent starts at the bias, 2^(e−1) − 1, and adds 0 to 39, giving values of 1 and up.
    // These stress integer conversions both inside and beyond 32- and 64-bit range.
    case 6: return s | (((1ULL << (e - 1)) - 1 + g() % 40) << f) | (g() & frac);  // integers
    // Any normal exponent from 1 to expmax − 1, with a random fraction.
    default: return s | ((1 + g() % (expmax - 1)) << f) | (g() & frac);
  }
}

struct Fmt {
  uint32_t w;
  int e, f;
  uint64_t box;  // boxing mask of the scalar cell
};
// binary64 has box 0 because a 64-bit value fills its cell.
const Fmt kFmts[] = {{FPCALL_W16, 5, 10, B16}, {FPCALL_W32, 8, 23, B32}, {FPCALL_W64, 11, 52, 0}};

// Model of the scalar unboxing rule.
uint64_t unbox(const Fmt &t, uint64_t cell) {
  // With no box, the cell is the value itself.
  if (t.box == 0) return cell;
  if ((cell & t.box) == t.box) return cell & ~t.box;
  // A narrow cell whose upper bits are not all ones reads as the canonical NaN of its width.
  return t.w == FPCALL_W16 ? 0x7E00 : 0x7FC00000;
}

// Reference result of a scalar op on unboxed operands, by direct library
// calls; flags are taken from the library.
uint64_t scalar_ref(uint32_t op, uint32_t w, uint64_t a, uint64_t b, uint64_t c, uint64_t raw1) {
  // The rounding mode comes from the library global, which the test sets to the instruction's rm
  // before calling.
  uint8_t rm = softfloat_roundingMode;
// Picks the binary16, binary32 or binary64 call by width code, yielding one 64-bit result.
#define BY_W(f16, f32, f64)                                                        \
  (w == FPCALL_W16 ? (uint64_t)(f16) : w == FPCALL_W32 ? (uint64_t)(f32) : (uint64_t)(f64))
  // Each operand is built in all three widths by truncation; BY_W uses only the one matching w.
  float16_t ha{(uint16_t)a}, hb{(uint16_t)b}, hc{(uint16_t)c};
  float32_t sa{(uint32_t)a}, sb{(uint32_t)b}, sc{(uint32_t)c};
  float64_t da{a}, db{b}, dc{c};
  switch (op) {
    case FPCALL_ADD: return BY_W(f16_add(ha, hb).v, f32_add(sa, sb).v, f64_add(da, db).v);
    case FPCALL_SUB: return BY_W(f16_sub(ha, hb).v, f32_sub(sa, sb).v, f64_sub(da, db).v);
    case FPCALL_MUL: return BY_W(f16_mul(ha, hb).v, f32_mul(sa, sb).v, f64_mul(da, db).v);
    case FPCALL_DIV: return BY_W(f16_div(ha, hb).v, f32_div(sa, sb).v, f64_div(da, db).v);
    case FPCALL_SQRT: return BY_W(f16_sqrt(ha).v, f32_sqrt(sa).v, f64_sqrt(da).v);
    case FPCALL_MADD:
      return BY_W(f16_mulAdd(ha, hb, hc).v, f32_mulAdd(sa, sb, sc).v, f64_mulAdd(da, db, dc).v);
    case FPCALL_I32ToF:
      // Integer sources take raw1, the cell as stored, since boxing does not apply to integer
      // operands.
      return BY_W(i32_to_f16((int32_t)raw1).v, i32_to_f32((int32_t)raw1).v, i32_to_f64((int32_t)raw1).v);
    case FPCALL_U64ToF: return BY_W(ui64_to_f16(raw1).v, ui64_to_f32(raw1).v, ui64_to_f64(raw1).v);
    case FPCALL_FToI32:
      // The 32-bit signed result is sign-extended to 64 bits.
      return (uint64_t)(int64_t)(int32_t)BY_W(f16_to_i32(ha, rm, true), f32_to_i32(sa, rm, true),
                                              f64_to_i32(da, rm, true));
    case FPCALL_FToU32:
      // The 32-bit unsigned result is zero-extended, matching the hand case that expects
      // 0xFFFFFFFF for 2^32 − 1.
      return (uint32_t)BY_W(f16_to_ui32(ha, rm, true), f32_to_ui32(sa, rm, true), f64_to_ui32(da, rm, true));
    case FPCALL_FToI64:
      return BY_W(f16_to_i64(ha, rm, true), f32_to_i64(sa, rm, true), f64_to_i64(da, rm, true));
    case FPCALL_FToU64:
      return BY_W(f16_to_ui64(ha, rm, true), f32_to_ui64(sa, rm, true), f64_to_ui64(da, rm, true));
    case FPCALL_FROUNDNX:
      return BY_W(f16_roundToInt(ha, rm, true).v, f32_roundToInt(sa, rm, true).v,
                  f64_roundToInt(da, rm, true).v);
    case FPCALL_MAX: return BY_W(f16_max(ha, hb).v, f32_max(sa, sb).v, f64_max(da, db).v);
    case FPCALL_MINM: return BY_W(f16_minm(ha, hb).v, f32_minm(sa, sb).v, f64_minm(da, db).v);
    case FPCALL_LE: return BY_W(f16_le(ha, hb), f32_le(sa, sb), f64_le(da, db));
    case FPCALL_EQ: return BY_W(f16_eq(ha, hb), f32_eq(sa, sb), f64_eq(da, db));
    case FPCALL_FLTQ: return BY_W(f16_lt_quiet(ha, hb), f32_lt_quiet(sa, sb), f64_lt_quiet(da, db));
  }
#undef BY_W
  // An operation listed in the test's ops but not modelled here fails the test instead of passing
  // with 0.
  ADD_FAILURE() << "no reference for op " << op;
  return 0;
}

TEST_F(FpEngine, ScalarMatchesLibraryUnderBoxingRules) {
  // A fixed seed makes each run draw the same 4000 cases, so a failure can be reproduced.
  std::mt19937_64 g(20261217);
  const uint32_t ops[] = {FPCALL_ADD,    FPCALL_SUB,    FPCALL_MUL,     FPCALL_DIV,  FPCALL_SQRT,
                          FPCALL_MADD,   FPCALL_I32ToF, FPCALL_U64ToF,  FPCALL_FToI32,
                          FPCALL_FToU32, FPCALL_FToI64, FPCALL_FToU64,  FPCALL_FROUNDNX,
                          FPCALL_MAX,    FPCALL_MINM,   FPCALL_LE,      FPCALL_EQ,   FPCALL_FLTQ};
  set_frm(0);
  for (int iter = 0; iter < 4000; iter++) {
    const Fmt &t = kFmts[g() % 3];
    uint32_t op = ops[g() % (sizeof ops / sizeof ops[0])];
    // Only the five static modes 0–4 are drawn, so the reserved-mode trap is never hit here.
    uint32_t rm = g() % 5;
    // Narrow cells are boxed seven times in eight.
    auto cell = [&] {
      uint64_t v = pattern(g, t.e, t.f);
      if (t.box == 0) return v;
      // t.box & ~(t.box << 1) keeps only the lowest box bit (bit 32 for B32). The unboxed case
      // therefore sets at most that bit, so the upper bits are never all ones and the cell always
      // fails the boxing check.
      return (g() % 8) ? (v | t.box) : (v | (g() & t.box & ~(t.box << 1)));
    };
    uint64_t c1 = cell(), c2 = cell(), cd = cell();
    // Integer-source operations get a random 64-bit value shifted right by 0 to 63 places,
    // spreading magnitudes from tiny to full width.
    if (op == FPCALL_I32ToF || op == FPCALL_U64ToF) c1 = g() >> (g() % 64);
    Result r = run(false, op, t.w, c1, c2, cd, rm);
    ASSERT_EQ(r.cause, 0);

    // Flags are cleared after the engine call and before the reference calls, so want_flags holds
    // only what the reference raised.
    softfloat_roundingMode = (uint8_t)rm;
    softfloat_exceptionFlags = 0;
    uint64_t want = scalar_ref(op, t.w, unbox(t, c1), unbox(t, c2), unbox(t, cd), c1);
    uint32_t want_flags = softfloat_exceptionFlags;
    softfloat_exceptionFlags = 0;
    ASSERT_EQ(r.dest, want) << "op " << op << " w " << t.w << " rm " << rm << std::hex << " a "
                            << c1 << " b " << c2 << " d " << cd;
    ASSERT_EQ(r.fflags, want_flags) << "op " << op << " w " << t.w;
  }
}

// Model of the vector operand rule: raw low bits, widened by the library.
struct VecWidth {
  uint32_t w;
  // A zero-extended source is read at its own format and then widened to group bits.
  int e1, f1, e2, f2;  // source formats of a and b
  int group;           // 16, 32 or 64
};
// In the SRC1/SRC2 forms only the named source is narrow; for example, SRC2_W16_to_32 reads a as
// binary32 and b as binary16, as in the vfwadd.wv hand case.
const VecWidth kVecWidths[] = {
    {FPCALL_W16, 5, 10, 5, 10, 16},        {FPCALL_W32, 8, 23, 8, 23, 32},
    {FPCALL_W64, 11, 52, 11, 52, 64},      {FPCALL_W16_to_32, 5, 10, 5, 10, 32},
    {FPCALL_SRC1_W16_to_32, 5, 10, 8, 23, 32}, {FPCALL_SRC2_W16_to_32, 8, 23, 5, 10, 32},
    {FPCALL_W32_to_64, 8, 23, 8, 23, 64},  {FPCALL_SRC1_W32_to_64, 8, 23, 11, 52, 64},
    {FPCALL_SRC2_W32_to_64, 11, 52, 8, 23, 64},
};

// Converts a narrow source up to the group format through the library. The conversion can itself
// raise NV on a signalling NaN, and that flag counts in the expected flags.
uint64_t widen(uint64_t v, int from_f, int group) {
  if (from_f == 10 && group == 32) return f16_to_f32(float16_t{(uint16_t)v}).v;
  if (from_f == 23 && group == 64) return f32_to_f64(float32_t{(uint32_t)v}).v;
  return v;
}

uint64_t vector_ref(uint32_t op, int group, uint64_t a, uint64_t b, uint64_t d) {
  // Negation flips the sign bit of the group-width value, without rounding or raising a flag.
  auto neg = [&](uint64_t x) { return x ^ (1ULL << (group - 1)); };
  auto fma = [&](uint64_t x, uint64_t y, uint64_t z) -> uint64_t {
    if (group == 16) return f16_mulAdd({(uint16_t)x}, {(uint16_t)y}, {(uint16_t)z}).v;
    if (group == 32) return f32_mulAdd({(uint32_t)x}, {(uint32_t)y}, {(uint32_t)z}).v;
    return f64_mulAdd({x}, {y}, {z}).v;
  };
  auto lt = [&](uint64_t x, uint64_t y) -> uint64_t {
    if (group == 16) return f16_lt({(uint16_t)x}, {(uint16_t)y});
    if (group == 32) return f32_lt({(uint32_t)x}, {(uint32_t)y});
    return f64_lt({x}, {y});
  };
  auto sub = [&](uint64_t x, uint64_t y) -> uint64_t {
    if (group == 16) return f16_sub({(uint16_t)x}, {(uint16_t)y}).v;
    if (group == 32) return f32_sub({(uint32_t)x}, {(uint32_t)y}).v;
    return f64_sub({x}, {y}).v;
  };
  switch (op) {
    case FPCALL_SUB: return sub(a, b);
    // Operand roles follow the hand cases with a = 2, b = 3, d = 1: the MADD family multiplies by
    // d, while the MACC family multiplies a by b and adds d.
    case FPCALL_MADD: return fma(d, a, b);
    case FPCALL_NMADD: return fma(neg(d), a, neg(b));
    case FPCALL_MSUB: return fma(d, a, neg(b));
    case FPCALL_NMSUB: return fma(neg(d), a, b);
    case FPCALL_MACC: return fma(a, b, d);
    case FPCALL_NMACC: return fma(neg(a), b, neg(d));
    case FPCALL_MSAC: return fma(a, b, neg(d));
    case FPCALL_NMSAC: return fma(neg(a), b, d);
    // Greater-than is the signalling less-than with its operands swapped, so a NaN raises NV, as
    // in the vmfgt hand case.
    case FPCALL_GT: return lt(b, a);
  }
  ADD_FAILURE() << "no reference for op " << op;
  return 0;
}

TEST_F(FpEngine, VectorMatchesLibraryAcrossWidenings) {
  std::mt19937_64 g(4242);
  const uint32_t ops[] = {FPCALL_SUB,  FPCALL_MADD, FPCALL_NMADD, FPCALL_MSUB, FPCALL_NMSUB,
                          FPCALL_MACC, FPCALL_NMACC, FPCALL_MSAC, FPCALL_NMSAC, FPCALL_GT};
  for (int iter = 0; iter < 4000; iter++) {
    const VecWidth &v = kVecWidths[g() % (sizeof kVecWidths / sizeof kVecWidths[0])];
    uint32_t op = ops[g() % (sizeof ops / sizeof ops[0])];
    // Vector operations round by frm, and run keeps its default rm of 7, so frm is drawn from 0–4
    // and written with set_frm.
    uint32_t frm = g() % 5;
    int ge = v.group == 16 ? 5 : v.group == 32 ? 8 : 11, gf = v.group == 16 ? 10 : v.group == 32 ? 23 : 52;
    // Raw elements: the bits above the element are noise the engine ignores.
    auto noise = [&](int e, int f) {
      int bits = e + f + 1;
      return bits == 64 ? 0 : (g() << bits);
    };
    // d is drawn at the group format, since the accumulator is already wide.
    uint64_t a = pattern(g, v.e1, v.f1), b = pattern(g, v.e2, v.f2), d = pattern(g, ge, gf);
    set_frm(frm);
    Result r = run(true, op, v.w, a | noise(v.e1, v.f1), b | noise(v.e2, v.f2), d | noise(ge, gf));
    ASSERT_EQ(r.cause, 0);

    softfloat_roundingMode = (uint8_t)frm;
    softfloat_exceptionFlags = 0;
    // Only the clean patterns are widened; the noise added to the operands must make no
    // difference.
    uint64_t wa = widen(a, v.f1, v.group), wb = widen(b, v.f2, v.group);
    uint64_t want = vector_ref(op, v.group, wa, wb, d);
    uint32_t want_flags = softfloat_exceptionFlags;
    softfloat_exceptionFlags = 0;
    ASSERT_EQ(r.dest, want) << "op " << op << " w " << v.w << std::hex << " a " << a << " b " << b
                            << " d " << d;
    ASSERT_EQ(r.fflags, want_flags) << "op " << op << " w " << v.w;
  }
}

}  // namespace
