// Image loading: raw workload, flash and checkpoint-restorer images, with
// detection of compressed files (which this build does not unpack).
#include <cstdio>
#include <cstring>

#include "device/map.h"
#include "memory/paddr.h"
#include "monitor/monitor.h"

namespace {

// True when the file starts with `magic`. A file shorter than the magic is
// not compressed; a file that cannot be opened stops the process.
bool has_magic(const char *filename, const uint8_t *magic, size_t n) {
  // A null filename is handled like a file that cannot be opened: after the message, vorel_assert
  // stops the process.
  FILE *fp = filename ? fopen(filename, "rb") : nullptr;
  if (fp == nullptr) {
    printf("\33[1;31mCouldn't read magic bytes from object file %s\33[0m\n",
           filename ? filename : "(null)");
    fflush(stdout);
    vorel_assert(fp != nullptr);
  }
  // Holds at most 8 bytes, so n must not exceed 8; the callers pass 2 and 4.
  uint8_t buf[8] = {};
  size_t got = fread(buf, 1, n, fp);
  fclose(fp);
  return got == n && memcmp(buf, magic, n) == 0;
}

}  // namespace

bool is_gz_file(const char *filename) {
  static const uint8_t kGz[] = {0x1f, 0x8b};
  return has_magic(filename, kGz, sizeof kGz);
}

bool is_zstd_file(const char *filename) {
  static const uint8_t kZstd[] = {0x28, 0xb5, 0x2f, 0xfd};
  return has_magic(filename, kZstd, sizeof kZstd);
}

// Returns the number of bytes copied to load_start. A null name copies nothing and returns 4096.
// An img_size of 0 means no limit; a larger file is cut to img_size with a warning.
long load_img(const char *img_name, const char *which_img, uint8_t *load_start, size_t img_size) {
  if (img_name == nullptr) {
    Log("No image is given. Use the default built-in image/restorer.\n");
    return 4096;
  }
  Log("Loading %s: %s\n\n", which_img, img_name);
  if (is_gz_file(img_name) || is_zstd_file(img_name))
    panic("CONFIG_MEM_COMPRESS is disabled, turn it on in memuconfig!");

  FILE *fp = fopen(img_name, "rb");
  Assert(fp, "Can not open '%s'", img_name);
  fseek(fp, 0, SEEK_END);
  long len = ftell(fp);
  Assert(len >= 0, "Can not read the size of '%s'", img_name);
  size_t size = (size_t)len;
  if (img_size != 0 && size > img_size) {
    Log("Warning: size is larger than img_size(upper limit), please check if "
        "code is missing. size:%lx img_size:%lx\n",
        (unsigned long)size, (unsigned long)img_size);
    size = img_size;
  }
  fseek(fp, 0, SEEK_SET);
  // A single item of `size` bytes makes fread return 1 only if every byte arrived. An empty file
  // skips the read with got set to 1, so it loads 0 bytes without failing.
  size_t got = size ? fread(load_start, size, 1, fp) : 1;
  fclose(fp);
  Assert(got == 1, "Short read of '%s'", img_name);
  Log("Read %lu bytes from file %s to 0x%p\n", (unsigned long)size, img_name, (void *)load_start);
  return (long)size;
}

// The workload goes to guest RAM at CONFIG_MBASE. The flash image and the restorer both load at
// the flash base, so when both are given the restorer overwrites the start of the flash image, and
// flash_size reports the restorer's count.
void fill_memory(const char *img_file, const char *flash_image, const char *cpt_image,
                 uint64_t *img_size, uint64_t *flash_size) {
  Assert(img_file != nullptr, "No workload image is given");
  // The workload may not run past the end of guest RAM.
  long n = load_img(img_file, "image (checkpoint/bare metal app/bbl) form cmdline",
                    guest_to_host(CONFIG_MBASE), MEMORY_SIZE);
  if (img_size) *img_size = (uint64_t)n;

  uint8_t *flash = get_flash_base();
  uint64_t flash_cap = get_flash_size();
  long fn = 0;
  if (flash_image != nullptr) {
    Assert(flash != nullptr, "No flash device to load '%s' into", flash_image);
    fn = load_img(flash_image, "flash image from cmdline", flash, flash_cap);
  }
  if (cpt_image != nullptr) {
    Assert(flash != nullptr, "No flash device to load '%s' into", cpt_image);
    FILE *fp = fopen(cpt_image, "rb");
    Assert(fp, "Can not open '%s'", cpt_image);
    // The restorer's first two 32-bit words must both be nonzero. The second one bounds the load:
    // with header[1] = 0x1000 and a larger flash, at most 4096 bytes are read, however long the
    // file is.
    uint32_t header[2] = {0, 0};
    size_t got = fread(header, sizeof header[0], 2, fp);
    fclose(fp);
    Assert(got == 2 && header[0] != 0, "Restorer '%s' has no jump instruction", cpt_image);
    Assert(header[1] != 0, "Restorer '%s' has no size", cpt_image);
    uint64_t limit = header[1] < flash_cap ? header[1] : flash_cap;
    fn = load_img(cpt_image, "Gcpt restorer form cmdline", flash, limit);
  }
  // 0 when neither a flash image nor a restorer was given.
  if (flash_size) *flash_size = (uint64_t)fn;
}
