// The REF proxy against the stand-in REF libraries: finding and binding the
// library, the register-form probe, the mapping between the design's state
// and the register block, comparison, display and flash loading.
#include "cosim/refproxy.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "fpga/fpga.h"
#include "support/child.h"

namespace {

constexpr uint64_t kRamSize = 0x7ff80000000ULL;

std::string ref(const char* variant) { return std::string(TESTREF_DIR) + "/testref-" + variant + ".so"; }

// Points the stand-in's call log at a fresh file and answers its path.
std::string fresh_log() {
  // The static counter gives each call in one process its own name, and the pid keeps concurrent
  // test processes apart.
  static int n = 0;
  std::string path = std::string(testing::TempDir()) + "refproxy_test_" + std::to_string(getpid()) +
                     "_" + std::to_string(n++) + ".log";
  // Removes any file left under a reused name, so exact-match checks of the log never see earlier
  // lines.
  unlink(path.c_str());
  setenv("TESTREF_LOG", path.c_str(), 1);
  return path;
}

// A log that was never written reads as an empty string: the failed stream inserts nothing. The
// missing-symbol test relies on this when it expects "".
std::string read_text(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class RefProxyTest : public testing::Test {
 protected:
  void SetUp() override {
    // sim_verbose is global, and the display test turns it off, so each test sets it again.
    sim_verbose = true;
    log_path = fresh_log();
  }
  void TearDown() override {
    // Frees the path that set_diff_ref_so stored in cosim_ref_so and clears it. Each test then
    // starts with no --diff path, which the no-path test depends on.
    delete[] cosim_ref_so;
    cosim_ref_so = nullptr;
  }
  // The stand-in's register block, through its test accessor.
  static CosimRegBlock* ref_state(RefProxy& p) {
    auto get = reinterpret_cast<CosimVecRegBlock* (*)()>(dlsym(p.so_handler, "testref_state"));
    return reinterpret_cast<CosimRegBlock*>(get());
  }
  std::string log_path;
};

// ---- finding and binding --------------------------------------------------------------

TEST_F(RefProxyTest, StartUpSetsTheRamSizeInitialisesAndProbesOnce) {
  // The path must be set before the proxy is built, because the constructor opens the library.
  set_diff_ref_so(ref("full").c_str());
  {
    // The inner scope runs the destructor before the cosim_close check below.
    LinkedProxy p(0, kRamSize);
    EXPECT_EQ(p.library_path(), ref("full"));
    // An exact match proves the order: the RAM size first, then init, then a single to_dut regcpy
    // as the register-form probe.
    EXPECT_EQ(read_text(log_path),
              "cosim_set_ramsize 0x7ff80000000\n"
              "cosim_init\n"
              "cosim_regcpy to_dut 0 pc=0x10000000\n");
    // The full variant also exports the optional functions, so their pointers are bound and the
    // disambiguation state is reported.
    EXPECT_TRUE(p.in_disambiguation_state());
    for (void* f : {reinterpret_cast<void*>(p.ref_skip_one), reinterpret_cast<void*>(p.ref_guided_exec),
                    reinterpret_cast<void*>(p.update_vec_load_pmem)})
      EXPECT_NE(f, nullptr);
  }
  // The destructor ends the REF.
  EXPECT_NE(read_text(log_path).find("cosim_close\n"), std::string::npos);
}

TEST_F(RefProxyTest, ZeroRamSizeSkipsTheSetter) {
  set_diff_ref_so(ref("required").c_str());
  // With a zero RAM size the setter is not called, though the next test shows it must still be
  // exported. The required variant exports nothing optional, so those members stay null.
  LinkedProxy p(0, 0);
  EXPECT_EQ(read_text(log_path), "cosim_init\ncosim_regcpy to_dut 0 pc=0x10000000\n");
  EXPECT_FALSE(p.in_disambiguation_state());
  EXPECT_EQ(p.ref_close, nullptr);
  EXPECT_EQ(p.load_flash_bin_v2, nullptr);
}

TEST_F(RefProxyTest, EachMissingRequiredFunctionStopsStartUp) {
  // Each row pairs the symbol the library lacks with the proxy member named in the failure
  // messages.
  const char* members[][2] = {
      {"cosim_init", "ref_init"},
      {"cosim_regcpy", "ref_regcpy"},
      {"cosim_csrcpy", "ref_csrcpy"},
      {"cosim_memcpy", "ref_memcpy"},
      {"cosim_exec", "ref_exec"},
      {"cosim_display", "ref_reg_display"},
      {"update_dynamic_config", "update_config"},
      {"cosim_uarchstatus_sync", "uarchstatus_sync"},
      {"cosim_store_commit", "store_commit"},
      {"cosim_raise_intr", "raise_intr"},
      {"cosim_set_ramsize", "ref_set_ramsize"},
  };
  for (auto& m : members) {
    SCOPED_TRACE(m[0]);
    // For example "cosim_exec" selects testref-no-cosim_exec.so, which exports everything but that
    // symbol.
    const std::string lib = ref((std::string("no-") + m[0]).c_str());
    const std::string log = fresh_log();
    // Start-up ends the process on failure, so it runs in a child whose exit status and output are
    // captured.
    ChildResult r = run_in_child([&] {
      set_diff_ref_so(lib.c_str());
      LinkedProxy p(0, kRamSize);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_NE(r.status, 0);
    // Three messages are expected: the proxy's "Failed loading <member>: " line, the loader's
    // error naming the symbol, and an assertion on the member.
    EXPECT_NE(r.output.find(std::string("Failed loading ") + m[1] + ": "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(m[0]), std::string::npos) << "the loader's error names the symbol";
    EXPECT_NE(r.output.find(std::string("Assertion `") + m[1] + "' failed"), std::string::npos);
    // Nothing of the REF ran.
    EXPECT_EQ(read_text(log), "");
  }
}

TEST_F(RefProxyTest, LibraryThatCannotBeOpenedStops) {
  ChildResult r = run_in_child([] {
    // A library that cannot be opened is reported against so_handler, with the path as given.
    set_diff_ref_so("/nonexistent/ref.so");
    LinkedProxy p(0, kRamSize);
  });
  EXPECT_TRUE(r.exited);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("Failed loading so_handler: /nonexistent/ref.so"), std::string::npos) << r.output;
}

TEST_F(RefProxyTest, LibraryFromTheEnvironmentDirectory) {
  // VOREL_HOME unset and no --diff: status 1.
  ChildResult r = run_in_child([] {
    // The child also has no --diff path, because TearDown cleared it.
    unsetenv("VOREL_HOME");
    VorelProxy p(0, kRamSize);
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("FATAL: $(VOREL_HOME) is not defined!\n"), std::string::npos) << r.output;

  // With a directory that holds build/riscv64-vorel-interpreter-so.
  const std::string home = std::string(testing::TempDir()) + "vorel_home_" + std::to_string(getpid());
  // The directory name includes the pid, and mkdir -p lets it already exist.
  ASSERT_EQ(system(("mkdir -p " + home + "/build").c_str()), 0);
  const std::string lib = home + "/build/riscv64-vorel-interpreter-so";
  // Removes a link left by an earlier run, so symlink does not fail on an existing name.
  unlink(lib.c_str());
  ASSERT_EQ(symlink(ref("full").c_str(), lib.c_str()), 0);
  r = run_in_child([&] {
    setenv("VOREL_HOME", home.c_str(), 1);
    VorelProxy p(0, kRamSize);
    printf("opened %s\n", p.library_path().c_str());
  });
  EXPECT_EQ(r.status, 0) << r.output;
  // The proxy itself prints which library it chose.
  EXPECT_NE(r.output.find("The reference model is " + lib + "\n"), std::string::npos) << r.output;

  // --diff wins, and VOREL_HOME is not needed.
  r = run_in_child([&] {
    unsetenv("VOREL_HOME");
    set_diff_ref_so(ref("full").c_str());
    VorelProxy p(0, kRamSize);
  });
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(RefProxyTest, LinkedProxyWithoutPathStops) {
  // LinkedProxy has no environment fallback. With no set_diff_ref_so call it exits with status 1,
  // and the message mentions --diff.
  ChildResult r = run_in_child([] { LinkedProxy p(0, kRamSize); });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("--diff"), std::string::npos) << r.output;
}

TEST_F(RefProxyTest, VectorFormLibraryIsRefusedAtStartUp) {
  ChildResult r = run_in_child([] {
    // This variant's probe copies a 1400-byte block. The constructor refuses it before returning,
    // so "started" is never printed.
    set_diff_ref_so(ref("vec1400").c_str());
    LinkedProxy p(0, kRamSize);
    printf("started\n");
  });
  EXPECT_TRUE(r.exited);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("The reference model " + ref("vec1400") +
                          " copies a 1400-byte register block; this host needs the 832-byte form "
                          "(the fast interpreter build)\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("started"), std::string::npos);
}

// ---- the register block ------------------------------------------------------------------

// A design state in which every word has its own value.
CoSimState distinct_state() {
  CoSimState s;
  // Zeroing the whole record clears padding and unset fields too. The byte search in
  // CompareSeesEveryWordButPcAndMip scans raw bytes and needs them to hold no stray copies.
  memset(&s, 0, sizeof s);
  // The value ranges are gpr 0x1000–0x101f, fpr 0x1020–0x103f, CSRs 0x2000–0x2010, hypervisor CSRs
  // 0x3000–0x300f and trigger 0x4001–0x4003. None overlap, so a wrong mapping shows up as a wrong
  // value.
  for (int i = 0; i < 32; i++) s.regs_int.gpr[i] = 0x1000 + i;
  for (int i = 0; i < 32; i++) s.regs_fp.fpr[i] = 0x1020 + i;
  CSRState& c = s.csr;
  c.privilegeMode = 3;
  c.mstatus = 0x2000, c.sstatus = 0x2001, c.mepc = 0x2002, c.sepc = 0x2003, c.mtval = 0x2004;
  c.stval = 0x2005, c.mtvec = 0x2006, c.stvec = 0x2007, c.mcause = 0x2008, c.scause = 0x2009;
  c.satp = 0x200a, c.mip = 0x200b, c.mie = 0x200c, c.mscratch = 0x200d, c.sscratch = 0x200e;
  c.mideleg = 0x200f, c.medeleg = 0x2010;
  HCSRState& h = s.hcsr;
  h.virtMode = 1;
  h.mtval2 = 0x3000, h.mtinst = 0x3001, h.hstatus = 0x3002, h.hideleg = 0x3003;
  h.hedeleg = 0x3004, h.hcounteren = 0x3005, h.htval = 0x3006, h.htinst = 0x3007;
  h.hgatp = 0x3008, h.vsstatus = 0x3009, h.vstvec = 0x300a, h.vsepc = 0x300b;
  h.vscause = 0x300c, h.vstval = 0x300d, h.vsatp = 0x300e, h.vsscratch = 0x300f;
  s.fcsr.fcsr = 0xE0;
  s.trigger.tselect = 0x4001;
  s.trigger.tdata1 = 0x4002;
  s.trigger.tinfo = 0x4003;
  // The block's pc is taken from commit[0]; nothing here checks commit[1].
  s.commit[0].pc = 0x80000000;
  s.commit[1].pc = 0x80000004;
  return s;
}

TEST_F(RefProxyTest, StateIsCopiedIntoTheBlockWordByWord) {
  set_diff_ref_so(ref("full").c_str());
  LinkedProxy p(0, kRamSize);
  const CoSimState s = distinct_state();
  // The copy toward the REF logs the pc it carried, taken from commit[0].
  p.regcpy(&s);
  EXPECT_NE(read_text(log_path).find("cosim_regcpy to_ref 0 pc=0x80000000\n"), std::string::npos);

  const CosimRegBlock& b = *ref_state(p);
  for (int i = 0; i < 32; i++) EXPECT_EQ(b.gpr[i], 0x1000u + i);
  for (int i = 0; i < 32; i++) EXPECT_EQ(b.fpr[i], 0x1020u + i);
  EXPECT_EQ(b.mode, 3u);
  // In this order index i holds 0x2000 + i; for example i = 16 is medeleg, 0x2010.
  const uint64_t csr[] = {b.mstatus, b.sstatus, b.mepc,  b.sepc,     b.mtval,    b.stval,
                          b.mtvec,   b.stvec,   b.mcause, b.scause,  b.satp,     b.mip,
                          b.mie,     b.mscratch, b.sscratch, b.mideleg, b.medeleg};
  for (int i = 0; i < 17; i++) EXPECT_EQ(csr[i], 0x2000u + i) << i;
  EXPECT_EQ(b.pc, 0x80000000u);
  EXPECT_EQ(b.v, 1u);
  const uint64_t hcsr[] = {b.mtval2,   b.mtinst,   b.hstatus, b.hideleg, b.hedeleg, b.hcounteren,
                           b.htval,    b.htinst,   b.hgatp,   b.vsstatus, b.vstvec, b.vsepc,
                           b.vscause,  b.vstval,   b.vsatp,   b.vsscratch};
  // In the same way, index 15 is vsscratch, 0x300f.
  for (int i = 0; i < 16; i++) EXPECT_EQ(hcsr[i], 0x3000u + i) << i;
  EXPECT_EQ(b.fcsr, 0xE0u);
  EXPECT_EQ(b.tselect, 0x4001u);
  EXPECT_EQ(b.tdata1, 0x4002u);
  EXPECT_EQ(b.tinfo, 0x4003u);
}

TEST_F(RefProxyTest, CompareReadsBackTheRefAndIgnoresPcAndMip) {
  set_diff_ref_so(ref("full").c_str());
  LinkedProxy p(0, kRamSize);
  const CoSimState base = distinct_state();
  p.regcpy(&base);
  // Pulls the REF's block back into p.regs, which compare reads; the unchanged record must then
  // match.
  p.ref_regcpy(&p.regs, COSIM_TO_DUT, false);
  EXPECT_EQ(p.compare(&base), 0);

  // Each case changes one field in a copy of base. A pc or mip change must still compare equal
  // (0), and any other change must differ (1), x0 included.
  struct Case {
    const char* what;
    void (*change)(CoSimState&);
    int expected;
  } cases[] = {
      {"pc", [](CoSimState& s) { s.commit[0].pc += 4; }, 0},
      {"mip", [](CoSimState& s) { s.csr.mip = 0; }, 0},
      {"x0", [](CoSimState& s) { s.regs_int.gpr[0] ^= 1; }, 1},
      {"t6", [](CoSimState& s) { s.regs_int.gpr[31] ^= 1; }, 1},
      {"ft0", [](CoSimState& s) { s.regs_fp.fpr[0] ^= 1; }, 1},
      {"mode", [](CoSimState& s) { s.csr.privilegeMode = 0; }, 1},
      {"medeleg", [](CoSimState& s) { s.csr.medeleg ^= 1; }, 1},
      {"v", [](CoSimState& s) { s.hcsr.virtMode = 0; }, 1},
      {"vsscratch", [](CoSimState& s) { s.hcsr.vsscratch ^= 1; }, 1},
      {"fcsr", [](CoSimState& s) { s.fcsr.fcsr ^= 1; }, 1},
      {"tinfo", [](CoSimState& s) { s.trigger.tinfo ^= 1; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoSimState s = base;
    c.change(s);
    EXPECT_EQ(p.compare(&s), c.expected);
  }
}

TEST_F(RefProxyTest, CompareSeesEveryWordButPcAndMip) {
  // Each word of the REF's block holds a value found exactly once in the
  // design's record: flipping that copy in the record must make the two
  // differ, except for the pc and the waived mip.
  set_diff_ref_so(ref("full").c_str());
  LinkedProxy p(0, kRamSize);
  CoSimState base = distinct_state();
  base.csr.privilegeMode = 0x5003;  // values that cannot show up elsewhere
  base.hcsr.virtMode = 0x5001;
  p.regcpy(&base);
  p.ref_regcpy(&p.regs, COSIM_TO_DUT, false);
  ASSERT_EQ(p.compare(&base), 0);

  // Treats the REF's block as an array of 64-bit words, sizeof(CosimRegBlock) / 8 of them.
  const auto* words = reinterpret_cast<const uint64_t*>(&p.regs);
  for (size_t w = 0; w < sizeof(CosimRegBlock) / 8; w++) {
    SCOPED_TRACE(w);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&base);
    std::vector<size_t> at;
    // Slides over the record one byte at a time, so the search finds each value however the record
    // is laid out. Requiring exactly one hit ties each block word to one place in the record.
    for (size_t off = 0; off + 8 <= sizeof base; off++)
      if (memcmp(bytes + off, &words[w], 8) == 0) at.push_back(off);
    ASSERT_EQ(at.size(), 1u);
    CoSimState s = base;
    // Flips the top bit of byte 7 of the found copy, its high byte on a little-endian host. The
    // changed word can no longer equal the REF's.
    reinterpret_cast<unsigned char*>(&s)[at[0] + 7] ^= 0x80;
    bool waived = w == offsetof(CosimRegBlock, pc) / 8 || w == offsetof(CosimRegBlock, mip) / 8;
    EXPECT_EQ(p.compare(&s), waived ? 0 : 1);
  }
}

TEST_F(RefProxyTest, DisplayListsDifferencesInRegisterOrder) {
  set_diff_ref_so(ref("full").c_str());
  LinkedProxy p(0, kRamSize);
  CoSimState ref_view;
  memset(&ref_view, 0, sizeof ref_view);
  ref_view.regs_fp.fpr[3] = 0x3ff0000000000000ULL;
  ref_view.csr.mstatus = 0xa00000000ULL;
  ref_view.csr.mip = 0x80;
  p.regcpy(&ref_view);
  p.ref_regcpy(&p.regs, COSIM_TO_DUT, false);

  // The design differs from the REF in ft3, fa0, mstatus and mip.
  CoSimState dut = ref_view;
  dut.regs_fp.fpr[3] = 0x4000000000000000ULL;  // ft3
  dut.regs_fp.fpr[10] = 1;                     // fa0
  dut.csr.mstatus = 0xa00001800ULL;
  dut.csr.mip = 0;  // not shown
  dut.commit[0].pc = 0x80000000;

  testing::internal::CaptureStdout();
  p.display(&dut);
  // Lines follow kRegDisplayOrder, so the FP registers come before mstatus. Names are
  // right-aligned to seven columns, "right" is the REF and "wrong" the design, and the mip
  // difference is not listed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "    ft3 different at pc = 0x0080000000, right= 0x3ff0000000000000, wrong = 0x4000000000000000\n"
            "    fa0 different at pc = 0x0080000000, right= 0x0000000000000000, wrong = 0x0000000000000001\n"
            "mstatus different at pc = 0x0080000000, right= 0x0000000a00000000, wrong = 0x0000000a00001800\n");

  sim_verbose = false;
  testing::internal::CaptureStdout();
  // With sim_verbose off, the differences are still compared but nothing is printed.
  p.display(&dut);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // With no argument, display hands over to the REF's own cosim_display.
  p.display();
  EXPECT_NE(read_text(log_path).find("cosim_display\n"), std::string::npos);
}

TEST(RegDisplayOrder, NamesEveryWordButPcOnce) {
  // Marks each block word the order names. A repeat fails, and afterwards every word but pc must
  // be marked.
  bool seen[COSIM_HOST_REG_SIZE / 8] = {};
  for (int i = 0; i < kRegDisplayCount; i++) {
    const RegName& r = kRegDisplayOrder[i];
    ASSERT_GE(r.word, 0);
    ASSERT_LT(r.word, COSIM_HOST_REG_SIZE / 8);
    EXPECT_FALSE(seen[r.word]) << r.name;
    seen[r.word] = true;
  }
  for (int w = 0; w < COSIM_HOST_REG_SIZE / 8; w++)
    EXPECT_EQ(seen[w], w != static_cast<int>(offsetof(CosimRegBlock, pc) / 8)) << w;
  // Spot checks of names against the ABI and the block layout.
  EXPECT_STREQ(kRegDisplayOrder[0].name, "$0");
  EXPECT_STREQ(kRegDisplayOrder[8].name, "s0");
  EXPECT_STREQ(kRegDisplayOrder[31].name, "t6");
  EXPECT_STREQ(kRegDisplayOrder[32 + 8].name, "fs0");
  EXPECT_STREQ(kRegDisplayOrder[32 + 31].name, "ft11");
  // Display entry 76 is mip, and it points at the same block word that compare waives.
  EXPECT_STREQ(kRegDisplayOrder[64 + 12].name, "mip");
  EXPECT_EQ(kRegDisplayOrder[64 + 12].word, static_cast<int>(offsetof(CosimRegBlock, mip) / 8));
  EXPECT_STREQ(kRegDisplayOrder[82].name, "v");
  EXPECT_STREQ(kRegDisplayOrder[102].name, "tinfo");
}

// ---- flash -----------------------------------------------------------------------------

TEST_F(RefProxyTest, FlashGoesAsBytesWhenTheRefTakesThem) {
  static const uint8_t image[16] = {0x9B, 0x02, 0x10, 0x00, 0x93, 0x92, 0xF2, 0x01,
                                    0x67, 0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};
  {
    set_diff_ref_so(ref("full").c_str());
    LinkedProxy p(0, kRamSize);
    auto digest = reinterpret_cast<uint64_t (*)(const void*, uint64_t)>(dlsym(p.so_handler, "testref_digest"));
    // The full variant takes the image as bytes, so the path-based loader is never called.
    p.flash_init(image, 16, "/some/flash.bin");
    char line[128];
    snprintf(line, sizeof line, "cosim_load_flash_v2 16 digest=0x%016lx\n",
             static_cast<unsigned long>(digest(image, 16)));
    std::string log = read_text(log_path);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find("cosim_load_flash "), std::string::npos);
  }
  // A fresh log keeps the second case apart from the first.
  log_path = fresh_log();
  {
    set_diff_ref_so(ref("flashpath").c_str());
    LinkedProxy p(0, kRamSize);
    // The flashpath variant has only the path form. It receives the null path and the size, and
    // logs them as "(null) 16".
    p.flash_init(image, 16, nullptr);
    EXPECT_NE(read_text(log_path).find("cosim_load_flash (null) 16\n"), std::string::npos);
  }
  ChildResult r = run_in_child([] {
    // The required variant has neither flash loader, so flash_init ends the process with a message
    // naming both.
    set_diff_ref_so(ref("required").c_str());
    LinkedProxy p(0, kRamSize);
    p.flash_init(image, 16, nullptr);
  });
  EXPECT_TRUE(r.exited);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("Require load_flash_bin or load_flash_bin_v2 to initialize the flash\n"),
            std::string::npos)
      << r.output;
}

}  // namespace
