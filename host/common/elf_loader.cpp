/*
 * Loads an ELF workload into a RAM image. `ElfBinaryFile` maps the whole file read-only,
 * `ElfBinary` checks the headers and collects the loadable segments sorted by physical address,
 * and `readFromElf` copies their file bytes at offsets from the lowest address. The segments point
 * into the mapping, so the `ElfBinaryFile` must outlive both the `ElfBinary` and its sections.
 * Checks run in two stages: file bounds while parsing, then fit against `buf_size`, which is
 * checked for all segments before the first byte is copied.
 */
#include "common/elf_loader.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/compress.h"

namespace {

// The lowest segment is compared against this address; a mismatch only prints a warning and
// loading goes on.
constexpr uint64_t kLoadBase = 0x80000000ULL;

// One loadable segment of the file.
struct ElfSection {
  const uint8_t* data;  // the segment's bytes in the mapped file
  uint64_t addr;        // load address: the physical address p_paddr
  uint64_t filesz;
  uint64_t end;        // addr + filesz
  uint64_t zero_size;  // p_memsz - p_filesz
};

// The raw bytes of an ELF file and the segments found in them.  Every value
// read from the file is checked against the file size before it is used.
class ElfBinary {
 public:
  ElfBinary(const uint8_t* raw, uint64_t size, const char* path)
      : raw(raw), size(size), path(path) {}

  // Checks the header and the program headers; false after a message.
  bool load() {
    // This check comes before the magic and class bytes are read. It uses the 64-bit header size,
    // which also covers the smaller 32-bit header.
    if (size < sizeof(Elf64_Ehdr)) {
      printf("The elf '%s' is too short (%lu bytes) for an ELF header\n", path,
             static_cast<unsigned long>(size));
      return false;
    }
    if (memcmp(raw, ELFMAG, SELFMAG) != 0) {
      printf("The elf '%s' has no ELF magic\n", path);
      return false;
    }
    switch (raw[EI_CLASS]) {
      case ELFCLASS32: return parse<Elf32_Ehdr, Elf32_Phdr>();
      case ELFCLASS64: return parse<Elf64_Ehdr, Elf64_Phdr>();
      default:
        printf("The elf '%s' is neither a 32-bit nor a 64-bit ELF file\n", path);
        return false;
    }
  }

  uint64_t entry = 0;
  std::vector<ElfSection> sections;

 private:
  template <typename Ehdr, typename Phdr>
  bool parse() {
    Ehdr eh;
    memcpy(&eh, raw, sizeof eh);
    entry = eh.e_entry;
    const uint64_t phoff = eh.e_phoff;
    const uint64_t phnum = eh.e_phnum;
    // The entry size matters only when there are entries, since each one is copied as a whole
    // `Phdr`.
    if (phnum != 0 && eh.e_phentsize != sizeof(Phdr)) {
      printf("The elf '%s' has program headers of %u bytes, expected %zu\n", path,
             static_cast<unsigned>(eh.e_phentsize), sizeof(Phdr));
      return false;
    }
    // phnum is at most 65535, so the table size cannot overflow.
    if (phoff > size || phnum * sizeof(Phdr) > size - phoff) {
      printf("The elf '%s' has its program-header table outside the file\n", path);
      return false;
    }
    for (uint64_t i = 0; i < phnum; i++) {
      Phdr ph;
      memcpy(&ph, raw + phoff + i * sizeof(Phdr), sizeof ph);
      // A segment with no file bytes is skipped entirely. It adds nothing to the base, the extent
      // or the ranges, even when it has memory size.
      if (ph.p_type != PT_LOAD || ph.p_memsz == 0 || ph.p_filesz == 0) continue;
      const uint64_t off = ph.p_offset, filesz = ph.p_filesz, memsz = ph.p_memsz;
      if (filesz > memsz) {
        printf("The elf '%s': segment %lu holds %lu file bytes but only %lu memory bytes\n", path,
               static_cast<unsigned long>(i), static_cast<unsigned long>(filesz),
               static_cast<unsigned long>(memsz));
        return false;
      }
      // Written as a subtraction so that `off + filesz` never has to be formed and cannot wrap.
      if (off > size || filesz > size - off) {
        printf("The elf '%s': segment %lu runs past the end of the file\n", path,
               static_cast<unsigned long>(i));
        return false;
      }
      const uint64_t addr = ph.p_paddr;
      // `memsz` is at least 1 here, so `memsz - 1` is the offset of the last byte. With `addr`
      // 0xFFFFFFFFFFFFF000 and `memsz` 0x1000, the last byte is 0xFFFFFFFFFFFFFFFF and the segment
      // is accepted.
      if (memsz - 1 > UINT64_MAX - addr) {
        printf("The elf '%s': segment %lu wraps around the address space\n", path,
               static_cast<unsigned long>(i));
        return false;
      }
      // `addr + filesz` cannot wrap because `filesz` is at most `memsz`, and `memsz` was just
      // checked.
      sections.push_back({raw + off, addr, filesz, addr + filesz, memsz - filesz});
    }
    // After sorting, `front()` is the lowest address, which becomes the image base, and the ranges
    // come out in address order.
    std::sort(sections.begin(), sections.end(),
              [](const ElfSection& a, const ElfSection& b) { return a.addr < b.addr; });
    return true;
  }

  const uint8_t* raw;
  uint64_t size;
  const char* path;
};

// A read-only private mapping of a whole file.
class ElfBinaryFile {
 public:
  explicit ElfBinaryFile(const char* path) : path(path) {
    int fd = open(path, O_RDONLY);
    if (fd == -1) {
      printf("Cannot open the elf '%s': %s\n", path, strerror(errno));
      return;
    }
    struct stat s;
    if (fstat(fd, &s) < 0) {
      printf("Cannot stat the elf '%s': %s\n", path, strerror(errno));
      close(fd);
      return;
    }
    size = static_cast<uint64_t>(s.st_size);
    if (size > 0) {
      void* m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (m == MAP_FAILED) {
        printf("Cannot map the elf '%s': %s\n", path, strerror(errno));
      } else {
        raw = static_cast<const uint8_t*>(m);
      }
    }
    close(fd);
    // A zero-length file counts as opened with `raw` null. `load` then rejects it at the size
    // check.
    opened = size == 0 || raw != nullptr;
  }
  ~ElfBinaryFile() {
    if (raw != nullptr) munmap(const_cast<uint8_t*>(raw), size);
  }
  ElfBinaryFile(const ElfBinaryFile&) = delete;
  ElfBinaryFile& operator=(const ElfBinaryFile&) = delete;

  std::string path;
  const uint8_t* raw = nullptr;
  uint64_t size = 0;
  bool opened = false;
};

}  // namespace

bool isElfFile(const char* path) {
  if (path == nullptr) return false;
  FILE* f = fopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t buf[SELFMAG];
  bool match = fread(buf, 1, SELFMAG, f) == SELFMAG && memcmp(buf, ELFMAG, SELFMAG) == 0;
  fclose(f);
  return match;
}

int64_t readFromElf(void* dst, const char* path, long buf_size, std::vector<ImageRange>* ranges) {
  ElfBinaryFile file(path);
  if (!file.opened) return -1;
  static const uint8_t kEmpty[1] = {0};
  // For an empty file, `kEmpty` gives `ElfBinary` a non-null pointer. With size 0, `load` fails
  // before reading it.
  ElfBinary elf(file.raw != nullptr ? file.raw : kEmpty, file.size, path);
  if (!elf.load()) return -1;
  if (elf.sections.empty()) {
    printf("The requested elf '%s' contains zero sections\n", path);
    return -1;
  }

  const uint64_t base = elf.sections.front().addr;
  if (base != kLoadBase) {
    printf(
        "The first address in the elf does not match the base of the physical memory.\n"
        "It is likely that execution leads to unexpected behaviour.\n");
  }
  // A `buf_size` of zero or less gives capacity 0. Every kept segment has at least one file byte,
  // so each one then fails the fit check.
  const uint64_t cap = buf_size > 0 ? static_cast<uint64_t>(buf_size) : 0;
  // Every section must fit the image before any byte is written.
  for (const ElfSection& s : elf.sections) {
    uint64_t bytes = s.filesz + s.zero_size;
    // This cannot underflow, because the sort makes `base` the smallest address.
    uint64_t offset = s.addr - base;
    // Checked as `offset > cap - bytes` to avoid overflow. With `cap` 0x1000, a segment at base +
    // 0xF00 holding 0x200 bytes fails because 0xF00 > 0xE00.
    if (bytes > cap || offset > cap - bytes) {
      printf("The size (%ld bytes) of the section at address 0x%lx is larger than buf_size!\n",
             static_cast<long>(bytes), static_cast<unsigned long>(s.addr));
      return -1;
    }
  }
  auto* out = static_cast<uint8_t*>(dst);
  uint64_t extent = 0;
  for (const ElfSection& s : elf.sections) {
    uint64_t bytes = s.filesz + s.zero_size;
    uint64_t offset = s.addr - base;
    printf("Loading %ld bytes at address 0x%lx at offset 0x%lx\n", static_cast<long>(bytes),
           static_cast<unsigned long>(s.addr), static_cast<unsigned long>(offset));
    // The memory size past the file bytes is left alone: the image is zero
    // there already, and writing zeros would cost host memory for every
    // byte of it.
    memcpy(out + offset, s.data, s.filesz);
    if (ranges != nullptr) ranges->push_back({offset, s.filesz});
    // The extent counts the unwritten memory size too. A segment at offset 0x1000 with 0x100 file
    // bytes and `memsz` 0x300 gives 0x1300, though only 0x100 bytes were copied.
    extent = std::max(extent, offset + bytes);
  }
  return static_cast<int64_t>(extent);
}
