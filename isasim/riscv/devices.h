// The system bus, sparse RAM, read-only memory and the registry of device
// factories through which the simulator builds its platform devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "riscv/abstract_device.h"
#include "riscv/reg.h"

class sim_t;

// Forwards an access to the device with the greatest base at or below the
// address, passing the offset from that base.  Holds, does not own.
class bus_t : public abstract_device_t {
 public:
  // A device already at addr is replaced.
  void add_device(reg_t addr, abstract_device_t* dev);
  bool load(reg_t addr, size_t len, uint8_t* bytes) override;
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;
  // (base, device) selected for addr, or (0, null).
  std::pair<reg_t, abstract_device_t*> find_device(reg_t addr);
  // (base, device) of the device with the least base above addr, or
  // (0, null).
  std::pair<reg_t, abstract_device_t*> next_device(reg_t addr);

 private:
  std::map<reg_t, abstract_device_t*> devices;
};

// RAM whose 4 KiB pages come into existence when first touched.
class mem_t : public abstract_mem_t {
 public:
  static constexpr reg_t PAGE_SIZE = 4096;

  // size: a positive multiple of 4 KiB, else std::runtime_error.
  explicit mem_t(reg_t size);
  ~mem_t() override;
  mem_t(const mem_t&) = delete;
  mem_t& operator=(const mem_t&) = delete;

  bool load(reg_t addr, size_t len, uint8_t* bytes) override;
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;
  char* contents(reg_t addr) override;
  reg_t size() override { return sz; }
  void dump(std::ostream& o) override;

  // Pages that exist (tests and diagnostics).
  size_t page_count() const { return sparse_memory_map.size(); }

 private:
  bool load_store(reg_t addr, size_t len, uint8_t* bytes, bool store);

  std::map<reg_t, char*> sparse_memory_map;
  reg_t sz;
};

// A fixed image: loads inside it succeed, stores never do.
class rom_device_t : public abstract_device_t {
 public:
  explicit rom_device_t(std::vector<char> data);
  bool load(reg_t addr, size_t len, uint8_t* bytes) override;
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;
  const std::vector<char>& contents() { return data; }

 private:
  std::vector<char> data;
};

// Creates one kind of platform device from a device tree.
class device_factory_t {
 public:
  // A new device (the caller owns it) and its base address, or null when the
  // tree has no node for this device.
  virtual abstract_device_t* parse_from_fdt(const void* fdt, const sim_t* sim, reg_t* base,
                                            const std::vector<std::string>& sargs) const = 0;
  // The device-tree source text of the device's node.
  virtual std::string generate_dts(const sim_t* sim,
                                   const std::vector<std::string>& sargs) const = 0;
  virtual ~device_factory_t() {}
};

typedef std::pair<const device_factory_t*, std::vector<std::string>> device_factory_sargs_t;

// Device name to factory; created empty on first use.
std::map<std::string, const device_factory_t*>& mmio_device_map();

// Enters factory under name; std::runtime_error when the name is taken (the
// entry already there stays).
void register_mmio_device_factory(const std::string& name, const device_factory_t* factory);
