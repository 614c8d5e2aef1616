// Loading RISC-V ELF programs into target memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "frontend/memif.h"

// A program of the wrong register width.
class incompat_xlen : public std::exception {
 public:
  incompat_xlen(unsigned required_xlen, unsigned found_xlen)
      : required_xlen(required_xlen), found_xlen(found_xlen) {}
  const unsigned required_xlen;
  const unsigned found_xlen;
};

// Writes the loadable segments of the ELF file at path through memif, sets
// entry and returns the symbol table (name to address). load_offset moves
// position-independent (DYN) files; required_xlen 0 accepts 32 and 64 bits.
// A file that fails a validity check raises std::invalid_argument naming the
// check; segments written before that check stay written.
std::map<std::string, uint64_t> load_elf(const char* path, memif_t* memif, reg_t* entry,
                                         reg_t load_offset, unsigned required_xlen = 0);

// The same over a file image already in host memory.
std::map<std::string, uint64_t> load_elf_image(const uint8_t* image, size_t size, memif_t* memif,
                                               reg_t* entry, reg_t load_offset,
                                               unsigned required_xlen = 0);
