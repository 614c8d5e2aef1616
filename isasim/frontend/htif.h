// Host side of the host-target interface: program loading, the tohost and
// fromhost loop, the exit code, the signature dump and the host options.
// The derived simulator top supplies the chunk transfers and the reset.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/device.h"
#include "frontend/elfloader.h"
#include "frontend/memif.h"
#include "frontend/syscall.h"

class htif_t : public chunked_memif_t {
 public:
  htif_t();
  htif_t(int argc, char** argv);
  explicit htif_t(const std::vector<std::string>& args);
  ~htif_t() override;

  virtual void start();
  virtual void stop();
  // The exit code; a code that an int cannot hold comes back as 1, which
  // is not 0 either (exit_code() has it whole).
  int run();
  bool done() const { return stopped; }
  int64_t exit_code() const { return exitcode >> 1; }
  // The loaded program's entry point (0x80000000 until one is loaded).
  reg_t get_entry_point() const { return entry; }
  virtual memif_t& memif() { return mem; }

  // The name of the symbol at exactly addr, or null.
  const char* get_symbol(uint64_t addr);

  void parse_arguments(int argc, char** argv);
  static void usage(const char* program_name);

  template <typename T>
  T from_target(target_endian<T> n) const {
    return ::from_target(n, endianness());
  }
  template <typename T>
  target_endian<T> to_target(T n) const {
    return ::to_target(n, endianness());
  }

  void clear_chunk(addr_t taddr, size_t len) override;
  endianness_t get_target_endianness() const override { return endianness_little; }

  const std::vector<std::string>& target_args() const { return targs; }
  // Writes to preloaded ranges are left out while loading programs.
  virtual bool is_address_preloaded(addr_t, size_t) { return false; }

 protected:
  virtual void reset() = 0;
  virtual elf_symbols_t load_payload(const std::string& payload, reg_t* entry, reg_t load_offset);
  virtual void load_program();
  virtual void idle() {}

  void register_devices();

  unsigned expected_xlen = 0;
  reg_t load_offset = 0x80000000;

 private:
  friend class syscall_t;
  endianness_t endianness() const;
  void dump_signature();

  memif_t mem;
  reg_t entry = 0x80000000;
  std::vector<std::string> targs;
  std::string sig_file;
  unsigned line_size = 0;
  addr_t sig_addr = 0;
  addr_t sig_len = 0;
  addr_t tohost_addr = 0;
  addr_t fromhost_addr = 0;
  int64_t exitcode = 0;  // the target's exit report: code << 1 | 1
  bool stopped = false;
  bool devices_registered = false;

  device_list_t device_list;
  syscall_t syscall_proxy;
  bcd_t bcd;
  std::vector<device_t*> dynamic_devices;
  std::vector<std::string> payloads;
  std::vector<std::string> symbol_elfs;
  elf_symbols_t symbols;  // of the program and the symbol files
  std::map<uint64_t, std::string_view> addr2symbol;
};
