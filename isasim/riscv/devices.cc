// The system bus, sparse RAM, read-only memory and the device registry.
#include "riscv/devices.h"

#include <algorithm>
#include "riscv/check.h"
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

// ---- bus ---------------------------------------------------------------------

void bus_t::add_device(reg_t addr, abstract_device_t* dev) {
  // The memory unit caches memory by 4 KiB page, so a memory must start on
  // a page boundary.
  ISASIM_CHECK(!dynamic_cast<abstract_mem_t*>(dev) || (addr & (mem_t::PAGE_SIZE - 1)) == 0);
  // Assigning through the map replaces any device at the same base with no check. The bus keeps
  // only the pointer, so the replaced device stays with whoever created it.
  devices[addr] = dev;
}

std::pair<reg_t, abstract_device_t*> bus_t::find_device(reg_t addr) {
  // upper_bound gives the first base strictly above addr, so the entry before it has the greatest
  // base at or below addr. Example: with bases 0x0 and 0x1000, addr 0xfff picks 0x0 and addr
  // 0x1000 picks 0x1000.
  auto it = devices.upper_bound(addr);
  // An empty map, or an addr below the lowest base, has no device at or below it.
  if (it == devices.begin()) return {0, nullptr};
  --it;
  return {it->first, it->second};
}

std::pair<reg_t, abstract_device_t*> bus_t::next_device(reg_t addr) {
  // The comparison is strict because a device based exactly at addr is the one find_device picks,
  // not the next one.
  auto it = devices.upper_bound(addr);
  if (it == devices.end()) return {0, nullptr};
  return {it->first, it->second};
}

bool bus_t::load(reg_t addr, size_t len, uint8_t* bytes) {
  auto [base, dev] = find_device(addr);
  // The device sees only the offset from its base. Whether an access running past the device's end
  // fails is left to the device's own bounds check; the bus does not limit len to the gap before
  // the next device.
  return dev && dev->load(addr - base, len, bytes);
}

bool bus_t::store(reg_t addr, size_t len, const uint8_t* bytes) {
  auto [base, dev] = find_device(addr);
  return dev && dev->store(addr - base, len, bytes);
}

// ---- sparse memory -------------------------------------------------------------

mem_t::mem_t(reg_t size) : sz(size) {
  if (size == 0 || size % PAGE_SIZE != 0)
    throw std::runtime_error("memory size must be a positive multiple of 4 KiB");
}

mem_t::~mem_t() {
  for (auto& [page, block] : sparse_memory_map) delete[] block;
}

char* mem_t::contents(reg_t addr) {
  const reg_t page = addr / PAGE_SIZE;
  auto it = sparse_memory_map.find(page);
  if (it == sparse_memory_map.end()) {
    // A page missing from the map is created zero-filled on first touch, and loads count as a
    // touch. The unique_ptr owns the block until emplace succeeds, so a throw from the map
    // insertion frees it.
    std::unique_ptr<char[]> block(new char[PAGE_SIZE]());  // zero-filled; bad_alloc on failure
    it = sparse_memory_map.emplace(page, block.get()).first;
    block.release();
  }
  return it->second + (addr % PAGE_SIZE);
}

bool mem_t::load_store(reg_t addr, size_t len, uint8_t* bytes, bool store) {
  // [addr, addr + len) must lie inside the memory; written so that it
  // cannot wrap.
  if (len > sz || addr > sz - len) return false;
  while (len > 0) {
    // Each page is a separate block, so a copy is split at page boundaries. Example: addr 0xffe
    // with len 4 copies 2 bytes at the end of page 0, then 2 bytes at the start of page 1.
    const size_t piece = std::min<reg_t>(len, PAGE_SIZE - (addr % PAGE_SIZE));
    char* host = contents(addr);
    if (store)
      memcpy(host, bytes, piece);
    else
      memcpy(bytes, host, piece);
    addr += piece;
    bytes += piece;
    len -= piece;
  }
  return true;
}

bool mem_t::load(reg_t addr, size_t len, uint8_t* bytes) {
  return load_store(addr, len, bytes, false);
}

bool mem_t::store(reg_t addr, size_t len, const uint8_t* bytes) {
  // The const_cast only lets load and store share load_store; with store true, the bytes are only
  // read.
  return load_store(addr, len, const_cast<uint8_t*>(bytes), true);
}

void mem_t::dump(std::ostream& o) {
  static const char zeros[PAGE_SIZE] = {};
  for (reg_t page = 0; page < sz / PAGE_SIZE; page++) {
    auto it = sparse_memory_map.find(page);
    // Pages never touched are written as zeros, so the output is always sz bytes and dumping
    // creates no pages.
    o.write(it == sparse_memory_map.end() ? zeros : it->second, PAGE_SIZE);
  }
}

// ---- read-only memory ----------------------------------------------------------

rom_device_t::rom_device_t(std::vector<char> data) : data(std::move(data)) {}

bool rom_device_t::load(reg_t addr, size_t len, uint8_t* bytes) {
  // The test is ordered so that addr + len cannot overflow. An addr equal to the size with len 0
  // still succeeds.
  if (addr > data.size() || len > data.size() - addr) return false;
  memcpy(bytes, data.data() + addr, len);
  return true;
}

bool rom_device_t::store(reg_t, size_t, const uint8_t*) { return false; }

// ---- device registry -----------------------------------------------------------

std::map<std::string, const device_factory_t*>& mmio_device_map() {
  // The map is allocated on first use and never freed, so registrations made from static
  // initialisers in other files find it whatever their order.
  static auto* map = new std::map<std::string, const device_factory_t*>();
  return *map;
}

void register_mmio_device_factory(const std::string& name, const device_factory_t* factory) {
  if (!mmio_device_map().emplace(name, factory).second)
    throw std::runtime_error("Plugin \"" + name + "\" already registered");
}
