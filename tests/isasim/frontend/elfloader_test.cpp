// ELF loading into a fake target memory, from fixtures built at test time
// and from malformed copies made here; the console on redirected
// standard input and output.
#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

#include "elf_image.h"
#include "fake_target.h"
#include "redirect.h"
#include "frontend/elfloader.h"
#include "frontend/term.h"

namespace {

// Joins FIXTURE_DIR with a fixture's file name; every test here that reads a prepared ELF file
// finds it through this path.
std::string fixture(const std::string& name) { return std::string(FIXTURE_DIR) + "/" + name; }

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, so
// callers that need content check the size, as the malformed-file test does with its 64-byte
// minimum.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

using symbols_t = elf_symbols_t;

// The fixture's text: nop; j _start (jal x0, -4).
const uint8_t kText[] = {0x13, 0x00, 0x00, 0x00, 0x6f, 0xf0, 0xdf, 0xff};

// Checks one loaded copy of the fixture program, with every address moved up by shift: the entry,
// the two text words, the data segment and its zero fill, two bytes of the signature area, and the
// symbol map. For example, a DYN file loaded with offset 0x80000000 has its entry at 0x100000000.
void expect_program(const fake_memory_t& mem, const symbols_t& syms, reg_t entry, uint64_t shift,
                    const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(entry, 0x80000000 + shift);
  for (size_t i = 0; i < sizeof kText; i++) EXPECT_EQ(mem.get(0x80000000 + shift + i), kText[i]);
  // Data segment: 0x100 bytes from the file, then 0xf00 zero bytes.
  for (uint64_t a = 0x80002000; a < 0x80002100; a++) ASSERT_EQ(mem.get(a + shift), 0x5a);
  // get returns 0 for absent bytes too, so bytes.count is what tells a zero that was really
  // cleared from memory that was never touched.
  for (uint64_t a = 0x80002100; a < 0x80003000; a++) {
    ASSERT_TRUE(mem.bytes.count(a + shift)) << "zero fill missing at " << std::hex << a;
    ASSERT_EQ(mem.get(a + shift), 0);
  }
  // The zero fill stops exactly at the segment's memory size: the first byte past 0x80003000 must
  // stay absent.
  EXPECT_FALSE(mem.bytes.count(0x80003000 + shift));
  EXPECT_EQ(mem.get(0x80001010 + shift), 0x00);  // begin_signature
  EXPECT_EQ(mem.get(0x80001023 + shift), 0x13);
  EXPECT_EQ(syms.at("_start"), 0x80000000 + shift);
  EXPECT_EQ(syms.at("tohost"), 0x80001000 + shift);
  EXPECT_EQ(syms.at("fromhost"), 0x80001008 + shift);
  EXPECT_EQ(syms.at("begin_signature"), 0x80001010 + shift);
  EXPECT_EQ(syms.at("end_signature"), 0x80001024 + shift);
  EXPECT_EQ(syms.at("data_start"), 0x80002000 + shift);
  EXPECT_EQ(syms.at("dup"), 0x8000000c + shift) << "the later of two entries wins";
}

// Each of the four fixtures, rv32/rv64 by EXEC/DYN, is loaded and checked with the same
// expectations, differing only in the shift.
TEST(ElfLoader, LoadsExecAndDynFilesOfBothWidths) {
  for (const char* xlen : {"32", "64"}) {
    for (const char* kind : {"exec", "dyn"}) {
      std::string name = std::string("rv") + xlen + "-" + kind + ".elf";
      fake_memory_t mem;
      memif_t memif(&mem);
      reg_t entry = 0;
      // The offset 0x80000000 is passed for both kinds, but only the DYN files are expected moved
      // by it; for EXEC files the expected shift is 0, so the loader must ignore the offset there.
      symbols_t syms = load_elf(fixture(name).c_str(), &memif, &entry, 0x80000000);
      expect_program(mem, syms, entry, std::string(kind) == "dyn" ? 0x80000000 : 0, name);
      // The zero fill is cleared, never written byte by byte.
      bool cleared = false;
      // A 'c' entry is a clear_chunk call; zero fill written through write_chunk alone would leave
      // none.
      for (const chunk_call& c : mem.calls) cleared |= c.op == 'c';
      EXPECT_TRUE(cleared) << name;
    }
  }
}

// Rows of (file, required width, width the error must report); a required width of 0 asks for no
// check, and a found width of 0 marks a row that must load.
TEST(ElfLoader, RequiredXlenIsChecked) {
  struct row {
    const char* file;
    unsigned required;
    unsigned found;  // 0: accepted
  } rows[] = {{"rv64-exec.elf", 32, 64}, {"rv32-exec.elf", 64, 32},
              {"rv64-exec.elf", 0, 0},   {"rv32-exec.elf", 0, 0},
              {"rv32-exec.elf", 32, 0}};
  for (const row& r : rows) {
    fake_memory_t mem;
    memif_t memif(&mem);
    reg_t entry = 0;
    if (r.found == 0) {
      EXPECT_NO_THROW(load_elf(fixture(r.file).c_str(), &memif, &entry, 0, r.required));
      continue;
    }
    try {
      load_elf(fixture(r.file).c_str(), &memif, &entry, 0, r.required);
      ADD_FAILURE() << r.file << " accepted";
    } catch (const incompat_xlen& e) {
      EXPECT_EQ(e.required_xlen, r.required);
      EXPECT_EQ(e.found_xlen, r.found);
    }
    // A refused file must leave the call log empty, so the width check has to come before any
    // chunk is read or written.
    EXPECT_TRUE(mem.calls.empty()) << "written before the width check";
  }
}

// The stripped fixture has its segments but no symbol table: the map comes back empty while the
// data segment still loads.
TEST(ElfLoader, StrippedFileHasSegmentsAndNoSymbols) {
  fake_memory_t mem;
  memif_t memif(&mem);
  reg_t entry = 0;
  symbols_t syms = load_elf(fixture("rv64-stripped.elf").c_str(), &memif, &entry, 0);
  EXPECT_TRUE(syms.empty());
  EXPECT_EQ(mem.get(0x80002000), 0x5a);
}

// The message ends with the system's text for the open error, here a missing file.
TEST(ElfLoader, FileThatCannotBeOpened) {
  fake_memory_t mem;
  memif_t memif(&mem);
  reg_t entry;
  try {
    load_elf("/nonexistent/prog.elf", &memif, &entry, 0);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Specified ELF can't be opened: No such file or directory");
  }
}

// ---- malformed files ---------------------------------------------------

// Field access on a copy of the RV64 EXEC fixture (the host is little-endian).
struct elf64_image {
  // An owned copy of the file's bytes; each accessor below re-reads the header, so a patch to
  // e_phoff or e_shoff moves later lookups too.
  std::vector<uint8_t> bytes;
  Elf64_Ehdr& ehdr() { return *reinterpret_cast<Elf64_Ehdr*>(bytes.data()); }
  // Headers are stepped by the size of the struct, not by e_phentsize or e_shentsize, which
  // matches how the fixtures are laid out.
  Elf64_Phdr& phdr(int i) { return *reinterpret_cast<Elf64_Phdr*>(bytes.data() + ehdr().e_phoff + i * sizeof(Elf64_Phdr)); }
  Elf64_Shdr& shdr(int i) { return *reinterpret_cast<Elf64_Shdr*>(bytes.data() + ehdr().e_shoff + i * sizeof(Elf64_Shdr)); }
  // The first LOAD segment (the text).
  Elf64_Phdr& load(int n = 0) {
    // n counts down over the LOAD entries only, so load(1) is the second LOAD segment, the one the
    // wrap row moves.
    for (int i = 0; i < ehdr().e_phnum; i++)
      if (phdr(i).p_type == PT_LOAD && n-- == 0) return phdr(i);
    throw std::logic_error("no LOAD segment");
  }
  Elf64_Shdr& section(const char* name) {
    // Names are looked up through the section-name table that e_shstrndx selects; a missing name
    // throws, so a row can never silently patch the wrong section.
    Elf64_Shdr& names = shdr(ehdr().e_shstrndx);
    for (int i = 0; i < ehdr().e_shnum; i++)
      if (!strcmp(reinterpret_cast<char*>(bytes.data() + names.sh_offset + shdr(i).sh_name), name)) return shdr(i);
    throw std::logic_error(std::string("no section ") + name);
  }
};

// Each row patches a fresh copy of the RV64 EXEC fixture and expects the loader's exact message,
// or a successful load when the message is null.
TEST(ElfLoader, MalformedFilesAreRefusedNamingTheCheck) {
  // An offset so close to 2^64 that adding any size wraps, e.g. kHuge + 16 = 8; a bounds check
  // that simply adds offset and size would pass it.
  const uint64_t kHuge = 0xfffffffffffffff8ull;
  struct row {
    const char* what;
    std::function<void(elf64_image&)> patch;
    const char* error;  // expected message; nullptr: the load succeeds
  };
  const row rows[] = {
      {"too short", [](elf64_image& f) { f.bytes.resize(63); },
       "invalid ELF file: file shorter than an ELF header"},
      {"no magic", [](elf64_image& f) { f.bytes[1] = 'e'; }, "invalid ELF file: no ELF magic"},
      {"class 3", [](elf64_image& f) { f.bytes[EI_CLASS] = 3; },
       "invalid ELF file: class is neither 32- nor 64-bit"},
      {"encoding 3", [](elf64_image& f) { f.bytes[EI_DATA] = 3; },
       "invalid ELF file: data encoding is neither little- nor big-endian"},
      {"relocatable", [](elf64_image& f) { f.ehdr().e_type = ET_REL; },
       "invalid ELF file: type is neither EXEC nor DYN"},
      {"x86-64", [](elf64_image& f) { f.ehdr().e_machine = EM_X86_64; },
       "invalid ELF file: machine is not RISC-V"},
      {"version 0", [](elf64_image& f) { f.ehdr().e_version = 0; },
       "invalid ELF file: version is not 1"},
      {"big-endian",
       [](elf64_image& f) {
         // The header fields are byte-swapped so that they read as valid when decoded big-endian;
         // the byte order is then the only refusal left.
         f.bytes[EI_DATA] = ELFDATA2MSB;
         f.ehdr().e_type = __builtin_bswap16(ET_EXEC);
         f.ehdr().e_machine = __builtin_bswap16(EM_RISCV);
         f.ehdr().e_version = __builtin_bswap32(EV_CURRENT);
       },
       "Specified ELF is big-endian: only little-endian RISC-V programs can be loaded"},
      {"program headers past the end",
       [](elf64_image& f) { f.ehdr().e_phoff = f.bytes.size() - 8; },
       "invalid ELF file: program headers outside the file"},
      {"program-header offset wraps", [](elf64_image& f) { f.ehdr().e_phoff = kHuge; },
       "invalid ELF file: program headers outside the file"},
      {"segment past the end", [](elf64_image& f) { f.load().p_offset = f.bytes.size(); },
       "invalid ELF file: segment outside the file"},
      {"segment offset wraps", [](elf64_image& f) { f.load().p_offset = kHuge; },
       "invalid ELF file: segment outside the file"},
      {"file size above memory size",
       [](elf64_image& f) { f.load().p_filesz = f.load().p_memsz + 1; },
       "invalid ELF file: segment file size above its memory size"},
      {"segment wraps the address space",
       [](elf64_image& f) { f.load(1).p_paddr = 0xfffffffffffff000ull; },
       "invalid ELF file: segment address range wraps"},
      {"memory size 0 writes nothing", [](elf64_image& f) { f.load().p_memsz = 0; }, nullptr},
      {"section headers past the end", [](elf64_image& f) { f.ehdr().e_shoff = kHuge; },
       "invalid ELF file: section headers outside the file"},
      {"name-table index out of range",
       [](elf64_image& f) { f.ehdr().e_shstrndx = f.ehdr().e_shnum; },
       "invalid ELF file: section-name table index out of range"},
      {"name table past the end", [](elf64_image& f) { f.section(".shstrtab").sh_size = kHuge; },
       "invalid ELF file: section-name table outside the file"},
      {"section name past the name table", [](elf64_image& f) { f.shdr(1).sh_name = 0x7fffffff; },
       "invalid ELF file: section name outside the section-name table"},
      {"section past the end", [](elf64_image& f) { f.section(".strtab").sh_offset = kHuge; },
       "invalid ELF file: section outside the file"},
      {"symbol entry size 0", [](elf64_image& f) { f.section(".symtab").sh_entsize = 0; },
       "invalid ELF file: symbol table entry size is 0"},
      {"symbol entry size too small", [](elf64_image& f) { f.section(".symtab").sh_entsize = 23; },
       "invalid ELF file: symbol table entry size below 24 bytes, the size of one entry"},
      {"symbol name past the string table",
       [](elf64_image& f) {
         // Entry 1 of the symbol table gets a name offset far past the string table's size.
         Elf64_Shdr& s = f.section(".symtab");
         reinterpret_cast<Elf64_Sym*>(f.bytes.data() + s.sh_offset)[1].st_name = 0xffffffff;
       },
       "invalid ELF file: symbol name outside the string table"},
      {"no section headers",
       [](elf64_image& f) {
         // All three section fields are cleared together, so the file simply has no sections: it
         // must still load, and with no symbols.
         f.ehdr().e_shoff = 0;
         f.ehdr().e_shnum = 0;
         f.ehdr().e_shstrndx = 0;
       },
       nullptr},
  };
  // The fixture is read once; every row works on its own copy of it.
  const std::vector<uint8_t> original = read_file(fixture("rv64-exec.elf"));
  ASSERT_GT(original.size(), 64u);
  for (const row& r : rows) {
    // A fresh copy per row, so no row's patch carries into the next.
    elf64_image f{original};
    r.patch(f);
    fake_memory_t mem;
    memif_t memif(&mem);
    reg_t entry = 0;
    // Rows that must load still have to place the data segment, whatever they changed.
    if (!r.error) {
      symbols_t syms;
      ASSERT_NO_THROW(syms = load_elf_image(f.bytes.data(), f.bytes.size(), &memif, &entry, 0)) << r.what;
      EXPECT_EQ(mem.get(0x80002000), 0x5a) << r.what;
      if (!strcmp(r.what, "no section headers")) {
        EXPECT_TRUE(syms.empty());
      }
      if (!strcmp(r.what, "memory size 0 writes nothing")) {
        // The row gave the text segment a memory size of 0, so its address must never be written.
        EXPECT_FALSE(mem.bytes.count(0x80000000)) << r.what;
      }
      continue;
    }
    try {
      // Only std::invalid_argument is caught here; any other exception escapes and fails the test.
      load_elf_image(f.bytes.data(), f.bytes.size(), &memif, &entry, 0);
      ADD_FAILURE() << r.what << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), r.error) << r.what;
    }
  }
}

// Moves section name of f to new bytes appended to the file.
Elf64_Shdr& move_section(elf64_image& f, const char* name, const std::vector<uint8_t>& contents,
                         uint64_t entsize) {
  // Pads the file to a multiple of 8 so the appended section starts aligned, e.g. a size of 0x1234
  // becomes 0x1238. The old contents stay in the file, just no longer referenced.
  f.bytes.resize((f.bytes.size() + 7) / 8 * 8);
  const uint64_t offset = f.bytes.size();
  f.bytes.insert(f.bytes.end(), contents.begin(), contents.end());
  // The section is looked up only after insert, because growing the vector may move it and leave
  // earlier references dangling.
  Elf64_Shdr& s = f.section(name);
  s.sh_offset = offset;
  s.sh_size = contents.size();
  s.sh_entsize = entsize;
  return s;
}

// Repacks the symbol table with 48-byte slots and declares sh_entsize 48; the loader has to step
// entries by the declared size, not by the struct's 24.
TEST(ElfLoader, SymbolEntriesAreSteppedByTheDeclaredSize) {
  const std::vector<uint8_t> original = read_file(fixture("rv64-exec.elf"));
  elf64_image f{original};
  // The same entries 48 bytes apart, the second half of each slot filled
  // with a symbol that must not be read.
  const Elf64_Shdr& old = f.section(".symtab");
  // n is taken before move_section, whose growth of the file may invalidate old.
  const size_t n = old.sh_size / sizeof(Elf64_Sym);
  std::vector<uint8_t> wide(n * 48, 0);
  for (size_t i = 0; i < n; i++) {
    std::memcpy(&wide[i * 48], &original[old.sh_offset + i * sizeof(Elf64_Sym)], sizeof(Elf64_Sym));
    Elf64_Sym decoy{};
    // A decoy bound to 0xdead: a loader stepping by 24 would read each decoy as a symbol, and the
    // checks below would then fail.
    decoy.st_name = 1;  // a name of the string table
    decoy.st_value = 0xdead;
    std::memcpy(&wide[i * 48 + 24], &decoy, sizeof decoy);
  }
  move_section(f, ".symtab", wide, 48);
  fake_memory_t mem;
  memif_t memif(&mem);
  reg_t entry = 0;
  symbols_t syms = load_elf_image(f.bytes.data(), f.bytes.size(), &memif, &entry, 0);
  expect_program(mem, syms, entry, 0, "entry size 48");
  // The unpatched file gives the reference map; both loads must yield the same names at the same
  // addresses.
  symbols_t plain = load_elf_image(original.data(), original.size(), &memif, &entry, 0);
  EXPECT_EQ(syms.size(), plain.size());
  for (const auto& [name, addr] : plain) EXPECT_EQ(syms.at(name), addr) << name;
}

// Builds a string table holding one 4000-character name, plus a symbol table with one entry per
// suffix of that name.
TEST(ElfLoader, NamesAreReadInPlaceWhateverTheirLengthAndNumber) {
  // One name of 4000 characters and a symbol at each of its suffixes: the
  // names overlap in the string table and must not cost a copy each.
  const size_t len = 4000;
  elf64_image f{read_file(fixture("rv64-exec.elf"))};
  // The leading NUL makes offset 0 the empty name, which entry 0 of the symbol table uses.
  std::vector<uint8_t> strtab(1, 0);
  for (size_t i = 0; i < len; i++) strtab.push_back('a' + i % 26);
  strtab.push_back(0);
  // Entry 0 stays all zero, so it names "" at address 0.
  std::vector<uint8_t> symtab((len + 1) * sizeof(Elf64_Sym), 0);  // entry 0: the empty name
  for (size_t i = 0; i < len; i++) {
    Elf64_Sym sym{};
    sym.st_name = uint32_t(1 + i);
    // Symbol i names the suffix starting at offset 1 + i, with value 0x1000 + i; e.g. i = 3 names
    // the suffix starting at 'd', at 0x1003.
    sym.st_value = 0x1000 + i;
    std::memcpy(&symtab[(i + 1) * sizeof(Elf64_Sym)], &sym, sizeof sym);
  }
  // The string table gets entry size 0 and the symbol table the standard 24, as in the fixture.
  move_section(f, ".strtab", strtab, 0);
  move_section(f, ".symtab", symtab, sizeof(Elf64_Sym));
  fake_memory_t mem;
  memif_t memif(&mem);
  reg_t entry = 0;
  symbols_t syms = load_elf_image(f.bytes.data(), f.bytes.size(), &memif, &entry, 0);
  // 4001 names in all: the empty one plus 4000 suffixes, all distinct.
  ASSERT_EQ(syms.size(), len + 1);
  EXPECT_EQ(syms.at(""), 0u);
  const std::string whole(reinterpret_cast<const char*>(&strtab[1]));
  // base points at the full-length key; the keys in the map must point into a single copy of the
  // string table.
  const char* base = nullptr;
  for (const auto& [name, addr] : syms)
    if (name.size() == len) base = name.data();
  ASSERT_NE(base, nullptr);
  for (size_t i = 0; i < len; i++) {
    const std::string name = whole.substr(i);
    ASSERT_EQ(syms.at(name), 0x1000 + i) << i;
  }
  for (const auto& [name, addr] : syms)
    if (!name.empty()) {
      // A suffix of length k starts len - k bytes into the full name; e.g. the 10-character suffix
      // sits at base + 3990.
      EXPECT_EQ(name.data(), base + (len - name.size())) << "one copy of the string table";
      // Each key ends with the string table's NUL, so its data also works as a C string.
      EXPECT_EQ(name.data()[name.size()], '\0');
    }
}

// The DYN fixture's 0x80000000 plus this offset is 2^64, which wraps to 0, so the load must be
// refused.
TEST(ElfLoader, DynOffsetThatWrapsTheSegmentIsRefused) {
  fake_memory_t mem;
  memif_t memif(&mem);
  reg_t entry;
  std::vector<uint8_t> bytes = read_file(fixture("rv64-dyn.elf"));
  EXPECT_THROW(load_elf_image(bytes.data(), bytes.size(), &memif, &entry, 0xffffffff80000000ull),
               std::invalid_argument);
}

// A file of just the four magic bytes, loaded by path: the short-file check also covers files read
// from disk.
TEST(ElfLoader, ShortFileFromDiskIsRefused) {
  char path[] = "/tmp/frontend-elf-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\x7f" "ELF", 4), 4);
  close(fd);
  fake_memory_t mem;
  memif_t memif(&mem);
  reg_t entry;
  EXPECT_THROW(load_elf(path, &memif, &entry, 0), std::invalid_argument);
  unlink(path);
}

// ---- writes bound to fault ---------------------------------------------------

// The simulator's memory as the loader meets it: plain memory in [lo, hi),
// a device in [dev_lo, dev_hi) that takes every access, and nothing
// elsewhere, where an 8-byte chunk transfer faults naming its address.
// With probing on, it tells what it knows: the memory is plain, the device
// unknown, the rest absent.
class window_target_t : public chunked_memif_t {
 public:
  // The device window defaults to the empty range [0, 0).
  window_target_t(bool probing, addr_t dev_lo = 0, addr_t dev_hi = 0)
      : probing(probing), dev_lo(dev_lo), dev_hi(dev_hi) {}

  // transfers counts every chunk attempted, faulting ones included; the check runs before any byte
  // is copied.
  void read_chunk(addr_t taddr, size_t len, void* dst) override {
    transfers++;
    if (!served(taddr, len)) throw trap_load_access_fault(false, taddr, 0, 0);
    for (size_t i = 0; i < len; i++) static_cast<uint8_t*>(dst)[i] = get(taddr + i);
  }
  void write_chunk(addr_t taddr, size_t len, const void* src) override {
    transfers++;
    if (!served(taddr, len)) throw trap_store_access_fault(false, taddr, 0, 0);
    // writes counts only chunks that were actually stored.
    writes++;
    for (size_t i = 0; i < len; i++) bytes[taddr + i] = static_cast<const uint8_t*>(src)[i];
  }
  // Clearing goes through write_chunk in 8-byte steps, so zero fill faults and is counted exactly
  // like written data.
  void clear_chunk(addr_t taddr, size_t len) override {
    const uint8_t zeros[8] = {};
    for (size_t pos = 0; pos < len; pos += 8) write_chunk(taddr + pos, 8, zeros);
  }
  size_t chunk_align() override { return 8; }
  size_t chunk_max_size() override { return 8; }
  // Returns the length of plain memory from taddr, and whether the byte right after it is absent;
  // e.g. probe(0x8000fff0, 0x20) gives 0x10 and absent, but 0x10 and not absent when a device
  // starts at 0x80010000. With probing off it returns a value-initialized result.
  chunk_probe_t probe(addr_t taddr, uint64_t len) override {
    if (!probing) return {};
    // Only a start inside [lo, hi) has plain bytes; a start below lo gets 0, and then taddr itself
    // is judged absent unless a device covers it.
    const uint64_t plain = taddr >= lo && taddr < hi ? std::min<uint64_t>(len, hi - taddr) : 0;
    const addr_t at = taddr + plain;
    return {plain, plain < len && !(at >= dev_lo && at < dev_hi)};
  }

  uint8_t get(addr_t a) const {
    auto it = bytes.find(a);
    return it == bytes.end() ? 0 : it->second;
  }

  // The plain memory is the 64 KiB window [0x80000000, 0x80010000).
  static constexpr addr_t lo = 0x80000000, hi = 0x80010000;
  const bool probing;
  const addr_t dev_lo, dev_hi;
  std::map<addr_t, uint8_t> bytes;
  size_t transfers = 0, writes = 0;

 private:
  // A chunk is served only if it lies wholly inside one window.
  bool served(addr_t a, size_t len) const {
    return (a >= lo && a + len <= hi) || (a >= dev_lo && a + len <= dev_hi);
  }
};

// Each row's image is loaded twice, into a target without probing and one with it, and both must
// end in the same fault.
TEST(ElfLoader, WriteBoundToFaultIsRefusedBeforeAnySegmentIsWritten) {
  // fault: the chunk today's write order (the partial chunks at the two ends
  // of each write first, then the whole ones upwards; zero fill in 64 KiB
  // pieces) meets first outside the 64 KiB memory at 0x80000000.
  struct row {
    const char* what;
    std::vector<segment_desc> segs;
    addr_t dev_lo, dev_hi;
    addr_t fault;
    bool refused_first;  // false: a device comes first, the probe stops there
  } rows[] = {
      {"zero fill past the memory", {{0x80000000, 0x10, 0x20000}}, 0, 0, 0x80010000, true},
      {"4 GiB of zero fill", {{0x80000000, 4, 0x100000000}}, 0, 0, 0x80010000, true},
      {"zero fill ending unaligned: that piece's last chunk is read first",
       {{0x8000f000, 4, 0x9005}}, 0, 0, 0x80018000, true},
      {"file bytes past the memory", {{0x8000fff0, 0x20, 0x20}}, 0, 0, 0x80010000, true},
      {"file bytes from below the memory, unaligned: the first chunk is read first",
       {{0x80000000, 8, 8}, {0x7ffffffc, 8, 8}}, 0, 0, 0x7ffffff8, true},
      {"the second segment faults: the first is not written either",
       {{0x80000000, 8, 8}, {0x90000000, 8, 8}}, 0, 0, 0x90000000, true},
      {"a device inside the segment before the fault",
       {{0x80000000, 0x10, 0x20000}}, 0x80010000, 0x80011000, 0x80011000, false},
      {"a device in an earlier segment",
       {{0x70000000, 8, 8}, {0x90000000, 8, 8}}, 0x70000000, 0x70001000, 0x90000000, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<uint8_t> image = elf_of(r.segs);
    auto load = [&](window_target_t& target) -> std::pair<reg_t, reg_t> {
      memif_t memif(&target);
      reg_t entry;
      try {
        load_elf_image(image.data(), image.size(), &memif, &entry, 0);
      } catch (const mem_trap_t& t) {
        return {t.get_cause(), t.get_tval()};
      }
      ADD_FAILURE() << "loaded";
      return {0, 0};
    };
    window_target_t writing(false, r.dev_lo, r.dev_hi), probing(true, r.dev_lo, r.dev_hi);
    // Without probing, the loader writes until a chunk faults; that fault is the reference.
    const auto today = load(writing);
    EXPECT_EQ(today.second, r.fault);
    EXPECT_EQ(load(probing), today) << "the same fault, of the same kind";
    if (r.refused_first) {
      // For these rows the plain path wrote something before faulting, while the probing path must
      // refuse the load from the probe alone.
      EXPECT_GT(writing.writes, 0u);
      EXPECT_EQ(probing.transfers, 0u) << "no chunk read or written";
    } else {
      // Where a device lies before the fault, the probe cannot vouch for it, so the loader falls
      // back to writing, and the writes and memory must match the plain path exactly.
      EXPECT_EQ(probing.writes, writing.writes);
      EXPECT_EQ(probing.bytes, writing.bytes);
    }
  }
}

// For programs that fit, probing changes neither the number of chunk transfers nor the final
// memory.
TEST(ElfLoader, ProgramsThatFitLoadAsBeforeOnATargetThatProbes) {
  for (const char* name : {"rv64-exec.elf", "rv32-exec.elf"}) {
    SCOPED_TRACE(name);
    window_target_t writing(false), probing(true);
    for (window_target_t* t : {&writing, &probing}) {
      memif_t memif(t);
      reg_t entry;
      load_elf(fixture(name).c_str(), &memif, &entry, 0);
    }
    EXPECT_EQ(probing.transfers, writing.transfers);
    EXPECT_EQ(probing.bytes, writing.bytes);
    EXPECT_EQ(probing.get(0x80002000), 0x5a);
  }
}

// ---- console ---------------------------------------------------------------

TEST(Terminal, ReadPollsWithoutWaiting) {
  // The test writes into in.ends[1], and those bytes show up as standard input.
  redirect in(0);
  // With nothing waiting, read returns -1 at once instead of blocking.
  EXPECT_EQ(canonical_terminal_t::read(), -1);
  ASSERT_EQ(write(in.ends[1], "\xff" "A", 2), 2);
  // Byte 0xff comes back as 255, so a real byte is never mistaken for the -1 that means no input.
  EXPECT_EQ(canonical_terminal_t::read(), 255);
  EXPECT_EQ(canonical_terminal_t::read(), 'A');
  EXPECT_EQ(canonical_terminal_t::read(), -1);
}

TEST(Terminal, WriteWaitsOutAFullNonBlockingOutput) {
  redirect out(1);
  // Standard output is made non-blocking, so a full pipe gives EAGAIN instead of blocking.
  ASSERT_EQ(fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK), 0);
  // Fill the pipe so that the next write gets EAGAIN.
  std::vector<char> block(4096, 'x');
  size_t filled = 0;
  // Writes until the pipe refuses more; filled is the number of bytes already queued ahead of the
  // '!'.
  for (;;) {
    ssize_t n = write(1, block.data(), block.size());
    if (n <= 0) break;
    filled += n;
  }
  std::string drained;
  std::thread reader([&] {
    // The delay makes the '!' meet the full pipe first, so write has to wait until the reader
    // drains it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char buf[4096];
    // Drains the filler plus the one byte that write must finally deliver.
    while (drained.size() < filled + 1) {
      ssize_t n = read(out.ends[0], buf, sizeof buf);
      if (n <= 0) break;
      drained.append(buf, n);
    }
  });
  canonical_terminal_t::write('!');
  reader.join();
  ASSERT_EQ(drained.size(), filled + 1);
  // The last byte read is the '!', so the waited-out write was neither lost nor reordered.
  EXPECT_EQ(drained.back(), '!');
}

}  // namespace
