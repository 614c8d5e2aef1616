#include "frontend/elfloader.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Zero fill goes out in pieces of this size, aligned to it.
constexpr size_t kZeroPiece = 64 * 1024;

[[noreturn]] void invalid(const char* check) {
  throw std::invalid_argument(std::string("invalid ELF file: ") + check);
}

// [off, off + len) lies inside a file of size bytes, without overflow.
bool inside(uint64_t off, uint64_t len, uint64_t size) { return off <= size && len <= size - off; }

// Reads the header fields of either class, in the file's byte order.
class elf_view {
 public:
  elf_view(const uint8_t* image, size_t size, bool is64, bool big)
      : image(image), size(size), is64(is64), big(big) {}

  template <typename T>
  T get(uint64_t off) const {
    T v;
    std::memcpy(&v, image + off, sizeof v);
    return big ? swap_bytes(v) : v;
  }
  // A field of 4 bytes in ELF32 and 8 in ELF64 (addresses, offsets, sizes).
  uint64_t word(uint64_t off32, uint64_t off64, uint64_t base) const {
    return is64 ? get<uint64_t>(base + off64) : get<uint32_t>(base + off32);
  }

  const uint8_t* image;
  size_t size;
  bool is64, big;
};

struct section_ref {
  uint64_t offset = 0, size = 0, entsize = 0;
  bool found = false;
};

// The NUL-terminated name at offset name of a string table, in place.
std::string_view name_in(const char* table, uint64_t table_size, uint64_t name, const char* what) {
  if (name >= table_size) invalid(what);
  const char* start = table + name;
  const void* nul = std::memchr(start, 0, table_size - name);
  if (!nul) invalid(what);
  return std::string_view(start, static_cast<const char*>(nul) - start);
}

// Calls piece(addr, n) for each piece of a zero fill of [addr, addr + len),
// in order, while it returns true; whether every call did.
template <typename F>
bool for_each_zero_piece(addr_t addr, uint64_t len, F piece) {
  while (len != 0) {
    uint64_t to_boundary = kZeroPiece - (addr & (kZeroPiece - 1));
    size_t n = static_cast<size_t>(std::min<uint64_t>(len, to_boundary));
    if (!piece(addr, n)) return false;
    addr += n;
    len -= n;
  }
  return true;
}

void zero_fill(memif_t* memif, addr_t addr, uint64_t len) {
  static const std::vector<uint8_t> zeros(kZeroPiece, 0);
  for_each_zero_piece(addr, len, [&](addr_t a, size_t n) {
    memif->write(a, n, zeros.data());
    return true;
  });
}

// A loadable segment that passed its checks.
struct segment_t {
  addr_t base;
  uint64_t offset, filesz, memsz;
};

// Raises the access fault that writing the segments in order would raise,
// before any of them is written, when the target can tell so without
// writing. Stops at the first write whose outcome the target cannot tell:
// that write and the ones after it meet what they meet when they are made.
void check_segment_writes(memif_t* memif, const std::vector<segment_t>& segments) {
  for (const segment_t& s : segments) {
    if (s.filesz != 0 && !memif->check_write(s.base, s.filesz)) return;
    if (s.memsz > s.filesz &&
        !for_each_zero_piece(s.base + s.filesz, s.memsz - s.filesz,
                             [&](addr_t a, size_t n) { return memif->check_write(a, n); }))
      return;
  }
}

}  // namespace

void elf_symbols_t::add_missing(const elf_symbols_t& other) {
  bool added = false;
  for (const auto& [name, addr] : other.names) added |= names.emplace(name, addr).second;
  if (added) tables.insert(tables.end(), other.tables.begin(), other.tables.end());
}

elf_symbols_t load_elf_image(const uint8_t* image, size_t size, memif_t* memif, reg_t* entry,
                             reg_t load_offset, unsigned required_xlen) {
  if (size < sizeof(Elf64_Ehdr)) invalid("file shorter than an ELF header");
  if (std::memcmp(image, ELFMAG, SELFMAG) != 0) invalid("no ELF magic");
  uint8_t cls = image[EI_CLASS];
  if (cls != ELFCLASS32 && cls != ELFCLASS64) invalid("class is neither 32- nor 64-bit");
  bool is64 = cls == ELFCLASS64;
  unsigned xlen = is64 ? 64 : 32;
  if (required_xlen != 0 && required_xlen != xlen) throw incompat_xlen(required_xlen, xlen);

  uint8_t data = image[EI_DATA];
  if (data != ELFDATA2LSB && data != ELFDATA2MSB)
    invalid("data encoding is neither little- nor big-endian");
  elf_view v(image, size, is64, data == ELFDATA2MSB);
  // e_type, e_machine and e_version lie at the same offsets in both classes.
  uint16_t type = v.get<uint16_t>(offsetof(Elf64_Ehdr, e_type));
  if (type != ET_EXEC && type != ET_DYN) invalid("type is neither EXEC nor DYN");
  uint16_t machine = v.get<uint16_t>(offsetof(Elf64_Ehdr, e_machine));
  if (machine != EM_RISCV && machine != EM_NONE) invalid("machine is not RISC-V");
  if (v.get<uint32_t>(offsetof(Elf64_Ehdr, e_version)) != EV_CURRENT) invalid("version is not 1");
  if (type == ET_EXEC) load_offset = 0;

  if (v.big)
    throw std::invalid_argument(
        "Specified ELF is big-endian: only little-endian RISC-V programs can be loaded");
  if (memif->get_target_endianness() != endianness_little)
    throw std::invalid_argument(
        "Specified ELF is little endian, but system uses a big-endian memory system. Rerun without "
        "--big-endian");

  uint64_t e_entry = v.word(offsetof(Elf32_Ehdr, e_entry), offsetof(Elf64_Ehdr, e_entry), 0);
  uint64_t phoff = v.word(offsetof(Elf32_Ehdr, e_phoff), offsetof(Elf64_Ehdr, e_phoff), 0);
  uint64_t shoff = v.word(offsetof(Elf32_Ehdr, e_shoff), offsetof(Elf64_Ehdr, e_shoff), 0);
  uint16_t phnum =
      v.get<uint16_t>(is64 ? offsetof(Elf64_Ehdr, e_phnum) : offsetof(Elf32_Ehdr, e_phnum));
  uint16_t shnum =
      v.get<uint16_t>(is64 ? offsetof(Elf64_Ehdr, e_shnum) : offsetof(Elf32_Ehdr, e_shnum));
  uint16_t shstrndx =
      v.get<uint16_t>(is64 ? offsetof(Elf64_Ehdr, e_shstrndx) : offsetof(Elf32_Ehdr, e_shstrndx));
  *entry = e_entry + load_offset;

  // Segments, placed at their physical addresses. Those before the first
  // that fails a check are written, then that check's error is raised; but
  // a write bound to fault is found out before anything is written.
  uint64_t phsize = is64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
  if (!inside(phoff, phnum * phsize, size)) invalid("program headers outside the file");
  std::vector<segment_t> segments;
  const char* bad_segment = nullptr;
  for (unsigned i = 0; i < phnum && !bad_segment; i++) {
    uint64_t ph = phoff + i * phsize;
    uint32_t p_type = v.get<uint32_t>(ph);
    uint64_t offset = v.word(offsetof(Elf32_Phdr, p_offset), offsetof(Elf64_Phdr, p_offset), ph);
    uint64_t paddr = v.word(offsetof(Elf32_Phdr, p_paddr), offsetof(Elf64_Phdr, p_paddr), ph);
    uint64_t filesz = v.word(offsetof(Elf32_Phdr, p_filesz), offsetof(Elf64_Phdr, p_filesz), ph);
    uint64_t memsz = v.word(offsetof(Elf32_Phdr, p_memsz), offsetof(Elf64_Phdr, p_memsz), ph);
    if (p_type != PT_LOAD || memsz == 0) continue;
    addr_t base = paddr + load_offset;
    if (filesz > memsz)
      bad_segment = "segment file size above its memory size";
    else if (base < paddr || memsz - 1 > ~base)
      bad_segment = "segment address range wraps";
    else if (filesz != 0 && !inside(offset, filesz, size))
      bad_segment = "segment outside the file";
    else
      segments.push_back({base, offset, filesz, memsz});
  }
  check_segment_writes(memif, segments);
  for (const segment_t& s : segments) {
    if (s.filesz != 0) memif->write(s.base, s.filesz, image + s.offset);
    if (s.memsz > s.filesz) zero_fill(memif, s.base + s.filesz, s.memsz - s.filesz);
  }
  if (bad_segment) invalid(bad_segment);

  // Sections: find the string and symbol tables. A file without section
  // headers has no symbols.
  elf_symbols_t symbols;
  if (shnum == 0) return symbols;
  uint64_t shsize = is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
  if (!inside(shoff, shnum * shsize, size)) invalid("section headers outside the file");
  if (shstrndx >= shnum) invalid("section-name table index out of range");
  auto section = [&](unsigned i) {
    uint64_t sh = shoff + i * shsize;
    section_ref s;
    s.offset = v.word(offsetof(Elf32_Shdr, sh_offset), offsetof(Elf64_Shdr, sh_offset), sh);
    s.size = v.word(offsetof(Elf32_Shdr, sh_size), offsetof(Elf64_Shdr, sh_size), sh);
    s.entsize = v.word(offsetof(Elf32_Shdr, sh_entsize), offsetof(Elf64_Shdr, sh_entsize), sh);
    return s;
  };
  section_ref names = section(shstrndx);
  if (!inside(names.offset, names.size, size)) invalid("section-name table outside the file");
  const char* name_table = reinterpret_cast<const char*>(image + names.offset);
  section_ref strtab, symtab;
  for (unsigned i = 0; i < shnum; i++) {
    uint64_t sh = shoff + i * shsize;
    uint32_t sh_name = v.get<uint32_t>(sh + offsetof(Elf64_Shdr, sh_name));
    uint32_t sh_type = v.get<uint32_t>(sh + offsetof(Elf64_Shdr, sh_type));
    std::string_view name =
        name_in(name_table, names.size, sh_name, "section name outside the section-name table");
    if (sh_type & SHT_NOBITS) continue;
    section_ref s = section(i);
    if (!inside(s.offset, s.size, size)) invalid("section outside the file");
    s.found = i != 0;
    if (name == ".strtab") strtab = s;
    if (name == ".symtab") symtab = s;
  }

  // Symbols, every entry, later ones replacing earlier ones of one name.
  // Entries lie sh_entsize apart (at least one entry's size); their names
  // stay views into one copy of the string table.
  if (strtab.found && symtab.found && symtab.size != 0) {
    if (symtab.entsize == 0) invalid("symbol table entry size is 0");
    uint64_t symsize = is64 ? sizeof(Elf64_Sym) : sizeof(Elf32_Sym);
    if (symtab.entsize < symsize)
      invalid(is64 ? "symbol table entry size below 24 bytes, the size of one entry"
                   : "symbol table entry size below 16 bytes, the size of one entry");
    uint64_t count = symtab.size / symtab.entsize;
    auto table = std::make_shared<std::vector<char>>(image + strtab.offset,
                                                     image + strtab.offset + strtab.size);
    for (uint64_t i = 0; i < count; i++) {
      uint64_t sym = symtab.offset + i * symtab.entsize;
      uint32_t st_name = v.get<uint32_t>(sym + offsetof(Elf64_Sym, st_name));
      uint64_t value = v.word(offsetof(Elf32_Sym, st_value), offsetof(Elf64_Sym, st_value), sym);
      symbols.names[name_in(table->data(), table->size(), st_name,
                            "symbol name outside the string table")] = value + load_offset;
    }
    symbols.tables.push_back(std::move(table));
  }
  return symbols;
}

elf_symbols_t load_elf(const char* path, memif_t* memif, reg_t* entry, reg_t load_offset,
                       unsigned required_xlen) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw std::invalid_argument(std::string("Specified ELF can't be opened: ") + strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    throw std::invalid_argument(std::string("Specified ELF can't be mapped: ") + strerror(err));
  }
  size_t size = static_cast<size_t>(st.st_size);
  if (size < sizeof(Elf64_Ehdr)) {
    close(fd);
    invalid("file shorter than an ELF header");
  }
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  int err = errno;
  close(fd);
  if (map == MAP_FAILED)
    throw std::invalid_argument(std::string("Specified ELF can't be mapped: ") + strerror(err));
  struct unmap_at_exit {
    void* p;
    size_t n;
    ~unmap_at_exit() { munmap(p, n); }
  } unmap{map, size};
  return load_elf_image(static_cast<const uint8_t*>(map), size, memif, entry, load_offset,
                        required_xlen);
}
