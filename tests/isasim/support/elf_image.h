// Small RV64 ELF files built in memory for loader tests.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <vector>

// One LOAD segment: its physical (and virtual) address, the bytes it takes
// from the file and its size in memory.
struct segment_desc {
  uint64_t paddr, filesz, memsz;
};

// An RV64 EXEC file of the given LOAD segments and no sections, entered at
// the first segment; the file bytes of segment i are 0xa0 + i.
inline std::vector<uint8_t> elf_of(const std::vector<segment_desc>& segs) {
  const size_t phoff = sizeof(Elf64_Ehdr);
  std::vector<uint8_t> bytes(phoff + segs.size() * sizeof(Elf64_Phdr));
  Elf64_Ehdr eh{};
  memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_EXEC;
  eh.e_machine = EM_RISCV;
  eh.e_version = EV_CURRENT;
  eh.e_entry = segs.empty() ? 0 : segs[0].paddr;
  eh.e_phoff = phoff;
  eh.e_ehsize = sizeof(Elf64_Ehdr);
  eh.e_phentsize = sizeof(Elf64_Phdr);
  eh.e_phnum = static_cast<uint16_t>(segs.size());
  memcpy(bytes.data(), &eh, sizeof eh);
  for (size_t i = 0; i < segs.size(); i++) {
    Elf64_Phdr ph{};
    ph.p_type = PT_LOAD;
    ph.p_offset = bytes.size();
    ph.p_paddr = ph.p_vaddr = segs[i].paddr;
    ph.p_filesz = segs[i].filesz;
    ph.p_memsz = segs[i].memsz;
    memcpy(bytes.data() + phoff + i * sizeof ph, &ph, sizeof ph);
    bytes.insert(bytes.end(), segs[i].filesz, static_cast<uint8_t>(0xa0 + i));
  }
  return bytes;
}
