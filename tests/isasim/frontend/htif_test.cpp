// The host-target interface against a scripted simulator top: option
// parsing, program loading, the tohost/fromhost loop, the exit code and the
// signature dump.
#include <elf.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "fake_target.h"
#include "redirect.h"

namespace {

// Joins FIXTURE_DIR with a fixture's file name.
std::string fixture(const std::string& name) { return std::string(FIXTURE_DIR) + "/" + name; }

// Addresses of the tohost and fromhost symbols in the RV64 fixture.
const addr_t kTohost = 0x80001000, kFromhost = 0x80001008;

// Packs the device into bits 63..56 and the command into bits 55..48 above the payload, which is
// not masked; e.g. command(1, 0, 0x15a) is 0x010000000000015a.
uint64_t command(uint8_t dev, uint8_t cmd, uint64_t payload) {
  return (uint64_t(dev) << 56) | (uint64_t(cmd) << 48) | payload;
}

// Reads a whole text file; a missing file gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The process id in the name keeps concurrently running test processes from sharing files.
std::string temp_name(const char* stem) {
  return std::string("/tmp/frontend-") + stem + "-" + std::to_string(getpid());
}

// An odd report means exit with code report >> 1: e.g. 7 gives 3, and (1 << 32) | 1 gives 2^31,
// which the int from run cannot hold, so run returns 1 while exit_code keeps the full value.
TEST(Htif, ExitReportEndsTheLoopWithItsCode) {
  // (report, code, run's result): a code is kept whole up to the 47 bits a
  // report holds; one an int cannot hold still does not come back as 0.
  struct row {
    uint64_t report;
    int64_t code;
    int result;
  } rows[] = {{1, 0, 0},
              {7, 3, 3},
              {(256 << 1) | 1, 256, 256},
              {(uint64_t(1) << 32) | 1, int64_t(1) << 31, 1},
              {(uint64_t(1) << 47) - 1, (int64_t(1) << 46) - 1, 1}};
  for (const row& r : rows) {
    const uint64_t report = r.report;
    fake_htif_t htif;
    htif.parse({fixture("rv64-exec.elf")});
    // The exit report is written on the first idle pass; the host must act on it before the next
    // one.
    htif.target = [report](fake_htif_t& t, int pass) {
      if (pass == 1) t.put64(kTohost, command(0, 0, report));
    };
    redirect err(2);
    int code = htif.run();
    EXPECT_EQ(code, r.result) << report;
    EXPECT_EQ(htif.exit_code(), r.code) << report;
    // The failure line on standard error appears only for a nonzero code.
    EXPECT_EQ(err.drain(),
              r.code == 0 ? "" : "*** FAILED *** (tohost = " + std::to_string(r.code) + ")\n");
    EXPECT_EQ(htif.get64(kTohost), 0u) << "tohost cleared";
    EXPECT_EQ(htif.get64(kFromhost), 0u) << "the exit report is not answered";
    EXPECT_TRUE(htif.done());
    // run resets the target exactly once before its loop.
    EXPECT_EQ(htif.resets, 1);
    // The fixture's nop and jal read as one little-endian 64-bit word.
    EXPECT_EQ(htif.get64(0x80000000), 0xffdff06f00000013ull) << "program loaded";
  }
}

// Responses queue while fromhost is occupied; one is delivered per pass,
// and only into a fromhost the target has cleared.
TEST(Htif, OneResponsePerPassAndOnlyIntoAnEmptyFromhost) {
  fake_htif_t htif;
  htif.parse({fixture("rv64-exec.elf")});
  redirect in(0);
  // Identify command: the payload holds the address of a name buffer shifted left 8, with 255 in
  // the low byte; the device writes its name there.
  const uint64_t console_identify = command(1, 255, (0x80003000ull << 8) | 255);
  const uint64_t proxy_identify = command(0, 255, (0x80003100ull << 8) | 255);
  // Expected responses: r1 answers the console identify, r2 the console read of 'Z', r3 the proxy
  // identify.
  const uint64_t r1 = command(1, 255, 1), r2 = command(1, 0, 0x100 | 'Z'), r3 = command(0, 255, 1);
  std::vector<uint64_t> seen;
  htif.target = [&](fake_htif_t& t, int pass) {
    seen.push_back(t.get64(kFromhost));
    switch (pass) {
      case 1: t.put64(kTohost, console_identify); break;
      case 2:
        // The byte is put on standard input before the read command, so the console has a
        // character to answer with.
        ASSERT_EQ(write(in.ends[1], "Z", 1), 1);
        t.put64(kTohost, command(1, 0, 0));  // console read, answered in this pass
        break;
      case 3: t.put64(kTohost, proxy_identify); break;
      case 4: t.put64(kFromhost, 0); break;
      case 5: t.put64(kFromhost, 0); break;
      case 6: t.put64(kTohost, command(0, 0, 1)); break;
    }
  };
  EXPECT_EQ(htif.run(), 0);
  // Trace: pass 2 sees r1; the target never clears it in passes 2 and 3, so the queued read answer
  // and proxy answer wait; after the clear in pass 4, pass 5 sees r2, and after the next clear,
  // pass 6 sees r3.
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, r1, r1, r1, r2, r3}));
  EXPECT_EQ(htif.get_string(0x80003000, 4), std::string("bcd\0", 4));
  EXPECT_EQ(htif.get_string(0x80003100, 14), std::string("syscall_proxy\0", 14));
}

// The signature runs from 0x80001010 to 0x80001024, 20 bytes valued 00 to 13; each line prints one
// granule as a little-endian number, and a short last granule is padded with zeros: 2 lines at 16
// bytes, 3 at 8, 5 at 4.
TEST(Htif, SignatureLinesAreLittleEndianNumbers) {
  struct row {
    std::vector<std::string> options;
    std::string expected;
  } rows[] = {
      {{}, "0f0e0d0c0b0a09080706050403020100\n00000000000000000000000013121110\n"},
      {{"+signature-granularity=8"}, "0706050403020100\n0f0e0d0c0b0a0908\n0000000013121110\n"},
      {{"--signature-granularity=4"}, "03020100\n07060504\n0b0a0908\n0f0e0d0c\n13121110\n"},
  };
  for (const row& r : rows) {
    std::string sig = temp_name("sig");
    fake_htif_t htif;
    std::vector<std::string> args = r.options;
    args.push_back("+signature=" + sig);
    args.push_back(fixture("rv64-exec.elf"));
    htif.parse(args);
    // The target asks to exit on every pass, so the first pass ends the run.
    htif.target = [](fake_htif_t& t, int) { t.put64(kTohost, command(0, 0, 1)); };
    EXPECT_EQ(htif.run(), 0);
    EXPECT_EQ(slurp(sig), r.expected);
    unlink(sig.c_str());
  }
}

// Both spellings refuse a zero granularity, and a non-numeric one as well, while parsing rather
// than at run time.
TEST(Htif, SignatureGranularityZeroIsRefused) {
  fake_htif_t htif;
  for (const char* bad : {"+signature-granularity=0", "--signature-granularity=0", "+signature-granularity=x"}) {
    EXPECT_THROW(htif.parse({bad, "prog"}), std::invalid_argument) << bad;
  }
}

// The signature is written after the exit, so the open failure surfaces as a runtime_error even
// though the loop has already finished.
TEST(Htif, SignatureFileThatCannotBeCreatedIsReported) {
  fake_htif_t htif;
  htif.parse({"+signature=/nonexistent/dir/sig", fixture("rv64-exec.elf")});
  htif.target = [](fake_htif_t& t, int) { t.put64(kTohost, command(0, 0, 1)); };
  try {
    htif.run();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "can't open signature file!");
  }
  EXPECT_TRUE(htif.done());
}

// A copy of the RV64 fixture with end_signature moved before begin_signature.
std::string program_with_reversed_signature() {
  std::ifstream f(fixture("rv64-exec.elf"), std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(f)), {});
  auto* eh = reinterpret_cast<Elf64_Ehdr*>(b.data());
  auto* sh = reinterpret_cast<Elf64_Shdr*>(b.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; i++) {
    if (sh[i].sh_type != SHT_SYMTAB) continue;
    const char* strtab = b.data() + sh[sh[i].sh_link].sh_offset;
    auto* sym = reinterpret_cast<Elf64_Sym*>(b.data() + sh[i].sh_offset);
    for (size_t j = 0; j < sh[i].sh_size / sizeof(Elf64_Sym); j++)
      if (!strcmp(strtab + sym[j].st_name, "end_signature")) sym[j].st_value = 0x80001000;
  }
  std::string path = temp_name("reversed.elf");
  // The patched copy goes to a temporary file whose path is returned for the caller to remove.
  std::ofstream(path, std::ios::binary).write(b.data(), b.size());
  return path;
}

// A reversed signature range only warns: run still returns the exit code, and no file is created.
TEST(Htif, SignatureEndBeforeStartIsReportedAndNotDumped) {
  std::string prog = program_with_reversed_signature();
  std::string sig = temp_name("sig-reversed");
  fake_htif_t htif;
  htif.parse({"+signature=" + sig, prog});
  htif.target = [](fake_htif_t& t, int) { t.put64(kTohost, command(0, 0, 1)); };
  redirect err(2);
  EXPECT_EQ(htif.run(), 0);
  EXPECT_EQ(err.drain(), "warning: end_signature lies before begin_signature; no signature will be written\n");
  EXPECT_NE(access(sig.c_str(), F_OK), 0) << "no signature file";
  unlink(prog.c_str());
}

// The stripped program has no tohost, so nothing ends the loop; with a limit of 5, the sixth pass
// throws.
TEST(Htif, WithoutTohostTheLoopOnlyIdles) {
  fake_htif_t htif;
  htif.parse({fixture("rv64-stripped.elf")});
  htif.idle_limit = 5;
  redirect err(2);
  EXPECT_THROW(htif.run(), idle_limit_reached);
  EXPECT_EQ(err.drain(), "warning: tohost and fromhost symbols not in ELF; can't communicate with target\n");
  EXPECT_EQ(htif.idles, 6);
}

// The target name none loads nothing, but start still resets once.
TEST(Htif, TargetNoneLoadsNothing) {
  fake_htif_t htif;
  htif.parse({"none"});
  htif.start();
  EXPECT_EQ(htif.resets, 1);
  EXPECT_EQ(htif.get64(0x80000000), 0u);
}

// Symbols come from the program and from the symbol-only file; where one address has several
// names, the first in name order is returned.
TEST(Htif, SymbolsByAddress) {
  fake_htif_t htif;
  htif.parse({"--symbol-elf=" + fixture("symbols.elf"), fixture("rv64-exec.elf")});
  htif.start();
  EXPECT_STREQ(htif.get_symbol(kTohost), "tohost");
  EXPECT_STREQ(htif.get_symbol(0x80002000), "alias_a") << "first name in name order";
  EXPECT_STREQ(htif.get_symbol(0x90000000), "extra") << "from the symbol-only file";
  // A name the program already defines keeps the program's address, so 0x90000004 has no name.
  EXPECT_EQ(htif.get_symbol(0x90000004), nullptr) << "data_start keeps the program's address";
  EXPECT_EQ(htif.get64(0x90000000), 0u) << "a symbol-only file writes nothing";
  EXPECT_EQ(htif.get_symbol(0x12345), nullptr);
}

TEST(Htif, PayloadsLoadAtTheirOwnAddresses) {
  fake_htif_t htif;
  htif.parse({"+payload=" + fixture("rv32-dyn.elf"), fixture("rv64-exec.elf")});
  htif.start();
  // The DYN payload is loaded with offset 0, so over the program's text.
  EXPECT_EQ(htif.get64(0x80002000), 0x5a5a5a5a5a5a5a5aull);
  EXPECT_EQ(htif.get64(0x80000000), 0xffdff06f00000013ull);
}

// A relative name is searched in the current directory and then the configured install path; an
// absolute one gets the misspelling hint instead.
TEST(Htif, MissingPayloads) {
  struct row {
    std::string path, message;
  } rows[] = {
      {"no-such-program-here",
       "could not open no-such-program-here; searched paths:\n\t. (current directory)\n"
       "\t/usr/local/riscv64-unknown-elf/bin/ (based on configured --prefix and --with-target)"},
      {"/no/such/program",
       "could not open /no/such/program (did you misspell it? If VCS, did you forget +permissive/+permissive-off?)"},
  };
  for (const row& r : rows) {
    fake_htif_t htif;
    htif.parse({r.path});
    try {
      htif.start();
      ADD_FAILURE() << r.path;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), r.message);
    }
  }
}

// After +permissive, unknown options are skipped until +permissive-off; the first non-option is
// the program, and everything from it on goes to the target unparsed.
TEST(Htif, OptionParsing) {
  {
    fake_htif_t htif;
    htif.parse({"+permissive", "+unknown-plusarg=1", "--unknown-option", "+permissive-off", "prog", "-a", "b"});
    EXPECT_EQ(htif.target_args(), (std::vector<std::string>{"prog", "-a", "b"}));
  }
  {
    fake_htif_t htif;
    htif.parse({"--target-argument=first", "prog", "+signature=x"});
    EXPECT_EQ(htif.target_args(), (std::vector<std::string>{"first", "prog", "+signature=x"}));
  }
  struct row {
    std::vector<std::string> args;
    std::string message;
  } errors[] = {
      {{"--bogus", "prog"}, "Unknown argument (did you mean to enable +permissive parsing?)"},
      {{"+permissive", "+permissive", "prog"}, "Found +permissive when already parsing permissively"},
      {{"+permissive-off", "prog"}, "Found +permissive-off when not parsing permissively"},
      {{"+disk=img"}, "--disk/+disk unsupported (use a ramdisk)"},
      {{"--disk", "img", "prog"}, "--disk/+disk unsupported (use a ramdisk)"},
      {{"+h"}, "User queried htif_t help text"},
      {{"--help"}, "User queried htif_t help text"},
      {{}, "No binary specified (Did you forget it? Did you forget '+permissive-off' if running with +permissive?)"},
      {{"+permissive", "prog"}, "No binary specified (Did you forget it? Did you forget '+permissive-off' if running with +permissive?)"},
  };
  for (const row& r : errors) {
    fake_htif_t htif;
    redirect out(1);
    try {
      htif.parse(r.args);
      ADD_FAILURE() << r.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), r.message);
    }
    std::string usage = out.drain();
    // Asking for help, and a missing binary, also print the usage text on standard output.
    if (r.message.rfind("User queried", 0) == 0 || r.message.rfind("No binary", 0) == 0) {
      EXPECT_EQ(usage.rfind("Usage: htif [EMULATOR OPTION]... [VERILOG PLUSARG]... [HOST OPTION]... BINARY [TARGET OPTION]...\n Run a BINARY", 0), 0u);
    }
  }
}

// ---- loading checked before writing ----------------------------------------

// A top that tells what its memory is without touching it (plain below
// fault_from, nothing from there on), that keeps out writes at and above
// preloaded_from, and that names every chunk written on standard error when
// loud.
class probing_htif_t : public fake_htif_t {
 public:
  // Everything below fault_from is plain and everything from it on is absent; e.g. with fault_from
  // 0x80002000, probe(0x80001f00, 0x200) gives 0x100 and absent.
  chunk_probe_t probe(addr_t taddr, uint64_t len) override {
    if (taddr >= fault_from) return {0, true};
    const uint64_t plain = std::min<uint64_t>(len, fault_from - taddr);
    return {plain, plain < len};
  }
  void write_chunk(addr_t taddr, size_t len, const void* src) override {
    // When loud, every chunk write prints a line, which breaks the anchored pattern of a death
    // test that expects only the fault report.
    if (loud) fprintf(stderr, "chunk written at 0x%lx\n", static_cast<unsigned long>(taddr));
    fake_htif_t::write_chunk(taddr, len, src);
  }
  // Only the start address decides whether a write is left out; the length is ignored.
  bool is_address_preloaded(addr_t taddr, size_t) override { return taddr >= preloaded_from; }

  addr_t preloaded_from = ~addr_t(0);
  bool loud = false;
};

TEST(Htif, LoadCheckKeepsToPreloadedRangesAndSymbolOnlyFiles) {
  // The data segment at 0x80001000 lies past the memory but is preloaded:
  // its writes are left out, so the check finds no fault either.
  probing_htif_t preloaded;
  preloaded.fault_from = 0x80002000;
  preloaded.preloaded_from = 0x80001000;
  preloaded.parse({fixture("rv64-exec.elf")});
  preloaded.start();
  EXPECT_EQ(preloaded.resets, 1);
  EXPECT_EQ(preloaded.get64(0x80000000), 0xffdff06f00000013ull) << "the text is loaded";
  // Written from the file, this byte would be 0x13.
  EXPECT_EQ(preloaded.byte(0x80001023), 0) << "the preloaded data is left alone (file: 0x13)";

  // A symbol-only file writes nothing, so its segments past the memory
  // (0x90000000) are no fault.
  probing_htif_t symbols;
  symbols.fault_from = 0x80010000;
  symbols.parse({"--symbol-elf=" + fixture("symbols.elf"), fixture("rv64-exec.elf")});
  symbols.start();
  EXPECT_STREQ(symbols.get_symbol(0x90000000), "extra");
}

// ---- failures that end the process -----------------------------------------

TEST(HtifDeath, AccessFaultsAreReportedWithStatus255) {
  {
    fake_htif_t htif;
    htif.parse({fixture("rv64-exec.elf")});
    // From the first idle pass on, tohost itself faults, so the host's own poll of tohost reports
    // the fault.
    htif.target = [](fake_htif_t& t, int) { t.fault_from = kTohost; };
    htif.idle_limit = 3;
    htif.put64(kTohost, 0);
    EXPECT_EXIT(htif.run(), ::testing::ExitedWithCode(255),
                "^Access exception occurred while accessing tohost:\nMemory address 0x80001000 is invalid\n$");
  }
  {
    fake_htif_t htif;
    htif.parse({fixture("rv64-exec.elf")});
    htif.target = [](fake_htif_t& t, int) {
      // An even value with device 0 and command 0 is a system-call record address rather than an
      // exit, and the host's access to it faults.
      t.put64(kTohost, 0x10000000000ull);  // a system-call record beyond the memory
      t.fault_from = 0x10000000000ull;
    };
    EXPECT_EXIT(htif.run(), ::testing::ExitedWithCode(255),
                "^Access exception occurred while host was accessing memory on behalf of target "
                "\\(tohost = 0x10000000000\\):\nMemory address 0x10000000000 is invalid\n$");
  }
  {
    fake_htif_t htif;
    htif.parse({fixture("rv64-exec.elf")});
    // The data segment at 0x80002000 lies past fault_from, so the load itself faults on a target
    // that does not probe.
    htif.fault_from = 0x80002000;
    EXPECT_EXIT(htif.start(), ::testing::ExitedWithCode(255),
                "^Access exception occurred while loading payload .*rv64-exec.elf:\nMemory address 0x80002000 is invalid\n$");
  }
}

TEST(HtifDeath, LoadBoundToFaultIsReportedBeforeAnyChunkIsWritten) {
  // The data segment (file bytes at 0x80001000-0x800020ff) runs past the
  // memory; the text segment before it is not written either, and the
  // report is the one a fault while writing gives.
  probing_htif_t htif;
  htif.parse({fixture("rv64-exec.elf")});
  htif.fault_from = 0x80002000;
  // Loud output would add a line before the report, so a match proves no chunk was written.
  htif.loud = true;
  EXPECT_EXIT(htif.start(), ::testing::ExitedWithCode(255),
              "^Access exception occurred while loading payload .*rv64-exec.elf:\nMemory address "
              "0x80002000 is invalid\n$");
}

TEST(HtifDeath, ProgramOfTheWrongWidthEndsWithStatus1) {
  fake_htif_t htif;
  // A 32-bit hart given the 64-bit fixture fails in start with status 1, not the 255 of access
  // faults.
  htif.expected_xlen = 32;
  htif.parse({fixture("rv64-exec.elf")});
  EXPECT_EXIT(htif.start(), ::testing::ExitedWithCode(1), "^Error: cannot execute 64-bit program on RV32 hart\n$");
}

}  // namespace
