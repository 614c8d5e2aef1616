/*
 * Reads a whole file into memory, checks that it is a little-endian ELF64 RISC-V image, and fills
 * ElfImage with the entry point, every non-empty PT_LOAD segment and every named symbol-table
 * entry. Every header, segment and string is bounds-checked through in_file and read_at before it
 * is copied, so a truncated or inconsistent file fails cleanly instead of reading past the buffer.
 * A bad ELF header or segment returns false with a message, while a bad section header only stops
 * the symbol scan.
 */
#include "elf_image.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool in_file(const std::vector<uint8_t> &f, uint64_t off, uint64_t len) {
  // Compares len with the room left after off, never computing off+len, so the check cannot wrap:
  // size 100, off 90, len 20 fails because 20 > 10.
  return off <= f.size() && len <= f.size() - off;
}

template <class T>
bool read_at(const std::vector<uint8_t> &f, uint64_t off, T &out) {
  if (!in_file(f, off, sizeof(T))) return false;
  // memcpy rather than a cast, so the struct may start at any alignment within the buffer.
  memcpy(&out, f.data() + off, sizeof(T));
  return true;
}

}  // namespace

bool read_elf_image(const std::string &path, ElfImage &image,
                    std::string &error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  Elf64_Ehdr eh;
  if (!read_at(f, 0, eh) || memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB) {
    error = path + " is not a little-endian ELF64 file";
    return false;
  }
  if (eh.e_machine != EM_RISCV) {
    error = path + " is not a RISC-V executable";
    return false;
  }
  image.entry = eh.e_entry;
  for (unsigned i = 0; i < eh.e_phnum; i++) {
    Elf64_Phdr ph;
    if (!read_at(f, eh.e_phoff + (uint64_t)i * eh.e_phentsize, ph)) {
      error = path + ": truncated program header";
      return false;
    }
    // Segments with nothing in memory are dropped, so every stored segment has memsz > 0.
    if (ph.p_type != PT_LOAD || ph.p_memsz == 0) continue;
    // Requiring filesz <= memsz keeps the zero-filled tail memsz - bytes.size() non-negative for
    // callers.
    if (!in_file(f, ph.p_offset, ph.p_filesz) || ph.p_filesz > ph.p_memsz) {
      error = path + ": segment outside the file";
      return false;
    }
    ElfSegment seg;
    seg.paddr = ph.p_paddr;
    seg.bytes.assign(f.begin() + ph.p_offset,
                     f.begin() + ph.p_offset + ph.p_filesz);
    seg.memsz = ph.p_memsz;
    image.segments.push_back(std::move(seg));
  }
  for (unsigned i = 0; i < eh.e_shnum; i++) {
    Elf64_Shdr sh, strh;
    // A truncated section table ends the scan but still returns true, keeping symbols already
    // read.
    if (!read_at(f, eh.e_shoff + (uint64_t)i * eh.e_shentsize, sh)) break;
    if (sh.sh_type != SHT_SYMTAB || sh.sh_entsize != sizeof(Elf64_Sym))
      continue;
    // sh_link is the index of the string table that holds this table's names.
    if (!read_at(f, eh.e_shoff + (uint64_t)sh.sh_link * eh.e_shentsize,
                 strh) ||
        !in_file(f, strh.sh_offset, strh.sh_size) ||
        !in_file(f, sh.sh_offset, sh.sh_size))
      break;
    // Only whole entries are read, so a trailing partial entry is ignored.
    for (uint64_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size;
         off += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      read_at(f, sh.sh_offset + off, sym);
      if (sym.st_name == 0 || sym.st_name >= strh.sh_size) continue;
      const char *name = (const char *)f.data() + strh.sh_offset + sym.st_name;
      // strnlen stops at the end of the string table, so an unterminated final name cannot run
      // past it.
      size_t maxlen = strh.sh_size - sym.st_name;
      // A name seen again, in this table or a later one, overwrites the earlier value.
      image.symbols[std::string(name, strnlen(name, maxlen))] = sym.st_value;
    }
  }
  return true;
}
