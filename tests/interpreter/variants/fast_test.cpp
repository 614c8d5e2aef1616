// The fast build: its 832-byte register block and its strict memory rules
// (guided hardware errors, vector accesses kept away from devices,
// page-table entries that must lie in guest RAM).
#include <cstring>

#include "csr.h"
#include "csr_ops.h"
#include "intr.h"
#include "memory/strict_ref.h"
#include "memory/vaddr.h"
#include "test_util.h"
#include "variant_fixture.h"

namespace variants {
namespace {

constexpr uint8_t kGuard[8] = {0xde, 0xad, 0xbe, 0xef, 0x5a, 0xa5, 0x3c, 0xc3};

std::vector<uint8_t> guarded_buffer(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; i++) b[i] = kGuard[i % 8];
  return b;
}

// Bytes from `from` on still hold the guard pattern.
bool guard_intact(const std::vector<uint8_t> &b, size_t from) {
  for (size_t i = from; i < b.size(); i++)
    if (b[i] != kGuard[i % 8]) return false;
  return true;
}

using Fast = Variant;

TEST_F(Fast, RegisterBlockMapsTheHostWordsAndLeavesVectorState) {
  // Vector state that the 832-byte block must never touch.
  for (int i = 0; i < 32; i++) cpu.vr[i]._64[0] = cpu.vr[i]._64[1] = 0x7700 + i;
  cpu.vstart = 3;
  cpu.vl = 9;

  // Words 0-99 are the head of the hart record; words 100-103 are fcsr,
  // tselect, tdata1 and tinfo.
  std::vector<uint8_t> in = guarded_buffer(1024);
  uint64_t w[104] = {};
  for (int i = 1; i < 32; i++) w[i] = 0x1000 + i;
  for (int i = 0; i < 32; i++) w[32 + i] = 0xffffffff00000000ULL | (0x2000 + i);
  w[64] = MODE_M;
  w[67] = 0x80001234;  // mepc
  w[78] = 0x1111;      // mscratch
  w[82] = 0x80000040;  // pc
  w[99] = 0x3333;      // vsscratch
  w[100] = 0x21;       // fcsr: frm 1, NX
  w[101] = 1;          // tselect
  w[102] = 0;          // tdata1
  w[103] = 0x4321;     // tinfo
  memcpy(in.data(), w, sizeof w);
  cosim_regcpy(in.data(), COSIM_TO_REF, false);

  EXPECT_TRUE(guard_intact(in, 832));
  EXPECT_EQ(cpu.gpr[31]._64, 0x101fu);
  EXPECT_EQ(cpu.fpr[0]._64, 0xffffffff00002000ULL);
  EXPECT_EQ(cpu.pc, 0x80000040u);
  EXPECT_EQ(cpu.vsscratch, 0x3333u);
  EXPECT_EQ(cpu.fcsr, 0x21u);
  EXPECT_EQ(cpu.tselect, 1u);
  EXPECT_EQ(cpu.tinfo, 0x4321u);
  EXPECT_EQ(csr_array[CSR_MSCRATCH], 0x1111u);
  EXPECT_EQ(csr_array[CSR_MEPC], 0x80001234u);
  for (int i = 0; i < 32; i++) EXPECT_EQ(cpu.vr[i]._64[1], 0x7700u + i);
  EXPECT_EQ(cpu.vstart, 3u);
  EXPECT_EQ(cpu.vl, 9u);

  std::vector<uint8_t> out = guarded_buffer(4096);
  cosim_regcpy(out.data(), COSIM_TO_DUT, false);
  EXPECT_TRUE(guard_intact(out, 832));
  uint64_t o[104];
  memcpy(o, out.data(), sizeof o);
  for (int i : {1, 31, 32, 63, 64, 67, 78, 82, 99, 101, 103})
    EXPECT_EQ(o[i], w[i]) << "word " << i;
}

// A guide that forces a hardware error (19) with trap value A.
void guide_hwe(uint64_t mtval, uint64_t stval, uint64_t vstval) {
  cpu.guided_exec = true;
  cpu.execution_guide.force_raise_exception = true;
  cpu.execution_guide.exception_num = EX_HWE;
  cpu.execution_guide.mtval = mtval;
  cpu.execution_guide.stval = stval;
  cpu.execution_guide.vstval = vstval;
}

TEST_F(Fast, GuidedHardwareErrorMatchesTheTrapValueOfItsTarget) {
  const uint64_t A = kRamBase + 0x100, B = kRamBase + 0x200, C = kRamBase + 0x300;
  struct Case {
    const char *name;
    uint64_t mode, v, medeleg_bit, hedeleg_bit;
    uint64_t raising_vaddr;  // the guide's value for where 19 would go
  } cases[] = {
      {"M mode: mtval", MODE_M, 0, 1, 0, A},
      {"S mode, not delegated: mtval", MODE_S, 0, 0, 0, A},
      {"S mode, delegated: stval", MODE_S, 0, 1, 0, B},
      {"VS mode, delegated to HS only: stval", MODE_S, 1, 1, 0, B},
      {"VS mode, delegated to VS: vstval", MODE_S, 1, 1, 1, C},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cpu.mode = c.mode;
    cpu.v = c.v;
    csr_array[CSR_MEDELEG] = c.medeleg_bit << EX_HWE;
    csr_array[CSR_HEDELEG] = c.hedeleg_bit << EX_HWE;
    guide_hwe(A, B, C);
    for (uint64_t va : {A, B, C}) {
      cpu.trapInfo.tval = 0;
      int load = raised_by([&] { paddr_read(va, 8, MEM_TYPE_READ, MEM_TYPE_READ, 1, va); });
      int store = raised_by([&] { paddr_write(va, 8, 0, 1, va); });
      if (va == c.raising_vaddr) {
        EXPECT_EQ(load, EX_HWE);
        EXPECT_EQ(store, EX_HWE);
        EXPECT_EQ(cpu.trapInfo.tval, va);
      } else {
        EXPECT_EQ(load, 0);
        EXPECT_EQ(store, 0);
      }
    }
  }
}

TEST_F(Fast, GuidedHardwareErrorReachesFetchesAndDevicesButNeedsTheGuide) {
  const uint64_t dev = kClint + 0xbff8;  // mtime
  cpu.mode = MODE_M;
  guide_hwe(dev, 0, 0);
  EXPECT_EQ(raised_by([&] { paddr_read(dev, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, dev); }), EX_HWE);
  EXPECT_EQ(raised_by([&] { paddr_read(dev, 4, MEM_TYPE_IFETCH, MEM_TYPE_IFETCH, 3, dev); }),
            EX_HWE);
  // Another forced exception, no force flag, or no guided run: no effect.
  cpu.execution_guide.exception_num = EX_LAF;
  EXPECT_EQ(raised_by([&] { paddr_read(dev, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, dev); }), 0);
  guide_hwe(dev, 0, 0);
  cpu.execution_guide.force_raise_exception = false;
  EXPECT_EQ(raised_by([&] { paddr_read(dev, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, dev); }), 0);
  guide_hwe(dev, 0, 0);
  cpu.guided_exec = false;
  EXPECT_EQ(raised_by([&] { paddr_read(dev, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, dev); }), 0);
}

// Untranslated fetches from RAM read the bytes straight from guest memory;
// every step of the full fetch path still acts when its condition holds.
TEST_F(Fast, UntranslatedFetchKeepsEveryStepOfTheFullPath) {
  cpu.mode = MODE_M;
  const uint64_t pc = kRamBase + 0x40;
  set_ram64(pc, 0x1122334455667788ULL);
  uint64_t got = 0;
  EXPECT_EQ(raised_by([&] { got = vaddr_ifetch(pc, 2); }), 0);
  EXPECT_EQ(got, 0x7788u);
  EXPECT_EQ(raised_by([&] { got = vaddr_ifetch(pc + 2, 2); }), 0);
  EXPECT_EQ(got, 0x5566u);
  // A store between two fetches is seen by the second.
  set_ram64(pc, 0x00000000000000a5ULL);
  EXPECT_EQ(raised_by([&] { got = vaddr_ifetch(pc, 4); }), 0);
  EXPECT_EQ(got, 0xa5u);

  // A guided hardware error aimed at the second half of an instruction.
  guide_hwe(pc + 2, 0, 0);
  EXPECT_EQ(raised_by([&] { vaddr_ifetch(pc, 2); }), 0);
  cpu.trapInfo.tval = 0;
  EXPECT_EQ(raised_by([&] { vaddr_ifetch(pc + 2, 2); }), EX_HWE);
  EXPECT_EQ(cpu.trapInfo.tval, pc + 2);
  cpu.guided_exec = false;

  // The trace line of the physical read.
  DynamicConfig dbg{false, true, false};
  update_dynamic_config(&dbg);
  std::string err = capture_stderr([&] { raised_by([&] { vaddr_ifetch(pc, 2); }); });
  EXPECT_NE(err.find("[VOREL] paddr read addr:0x0000000080000040, data: 00000000000000a5, "
                     "len:2, type:0, mode:3"),
            std::string::npos)
      << err;
  DynamicConfig off{false, false, false};
  update_dynamic_config(&off);

  // A fetch that runs past the end of RAM, and one outside RAM.
  const uint64_t end = kRamBase + kRamSize;
  cpu.trapInfo.tval = 0;
  EXPECT_EQ(raised_by([&] { vaddr_ifetch(end - 2, 4); }), EX_IAF);
  EXPECT_EQ(cpu.trapInfo.tval, end - 2);
  EXPECT_EQ(raised_by([&] { vaddr_ifetch(end, 2); }), EX_IAF);
}

TEST_F(Fast, VectorAccessesNeverReachADevice) {
  const uint64_t mtimecmp = kClint + 0x4000;
  cpu.mode = MODE_M;
  // Scalar: the device is read and written.
  ASSERT_EQ(raised_by([&] { paddr_write(mtimecmp, 8, 0x1234, 3, mtimecmp); }), 0);
  uint64_t got = 0;
  ASSERT_EQ(raised_by([&] {
              got = paddr_read(mtimecmp, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, mtimecmp);
            }),
            0);
  EXPECT_EQ(got, 0x1234u);

  // While a vector access runs: the access fault of the trap type, with
  // the virtual address, and the device keeps its value.
  const uint64_t va = 0x5000;
  struct Case {
    int type, trap_type, cause;
  } reads[] = {
      {MEM_TYPE_READ, MEM_TYPE_READ, EX_LAF},
      {MEM_TYPE_WRITE_READ, MEM_TYPE_WRITE_READ, EX_SAF},
      {MEM_TYPE_IFETCH, MEM_TYPE_IFETCH, EX_IAF},
  };
  for (const Case &c : reads) {
    cpu.vec_mem_access = 1;
    cpu.trapInfo.tval = 0;
    EXPECT_EQ(raised_by([&] { paddr_read(mtimecmp, 8, c.type, c.trap_type, 3, va); }), c.cause);
    EXPECT_EQ(cpu.trapInfo.tval, va);
  }
  cpu.vec_mem_access = 1;
  EXPECT_EQ(raised_by([&] { paddr_write(mtimecmp, 8, 0x9999, 3, va); }), EX_SAF);
  EXPECT_EQ(cpu.trapInfo.tval, va);
  // RAM is not affected by the flag.
  EXPECT_EQ(raised_by([&] { paddr_write(kRamBase, 8, 7, 3, kRamBase); }), 0);
  cpu.vec_mem_access = 0;
  EXPECT_EQ(paddr_read(mtimecmp, 8, MEM_TYPE_READ, MEM_TYPE_READ, 3, mtimecmp), 0x1234u);
}

TEST_F(Fast, PageTableEntryOutsideRamFaultsByAccessType) {
  const uint64_t va = 0x40001000;
  struct Case {
    uint64_t entry;
    int type, cause;
  } cases[] = {
      {kRamBase + kRamSize, MEM_TYPE_READ, EX_LAF},
      {kRamBase + kRamSize, MEM_TYPE_WRITE, EX_SAF},
      {kRamBase + kRamSize, MEM_TYPE_IFETCH, EX_IAF},
      {0x10000000, MEM_TYPE_READ, EX_LAF},           // flash: device space
      {kClint, MEM_TYPE_WRITE, EX_SAF},              // a real device
      {0x1000, MEM_TYPE_IFETCH, EX_IAF},
      {kRamBase - 8, MEM_TYPE_READ, EX_LAF},
      {kRamBase, MEM_TYPE_READ, 0},
      {kRamBase + kRamSize - 8, MEM_TYPE_WRITE, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    cpu.trapInfo.tval = 0;
    EXPECT_EQ(raised_by([&] { strict_pt_entry_check(c.entry, va, c.type); }), c.cause);
    if (c.cause != 0) {
      EXPECT_EQ(cpu.trapInfo.tval, va);
    }
  }
}

}  // namespace
}  // namespace variants
