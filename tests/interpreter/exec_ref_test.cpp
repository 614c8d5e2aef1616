// Handler behaviour seen through the exported REF API: the memory-event
// record of loads and stores, and the forced jump target of a guided
// execution.  Instruction words are taken from the RISC-V assembler.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "cosim/cosim_api.h"

namespace {

struct Ref {
  void *h = nullptr;
  cosim_set_ramsize_fn set_ramsize = nullptr;
  cosim_init_fn init = nullptr;
  cosim_load_flash_fn load_flash = nullptr;
  cosim_regcpy_fn regcpy = nullptr;
  cosim_memcpy_fn memcpy_ = nullptr;
  cosim_exec_fn exec = nullptr;
  cosim_guided_exec_fn guided_exec = nullptr;
  void (*query)(void *, uint32_t) = nullptr;
};

template <class F>
F sym(void *h, const char *name) {
  void *p = dlsym(h, name);
  if (!p) {
    fprintf(stderr, "missing %s\n", name);
    abort();
  }
  return reinterpret_cast<F>(p);
}

Ref &ref() {
  static Ref r = [] {
    Ref x;
    x.h = dlopen(VOREL_LIBRARY_PATH, RTLD_LAZY | COSIM_REF_DEEPBIND);
    if (!x.h) {
      fprintf(stderr, "dlopen: %s\n", dlerror());
      abort();
    }
    x.set_ramsize = sym<cosim_set_ramsize_fn>(x.h, "cosim_set_ramsize");
    x.init = sym<cosim_init_fn>(x.h, "cosim_init");
    x.load_flash = sym<cosim_load_flash_fn>(x.h, "cosim_load_flash");
    x.regcpy = sym<cosim_regcpy_fn>(x.h, "cosim_regcpy");
    x.memcpy_ = sym<cosim_memcpy_fn>(x.h, "cosim_memcpy");
    x.exec = sym<cosim_exec_fn>(x.h, "cosim_exec");
    x.guided_exec = sym<cosim_guided_exec_fn>(x.h, "cosim_guided_exec");
    x.query = sym<void (*)(void *, uint32_t)>(x.h, "cosim_query_ref");
    return x;
  }();
  return r;
}

constexpr uint64_t kPc = 0x80000000;
constexpr uint64_t kData = 0x80000100;
enum { A0 = 10, A1 = 11, A2 = 12, A3 = 13, A5 = 15 };

class ExecRef : public ::testing::Test {
 protected:
  void SetUp() override {
    ref().set_ramsize(0x100000);
    ref().init();
    ref().load_flash(nullptr, 0);
    CosimVecRegBlock b = regs();
    b.mtvec = kPc + 0x800;
    put(b);
    MemEventQueryResult q;
    ref().query(&q, REF_QUERY_MEM_EVENT);  // start from an empty record
  }
  CosimVecRegBlock regs() {
    CosimVecRegBlock b;
    ref().regcpy(&b, COSIM_TO_DUT, false);
    return b;
  }
  void put(CosimVecRegBlock b) { ref().regcpy(&b, COSIM_TO_REF, false); }
  void code(uint64_t at, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) {
      ref().memcpy_(at, &w, 4, COSIM_TO_REF);
      at += 4;
    }
  }
  void start(uint64_t pc, std::initializer_list<std::pair<int, uint64_t>> gprs) {
    CosimVecRegBlock b = regs();
    b.pc = pc;
    for (auto [i, v] : gprs) b.gpr[i] = v;
    put(b);
  }
  MemEventQueryResult query() {
    MemEventQueryResult q;
    memset(&q, 0x5a, sizeof q);
    ref().query(&q, REF_QUERY_MEM_EVENT);
    return q;
  }
};

TEST_F(ExecRef, MemoryEventRecord) {
  uint32_t word = 0x80000000;
  ref().memcpy_(kData, &word, 4, COSIM_TO_REF);
  code(kPc, {0x00b52223,    // sw a1, 4(a0)
             0x00052583,    // lw a1, 0(a0)   (sign-extending: no record)
             0x00056503,    // lwu a0, 0(a0)
             0x00b52223,    // sw a1, 4(a0)
             0x00063583});  // ld a1, 0(a2)   (faults)
  start(kPc, {{A0, kData}, {A1, 0x1234}, {A2, 0x1000}});

  ref().exec(1);
  ref().exec(1);
  MemEventQueryResult q = query();
  EXPECT_TRUE(q.mem_access);
  EXPECT_FALSE(q.mem_access_is_load);
  EXPECT_EQ(q.pc, kPc + 4);  // the query reports the last instruction's pc
  EXPECT_EQ(q.mem_access_vaddr, kData + 4);
  EXPECT_EQ(regs().gpr[A1], 0xffffffff80000000u);

  // lwu a0, 0(a0) records the old a0, not the loaded value.
  ref().exec(1);
  q = query();
  EXPECT_TRUE(q.mem_access);
  EXPECT_TRUE(q.mem_access_is_load);
  EXPECT_EQ(q.pc, kPc + 8);
  EXPECT_EQ(q.mem_access_vaddr, kData);
  EXPECT_EQ(regs().gpr[A0], 0x80000000u);
  EXPECT_FALSE(query().mem_access);  // the query cleared it

  // A faulting load leaves the record of the store before it.
  start(kPc + 12, {{A0, kData}});
  ref().exec(1);
  ref().exec(1);
  EXPECT_EQ(regs().mcause, 5u);
  q = query();
  EXPECT_TRUE(q.mem_access);
  EXPECT_FALSE(q.mem_access_is_load);
  EXPECT_EQ(q.mem_access_vaddr, kData + 4);
}

// Under a guide with a forced jump target every control transfer goes to the
// target, taken or not, and links write the ordinary link address.
TEST_F(ExecRef, ForcedJumpTarget) {
  constexpr uint64_t kTarget = kPc + 0x400;
  struct Case {
    const char *what;
    uint32_t insn;
    uint64_t a0;
    uint64_t next_pc;
    int link_reg;
  } cases[] = {
      {"beq not taken", 0x00100463, 0, kTarget, -1},  // beq zero, ra, .+8
      {"jal a5", 0x010007ef, 0, kTarget, A5},        // jal a5, .+16
      {"jalr a5", 0x000507e7, kPc + 0x200, kTarget, A5},  // jalr a5, 0(a0)
      {"add", 0x00d605b3, 0, kPc + 4, -1},            // add a1, a2, a3
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    code(kPc, {c.insn});
    start(kPc, {{A0, c.a0}, {1, 5}, {A5, 0}});
    ExecutionGuide g = {};
    g.force_set_jump_target = true;
    g.jump_target = kTarget;
    ref().guided_exec(&g);
    CosimVecRegBlock b = regs();
    EXPECT_EQ(b.pc, c.next_pc);
    EXPECT_EQ(b.mcause, 0u);
    if (c.link_reg >= 0) {
      EXPECT_EQ(b.gpr[c.link_reg], kPc + 4);
    }
  }
  // Without the guide the branch falls through and jal takes its offset.
  code(kPc, {0x00100463, 0x010007ef});
  start(kPc, {{1, 5}});
  ref().exec(1);
  EXPECT_EQ(regs().pc, kPc + 4);
  ref().exec(1);
  EXPECT_EQ(regs().pc, kPc + 4 + 16);
  EXPECT_EQ(regs().gpr[A5], kPc + 8);
}

}  // namespace
