// Minimal reader of RISC-V ELF64 executables for the REF test driver: the
// loadable segments and the symbol table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ElfSegment {
  uint64_t paddr;
  std::vector<uint8_t> bytes;  // file contents
  uint64_t memsz;              // bytes in memory (the rest is zero)
};

struct ElfImage {
  uint64_t entry = 0;
  std::vector<ElfSegment> segments;
  std::map<std::string, uint64_t> symbols;
};

// Reads `path`; on failure returns false with a message in `error`.
bool read_elf_image(const std::string &path, ElfImage &image,
                    std::string &error);
