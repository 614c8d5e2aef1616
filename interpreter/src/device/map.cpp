// Registries of memory-mapped and port-I/O ranges and the device backing
// store.
#include <cstring>

#include "device/map.h"
#include "isa-def.h"

// Backing bytes for all device ranges. new_space hands them out as a bump allocator that never
// frees, and a 128 MiB ceiling is enforced.
alignas(4096) static uint8_t io_space[IO_SPACE_MAX];
static uint8_t *p_space = io_space;

uint8_t *new_space(int size) {
  uint8_t *p = p_space;
  // Rounds the size up with PAGE_SIZE and PAGE_MASK, so each allocation starts on that boundary.
  size = (size + (int)PAGE_SIZE - 1) & ~(int)PAGE_MASK;
  p_space += size;
  Assert(p_space - io_space < (128 * 1024 * 1024), "device store exhausted");
  return p;
}

static IOMap mmio_maps[NR_MAP];
static int nr_mmio_map = 0;
static IOMap pio_maps[NR_MAP];
static int nr_pio_map = 0;

// Linear search with an inclusive upper bound; the first registered range that contains addr wins.
static IOMap *find_map(IOMap *maps, int n, paddr_t addr) {
  for (int i = 0; i < n; i++)
    if (addr >= maps[i].low && addr <= maps[i].high) return &maps[i];
  return nullptr;
}

// An address that no range contains ends the run here.
static void check_bound(IOMap *map, paddr_t addr) {
  if (map == nullptr) {
    panic("address (" FMT_PADDR ") is out of bound {%s} [" FMT_PADDR ", " FMT_PADDR
          "] at pc = " FMT_WORD,
          addr, "???", (paddr_t)0, (paddr_t)0, cpu.pc);
  }
  Assert(addr <= map->high && !(addr < map->low),
         "address (" FMT_PADDR ") is out of bound {%s} [" FMT_PADDR ", " FMT_PADDR
         "] at pc = " FMT_WORD,
         addr, map->name, map->low, map->high, cpu.pc);
}

void add_mmio_map_with_diff(const char *name, paddr_t addr, void *space, uint32_t len,
                            int diff_type, io_callback_t callback) {
  int nr_map = nr_mmio_map;
  Assert(nr_map < 16, "too many memory-mapped device ranges");
  // high is inclusive, so a range of len bytes at addr ends at addr + len - 1.
  mmio_maps[nr_mmio_map++] =
      IOMap{name, addr, addr + len - 1, (uint8_t *)space, diff_type, callback};
}

void add_mmio_map(const char *name, paddr_t addr, void *space, uint32_t len,
                  io_callback_t callback) {
  // Registration without an explicit type uses comparison type 7.
  add_mmio_map_with_diff(name, addr, space, len, 7, callback);
}

void add_pio_map_with_diff(const char *name, ioaddr_t addr, void *space, uint32_t len,
                           int diff_type, io_callback_t callback) {
  int nr_map = nr_pio_map;
  Assert(nr_map < 16, "too many port-I/O ranges");
  Assert(addr + len <= 65535, "port-I/O range beyond port 65535");
  pio_maps[nr_pio_map++] =
      IOMap{name, addr, (paddr_t)addr + len - 1, (uint8_t *)space, diff_type, callback};
  Log("Add port-io map '%s' at [" FMT_PADDR ", " FMT_PADDR "]\n", name, (paddr_t)addr,
      (paddr_t)addr + len - 1);
}

void add_pio_map(const char *name, ioaddr_t addr, void *space, uint32_t len,
                 io_callback_t callback) {
  add_pio_map_with_diff(name, addr, space, len, 7, callback);
}

bool is_in_mmio(paddr_t addr) {
  // The subtraction is unsigned, so an address below the low bound wraps to a large value and
  // fails the single comparison. This one test therefore checks both bounds.
  return addr - CONFIG_MMIO_SPACE_LOW <= CONFIG_MMIO_SPACE_HIGH - CONFIG_MMIO_SPACE_LOW;
}

bool mmio_is_real_device(paddr_t addr) { return find_map(mmio_maps, nr_mmio_map, addr) != nullptr; }

word_t map_read(paddr_t addr, int len, IOMap *map) {
  Assert(len >= 1 && len <= 8, "device access of %d bytes", len);
  check_bound(map, addr);
  // The whole access must lie inside the map.
  check_bound(map, addr + len - 1);
  uint32_t offset = addr - map->low;
  // The callback runs before the bytes are read, so the device can refresh them for this access.
  if (map->callback) map->callback(offset, len, false);
  word_t v = 0;
  memcpy(&v, map->space + offset, len);
  return v;
}

void map_write(paddr_t addr, int len, word_t data, IOMap *map) {
  Assert(len >= 1 && len <= 8, "device access of %d bytes", len);
  check_bound(map, addr);
  check_bound(map, addr + len - 1);
  uint32_t offset = addr - map->low;
  memcpy(map->space + offset, &data, len);
  // On writes, the callback runs after the store, so the device sees the new bytes.
  if (map->callback) map->callback(offset, len, true);
}

word_t mmio_read(paddr_t addr, int len) {
  return map_read(addr, len, find_map(mmio_maps, nr_mmio_map, addr));
}

void mmio_write(paddr_t addr, int len, word_t data) {
  map_write(addr, len, data, find_map(mmio_maps, nr_mmio_map, addr));
}

uint32_t pio_read(ioaddr_t port, int len) {
  ioaddr_t addr = port;
  vorel_assert(addr + len - 1 < 65535);
  IOMap *map = find_map(pio_maps, nr_pio_map, port);
  // A read from an unmapped port returns all ones; a write to one is dropped.
  if (map == nullptr) return 0xffffffff;
  return (uint32_t)map_read(port, len, map);
}

void pio_write(ioaddr_t port, int len, uint32_t data) {
  ioaddr_t addr = port;
  vorel_assert(addr + len - 1 < 65535);
  IOMap *map = find_map(pio_maps, nr_pio_map, port);
  if (map == nullptr) return;
  map_write(port, len, data, map);
}
