// The extension registry: registration by name, loading from a library,
// merging into a hart, and the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "hart_fixture.h"
#include "riscv/csrs.h"
#include "riscv/extensions.h"

namespace {

reg_t row_handler(processor_t*, insn_t, reg_t pc) { return pc + 8; }

// An in-process extension; counts resets and debug switches.
class counting_extension_t : public extension_t {
 public:
  explicit counting_extension_t(const char* n) : n(n) {}
  ~counting_extension_t() override { destroyed++; }
  std::vector<insn_desc_t> instruction_rows() override {
    return {insn_desc_t{0x2b, 0x7f, row_handler, row_handler, row_handler, row_handler,
                        row_handler, row_handler, row_handler, row_handler}};
  }
  std::vector<disasm_insn_t*> disasm_rows() override { return {}; }
  std::vector<std::shared_ptr<csr_t>> extension_csrs(processor_t& hart) override {
    // Asked while the hart is still being built, before its first reset.
    saw_m = hart.extension_enabled('M');
    return {std::make_shared<basic_csr_t>(&hart, 0x7c0, 0x55)};
  }
  const char* name() override { return n; }
  void reset() override { resets++; }
  void set_debug(bool on) override { debug = on; }

  const char* n;
  int resets = 0;
  bool debug = false;
  bool saw_m = false;
  static inline int destroyed = 0;
};

TEST(ExtensionRegistry, LaterRegistrationReplacesEarlier) {
  static counting_extension_t first("twice"), second("twice");
  register_extension("twice", [] { return &first; });
  register_extension("twice", [] { return &second; });
  EXPECT_EQ(find_extension("twice")(), &second);
}

TEST(ExtensionRegistry, RegisteredExtensionJoinsTheHartWithoutALibrary) {
  static counting_extension_t* made;
  made = nullptr;
  register_extension("inproc", [] { return made = new counting_extension_t("inproc"); });
  test_hart_t h("rv64imac_xinproc");
  ASSERT_NE(made, nullptr);
  counting_extension_t& ext = *made;
  EXPECT_EQ(h->get_extension(), &ext);
  EXPECT_EQ(h->get_extension("inproc"), &ext);
  EXPECT_EQ(ext.hart, h.hart.get());
  // Its row decodes, its CSR is in the map, it was reset with the hart.
  EXPECT_EQ(h->decode_insn(insn_t(0x0000002b)), &row_handler);
  EXPECT_EQ(h->get_csr(0x7c0), 0x55u);
  EXPECT_EQ(ext.resets, 1);
  EXPECT_TRUE(ext.saw_m);
  h->reset();
  EXPECT_EQ(ext.resets, 2);
  h->set_debug(true);
  EXPECT_TRUE(ext.debug);
  EXPECT_TRUE(h->debug_trace);
  // The hart owns what the factory made and frees it with itself.
  const int destroyed = counting_extension_t::destroyed;
  h.hart.reset();
  EXPECT_EQ(counting_extension_t::destroyed, destroyed + 1);
}

TEST(ExtensionRegistry, LibraryNamedAfterTheExtensionIsLoaded) {
  test_hart_t h("rv64imac_xhartdemo");
  extension_t* ext = h->get_extension("hartdemo");
  ASSERT_NE(ext, nullptr);
  EXPECT_STREQ(ext->name(), "hartdemo");
  insn_func_t f = h->decode_insn(insn_t(0x0000000b));
  EXPECT_EQ(f(h.hart.get(), insn_t(0x0000000b), 0x1000), 0x1040u);
  // Once loaded, the name stays registered.
  EXPECT_TRUE(static_cast<bool>(find_extension("hartdemo")));
}

TEST(ExtensionRegistry, HartWithoutExtensionsHasNone) {
  test_hart_t h("rv64imac");
  EXPECT_EQ(h->get_extension(), nullptr);
}

class ExtensionRegistryDeathTest : public ::testing::Test {
 protected:
  // The child re-runs this binary, so the loader sees a changed library path.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ExtensionRegistryDeathTest, NoLibraryAtAll) {
  setenv("LD_LIBRARY_PATH", HART_TEST_EMPTY_DIR, 1);
  EXPECT_EXIT(find_extension("nosuch"), ::testing::ExitedWithCode(255),
              "couldn't find shared library either 'libnosuch.so' or 'libcustomext.so'\\)");
}

TEST_F(ExtensionRegistryDeathTest, FallbackLibraryWithoutTheName) {
  setenv("LD_LIBRARY_PATH", HART_TEST_CUSTOMEXT_DIR, 1);
  EXPECT_EXIT(find_extension("nosuch"), ::testing::ExitedWithCode(255),
              "couldn't find extension 'nosuch' in shared library 'libcustomext.so'");
}

TEST_F(ExtensionRegistryDeathTest, NameIsNeverAPath) {
  // From a directory holding "lib", "lib/../../.." climbs to the root, so
  // this name would reach the demo library by path.
  setenv("LD_LIBRARY_PATH", HART_TEST_EMPTY_DIR, 1);
  ASSERT_EQ(chdir(HART_TEST_EMPTY_DIR), 0);
  mkdir("lib", 0755);
  std::string name = "/..";
  for (int i = 0; i < 32; i++) name += "/..";
  name += HART_TEST_EXT_DIR "/libhartdemo";
  EXPECT_EXIT(find_extension(name.c_str()), ::testing::ExitedWithCode(255),
              "couldn't find shared library either");
}

TEST_F(ExtensionRegistryDeathTest, DuplicateNameInOneHartAborts) {
  static counting_extension_t a("dup"), b("dup");
  register_extension("dupa", [] { return &a; });
  register_extension("dupb", [] { return &b; });
  EXPECT_DEATH(test_hart_t("rv64imac_xdupa_xdupb"),
               "extensions must have unique names \\(got two named \"dup\"!\\)");
}

TEST_F(ExtensionRegistryDeathTest, AmbiguousOrUnknownLookupAborts) {
  static counting_extension_t a("one"), b("two");
  register_extension("one", [] { return &a; });
  register_extension("two", [] { return &b; });
  EXPECT_DEATH(
      {
        test_hart_t h("rv64imac_xone_xtwo");
        h->get_extension();
      },
      "processor_t::get_extension\\(\\) is ambiguous when multiple extensions\nare present!");
  EXPECT_DEATH(
      {
        test_hart_t h("rv64imac");
        h->get_extension("one");
      },
      "");
}

TEST(ExtensionRegistry, EmptyFactoryThrows) {
  register_extension("empty", std::function<extension_t*()>());
  EXPECT_THROW(test_hart_t("rv64imac_xempty"), std::bad_function_call);
}

}  // namespace
