// Loading RISC-V ELF programs into target memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/memif.h"

// A program of the wrong register width.
class incompat_xlen : public std::exception {
 public:
  incompat_xlen(unsigned required_xlen, unsigned found_xlen)
      : required_xlen(required_xlen), found_xlen(found_xlen) {}
  const unsigned required_xlen;
  const unsigned found_xlen;
};

// The symbols of ELF files: name to address.  The names are views into one
// copy of each file's string table, so the symbols cost that table once,
// however many of them name into it.
class elf_symbols_t {
 public:
  using map_t = std::unordered_map<std::string_view, uint64_t>;

  bool empty() const { return names.empty(); }
  size_t size() const { return names.size(); }
  size_t count(std::string_view name) const { return names.count(name); }
  // The address of name; std::out_of_range when there is none.
  uint64_t at(std::string_view name) const { return names.at(name); }
  map_t::const_iterator begin() const { return names.begin(); }
  map_t::const_iterator end() const { return names.end(); }
  // Adds the symbols of other whose names this table lacks.
  void add_missing(const elf_symbols_t& other);

 private:
  friend elf_symbols_t load_elf_image(const uint8_t*, size_t, memif_t*, reg_t*, reg_t, unsigned);
  // The string tables the names lie in; every name ends in a NUL there.
  std::vector<std::shared_ptr<const std::vector<char>>> tables;
  map_t names;
};

// Writes the loadable segments of the ELF file at path through memif, sets
// entry and returns the symbol table (name to address). load_offset moves
// position-independent (DYN) files; required_xlen 0 accepts 32 and 64 bits.
// Of several symbols of one name, the last in the file is kept.
// A file that fails a validity check raises std::invalid_argument naming the
// check; segments written before that check stay written. A write that
// faults raises its access fault; when memif can tell that before writing
// (memif_t::check_write), the fault comes before any segment is written.
elf_symbols_t load_elf(const char* path, memif_t* memif, reg_t* entry, reg_t load_offset,
                       unsigned required_xlen = 0);

// The same over a file image already in host memory.
elf_symbols_t load_elf_image(const uint8_t* image, size_t size, memif_t* memif, reg_t* entry,
                             reg_t load_offset, unsigned required_xlen = 0);
