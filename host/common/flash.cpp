/*
 * Holds the flash in an anonymous private mapping of `flash_dev.size` bytes, shrinking to a
 * fallback size if that mapping fails. The mapping is filled from a file or with the built-in
 * program. `flash_read` serves whole 8-byte words from it, and `flash_finish` unmaps it. Before
 * `init_flash` and after `flash_finish`, `flash_read` returns without touching `*data`.
 */
#include "common/flash.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/common.h"
#include "common/perfcnt.h"

FlashDevice flash_dev;

const uint8_t kBuiltinFlashProgram[16] = {0x9B, 0x02, 0x10, 0x00, 0x93, 0x92, 0xF2, 0x01,
                                          0x67, 0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};

namespace {

// This size replaces `flash_dev.size`, so `flash_finish` unmaps with the same length that was
// mapped.
constexpr uint64_t kFallbackFlashSize = 0x2800;

[[noreturn]] void flash_file_error(const char* what) {
  eprintf("\33[35m[error] flash img %s\n", what);
  stop_program(1);
}

}  // namespace

void init_flash(const char* path) {
  void* m =
      mmap(nullptr, flash_dev.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) {
    printf("Warning: Insufficient phisical memory for flash\n");
    flash_dev.size = kFallbackFlashSize;
    m = mmap(nullptr, flash_dev.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
      printf("Error: Cound not mmap 0x%lx bytes for flash\n",
             static_cast<unsigned long>(flash_dev.size));
      // Reached only when both the requested and the fallback mapping have failed.
      host_assert(m != MAP_FAILED);
    }
  }
  flash_dev.base = m;
  if (sim_verbose)
    eprintf("Using simulated %luB flash\n", static_cast<unsigned long>(flash_dev.size));

  if (path == nullptr) {
    // The bytes after the built-in program stay zero, as every anonymous mapping starts.
    memcpy(flash_dev.base, kBuiltinFlashProgram, sizeof kBuiltinFlashProgram);
    flash_dev.img_size = sizeof kBuiltinFlashProgram;
    flash_dev.img_path = nullptr;
    return;
  }

  flash_dev.img_path = path;
  if (sim_verbose) eprintf("use %s as flash bin\n", path);
  FILE* f = fopen(path, "rb");
  if (f == nullptr) flash_file_error("not found");
  // A directory opens and even seeks; it must not be read as an image.
  struct stat st;
  // If `fstat` fails, the directory check is skipped, and the seek checks below still apply.
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(f);
    flash_file_error("is a directory, not a regular file");
  }
  long end = -1;
  if (fseek(f, 0, SEEK_END) == 0) end = ftell(f);
  if (end < 0 || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    flash_file_error("cannot be read");
  }
  // An empty file would give the REF no boot program at all.
  if (end == 0) {
    fclose(f);
    flash_file_error("is empty");
  }
  uint64_t file_size = static_cast<uint64_t>(end);
  // An image the flash cannot hold is refused rather than cut: its tail
  // would be lost without the run failing.
  if (file_size > flash_dev.size) {
    fclose(f);
    const std::string what = "of " + std::to_string(file_size) +
                             " bytes is larger than the flash, " + std::to_string(flash_dev.size) +
                             " bytes";
    flash_file_error(what.c_str());
  }
  flash_dev.img_size = file_size;
  // The image is read as one item, so `ret` is 1 only when all `img_size` bytes arrived.
  size_t ret = fread(flash_dev.base, flash_dev.img_size, 1, f);
  fclose(f);
  if (ret != 1) flash_file_error("cannot be read");
}

void flash_finish() {
  if (flash_dev.base != nullptr) munmap(flash_dev.base, flash_dev.size);
  flash_dev.base = nullptr;
}

extern "C" void flash_read(uint32_t addr, uint64_t* data) {
  // The read is counted even when no flash is mapped.
  cosim_perf_count(perf_flash_read);
  if (flash_dev.base == nullptr) return;
  // The address is rounded down to a word, and word indices are compared. With size 0x8000,
  // address 0x7FFF is word 0xFFF, which is below 0x1000, so it reads bytes 0x7FF8 to 0x7FFF.
  if (addr / 8 < flash_dev.size / 8) {
    memcpy(data, static_cast<uint8_t*>(flash_dev.base) + (addr / 8) * 8, 8);
  } else {
    printf("[warning] read addr %x is out of bound\n", addr);
    *data = 0;
  }
}
