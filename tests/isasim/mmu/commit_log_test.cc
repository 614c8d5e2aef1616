// Commit-log lines of floating-point and vector instructions run through the
// step loop: FP registers at the hart's FLEN (NaN-boxed), vector registers
// in full with the vector header (SEW, LMUL, vl), the vector CSR records,
// and the line of a vector load that faults part-way.  Instruction words
// are encoded by hand from the ISA's formats; values are worked by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "mmu_fixture.h"

namespace {

constexpr reg_t DATA = RAM_BASE + 0x100, OUT = RAM_BASE + 0x200, MTVEC = RAM_BASE + 0x800;
constexpr reg_t FS_INITIAL = reg_t(1) << 13, VS_INITIAL = reg_t(1) << 9;

// The commit log of a hart, collected in memory.
struct logged_hart_t {
  explicit logged_hart_t(const char* isa) {
    log = open_memstream(&text, &size);
    f = std::make_unique<mmu_fixture_t>(isa, false, log);
    f->p().enable_log_commits();
    f->p().build_opcode_map();  // decode picks the logged builds
    f->csr_write(csr_num::mtvec, MTVEC);
    f->csr_write(csr_num::mstatus, f->csr_read(csr_num::mstatus) | FS_INITIAL | VS_INITIAL);
    f->st().pc = RAM_BASE;
  }
  ~logged_hart_t() {
    f.reset();
    fclose(log);
    free(text);
  }
  void program(std::initializer_list<uint32_t> insns) {
    reg_t a = RAM_BASE;
    for (uint32_t i : insns) {
      f->w32(a, i);
      a += 4;
    }
    f->mmu().flush_icache();
  }
  std::string run(size_t n) {
    f->p().step(n);
    fflush(log);
    return std::string(text, size);
  }

  char* text = nullptr;
  size_t size = 0;
  FILE* log = nullptr;
  std::unique_ptr<mmu_fixture_t> f;
};

// flw f2, 0(x10); flw f3, 4(x10); fadd.s f1, f2, f3 (rne)
constexpr uint32_t FLW_F2 = 0x00052107, FLW_F3 = 0x00452187, FADD_S = 0x003100d3;

struct fp_case_t {
  const char* isa;
  const char *one, *two, *three;  // 1.0f, 2.0f, 3.0f at FLEN, NaN-boxed
};
const fp_case_t kFp[] = {
    {"rv64imafc_zicsr", "0x3f800000", "0x40000000", "0x40400000"},
    {"rv64imafdc_zicsr", "0xffffffff3f800000", "0xffffffff40000000", "0xffffffff40400000"},
    {"rv64imafdqc_zicsr", "0xffffffffffffffffffffffff3f800000",
     "0xffffffffffffffffffffffff40000000", "0xffffffffffffffffffffffff40400000"},
};

// The first FP write turns FS from Initial to Dirty: the mstatus record
// shows SD (bit 63), SXL = UXL = 2 and FS Dirty.
TEST(CommitLog, FloatingPointRegistersAtFlen) {
  for (const auto& c : kFp) {
    SCOPED_TRACE(c.isa);
    logged_hart_t h(c.isa);
    h.f->w32(DATA, 0x3f800000);
    h.f->w32(DATA + 4, 0x40000000);
    h.f->st().xpr[10] = DATA;
    h.program({FLW_F2, FLW_F3, FADD_S});
    EXPECT_EQ(h.run(3), std::string("core   0: 3 0x0000000080000000 (0x00052107) f2  ") + c.one +
                            " c768_mstatus 0x8000000a00006000 mem 0x0000000080000100\n"
                            "core   0: 3 0x0000000080000004 (0x00452187) f3  " +
                            c.two +
                            " mem 0x0000000080000104\n"
                            "core   0: 3 0x0000000080000008 (0x003100d3) f1  " +
                            c.three + "\n");
  }
}

// vsetivli x0, 4, e32, m1; vsetivli x0, 8, e8, mf2
constexpr uint32_t VSETIVLI_4_E32_M1 = 0xc1027057, VSETIVLI_8_E8_MF2 = 0xc0747057;
// vle32.v v1, (x10); vle32.v v4, (x12); vadd.vv v2, v1, v1; vadd.vv v3, v1, v1;
// vse32.v v2, (x11)
constexpr uint32_t VLE32_V1 = 0x02056087, VLE32_V4 = 0x02066207, VADD_V2 = 0x02108157,
                   VADD_V3 = 0x021081d7, VSE32_V2 = 0x0205e127;

TEST(CommitLog, VectorRegistersHeaderAndAFaultingLoad) {
  logged_hart_t h("rv64imafdcv_zicsr");
  ASSERT_EQ(h.f->p().VU().vlenb, 16u);
  const uint32_t words[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
  for (unsigned i = 0; i < 4; i++) h.f->w32(DATA + 4 * i, words[i]);
  const reg_t end = RAM_BASE + RAM_SIZE;
  h.f->w32(end - 8, 0x55555555);
  h.f->w32(end - 4, 0x66666666);
  h.f->st().xpr[10] = DATA;
  h.f->st().xpr[11] = OUT;
  h.f->st().xpr[12] = end - 8;  // element 2 lies past the end of RAM
  h.program({VSETIVLI_4_E32_M1, VLE32_V1, VADD_V2, VSE32_V2, VSETIVLI_8_E8_MF2, VADD_V3,
             VSETIVLI_4_E32_M1, VLE32_V4});
  const std::string out = h.run(8);
  EXPECT_EQ(
      out,
      // vsetivli: the raw writes of vstart, vl and vtype, and mstatus with
      // VS turned from Initial to Dirty (SD, SXL = UXL = 2, FS Initial, VS
      // Dirty); no vector header
      "core   0: 3 0x0000000080000000 (0xc1027057) c8_vstart 0x0000000000000000"
      " c768_mstatus 0x8000000a00002600 c3104_vl 0x0000000000000004 c3105_vtype "
      "0x0000000000000010\n"
      // a load: the header, the whole register, vstart, one read per element
      "core   0: 3 0x0000000080000004 (0x02056087) e32 m1 l4 v1  0x44444444333333332222222211111111"
      " c8_vstart 0x0000000000000000 mem 0x0000000080000100 mem 0x0000000080000104"
      " mem 0x0000000080000108 mem 0x000000008000010c\n"
      "core   0: 3 0x0000000080000008 (0x02108157) e32 m1 l4 v2  0x88888888666666664444444422222222"
      " c8_vstart 0x0000000000000000\n"
      // a store writes no vector register: the header all the same
      "core   0: 3 0x000000008000000c (0x0205e127) e32 m1 l4 c8_vstart 0x0000000000000000"
      " mem 0x0000000080000200 0x22222222 mem 0x0000000080000204 0x44444444"
      " mem 0x0000000080000208 0x66666666 mem 0x000000008000020c 0x88888888\n"
      "core   0: 3 0x0000000080000010 (0xc0747057) c8_vstart 0x0000000000000000"
      " c3104_vl 0x0000000000000008 c3105_vtype 0x0000000000000007\n"
      // fractional LMUL; elements 8..15 of v3 untouched
      "core   0: 3 0x0000000080000014 (0x021081d7) e8 mf2 l8 v3  0x00000000000000004444444422222222"
      " c8_vstart 0x0000000000000000\n"
      "core   0: 3 0x0000000080000018 (0xc1027057) c8_vstart 0x0000000000000000"
      " c3104_vl 0x0000000000000004 c3105_vtype 0x0000000000000010\n"
      // the fault on element 2: the line shows what was done, vstart 2
      "core   0: 3 0x000000008000001c (0x02066207) e32 m1 l4 v4  0x00000000000000006666666655555555"
      " c8_vstart 0x0000000000000002 mem 0x00000000801ffff8 mem 0x00000000801ffffc\n");
  EXPECT_EQ(h.f->csr_read(csr_num::mcause), 5u);  // load access fault
  EXPECT_EQ(h.f->csr_read(csr_num::mepc), RAM_BASE + 0x1c);
  EXPECT_EQ(h.f->st().pc, MTVEC);
}

}  // namespace
