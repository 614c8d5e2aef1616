// The flash at 0x10000000, from which the hart starts: a preset three-word
// program unless an image file is loaded.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>

#include "device/map.h"
#include "isa-def.h"

#define FLASH_HOST_BASE ((uint8_t *)(uintptr_t)FLASH_HOST_ADDR)

static uint8_t *flash_base = nullptr;

uint8_t *get_flash_base() { return FLASH_HOST_BASE; }
uint64_t get_flash_size() { return CONFIG_FLASH_SIZE; }

// Maps the flash backing bytes at their fixed host address once; the
// mapping is refused, never replaced, when the range is taken.
static void map_flash_backing() {
  if (flash_base != nullptr) return;
  void *got = mmap(FLASH_HOST_BASE, CONFIG_FLASH_SIZE, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (got != MAP_FAILED && got != (void *)FLASH_HOST_BASE) {
    munmap(got, CONFIG_FLASH_SIZE);
    errno = EEXIST;
    got = MAP_FAILED;
  }
  if (got == MAP_FAILED) {
    perror("mmap");
    vorel_assert(got != MAP_FAILED);
  }
  flash_base = (uint8_t *)got;
}

static void flash_io_handler(uint32_t, int, bool is_write) {
  Assert(!is_write, "write to flash is illegal");
}

void init_flash() {
  // The backing bytes exist from registration on, so a fetch from the flash
  // before any image is loaded reads zeros.
  map_flash_backing();
  add_mmio_map_with_diff("flash", CONFIG_FLASH_START_ADDR, FLASH_HOST_BASE, CONFIG_FLASH_SIZE,
                         SKIP_FREE, flash_io_handler);
}

static void load_preset() {
  uint32_t w[3];
  sscanf(CONFIG_FLASH_PRESET_CONTENT, "%x,%x,%x", &w[0], &w[1], &w[2]);
  memcpy(flash_base, w, sizeof w);
}

void load_flash_contents(const char *path) {
  map_flash_backing();
  memset(flash_base, 0, CONFIG_FLASH_SIZE);
  FILE *fp = (path && path[0]) ? fopen(path, "rb") : nullptr;
  const char *why = fp ? "" : strerror(errno);
  struct stat st;
  if (fp != nullptr && (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode))) {
    fclose(fp);
    fp = nullptr;
    why = "not a regular file";
  }
  if (fp == nullptr) {
    if (path && path[0])
      vorel_warn(
          "cannot open flash image '%s' (%s); the flash keeps the "
          "preset program\n",
          path, why);
    load_preset();
    return;
  }
  long size = (long)st.st_size;
  if (size < 0 || (uint64_t)size > CONFIG_FLASH_SIZE) {
    fclose(fp);
    panic("img size %ld is larger than flash size %d", size, (int)CONFIG_FLASH_SIZE);
  }
  fseek(fp, 0, SEEK_SET);
  size_t got = fread(flash_base, 1, size, fp);
  fclose(fp);
  if (got != (size_t)size) {
    memset(flash_base, 0, CONFIG_FLASH_SIZE);
    vorel_warn(
        "cannot read flash image '%s'; the flash keeps the preset "
        "program\n",
        path);
    load_preset();
  }
}
