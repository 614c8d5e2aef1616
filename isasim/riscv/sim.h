// The ISA simulator's top: the harts, the bus with its memories and devices,
// the platform description and the REF trace object (the base of simif_t).
//
// Two roads build it.  Without the device-tree flag (the REF adapter's road)
// the harts come from the configuration's hart ids and nothing else is
// mapped.  With it, a device tree is generated or read, the harts come from
// its /cpus node, the platform devices from the device factories, and every
// reset installs a boot ROM at 0x1000; run() then hands control to the
// host-target loop, which calls idle() to step the harts.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/htif.h"
#include "riscv/cfg.h"
#include "riscv/debug_module.h"
#include "riscv/devices.h"
#include "riscv/simif.h"
#include "softfloat_types.h"

class mmu_t;
class processor_t;
class clint_t;
class plic_t;
class remote_bitbang_t;

// Set by an embedding program to stop a console run; the library only
// clears it.
extern volatile bool ctrlc_pressed;

// The harts' log output: a file opened for writing, or standard error.
class log_file_t {
 public:
  // A null path opens nothing.  A file that cannot be opened throws
  // std::runtime_error.
  explicit log_file_t(const char* path);
  ~log_file_t();
  log_file_t(const log_file_t&) = delete;
  log_file_t& operator=(const log_file_t&) = delete;
  FILE* get() { return file ? file : stderr; }

 private:
  FILE* file = nullptr;
};

class sim_t : public htif_t, public simif_t {
 public:
  // Instructions one hart runs in a row before step() moves to the next
  // hart: unbounded, so a REF run never leaves its hart.
  static const size_t INTERLEAVE;
  // Instructions the harts run per idle() on the standalone road before the
  // host-target loop gets control back.
  static constexpr size_t IDLE_SLICE = 5000;
  // Device-tree timebase: instructions per real-time-clock tick.
  static constexpr size_t INSNS_PER_RTC_TICK = 100;
  static constexpr size_t CPU_HZ = 1000000000;
  static constexpr reg_t BOOT_ROM_BASE = 0x1000;
  // Physical addresses at and above this reach no memory or device.
  static constexpr reg_t ADDRESS_LIMIT = reg_t(1) << 32;

  sim_t(const cfg_t* cfg, bool halted, std::vector<std::pair<reg_t, abstract_mem_t*>> mems,
        const std::vector<device_factory_sargs_t>& plugin_device_factories,
        const std::vector<std::string>& args, const debug_module_config_t& dm_config,
        const char* log_path, bool dtb_enabled, const char* dtb_file, bool socket_enabled,
        FILE* cmd_file);
  ~sim_t() override;
  sim_t(const sim_t&) = delete;
  sim_t& operator=(const sim_t&) = delete;

  // Maps a device at base (replacing one there) and keeps it; step() ticks it.
  void add_device(reg_t base, std::shared_ptr<abstract_device_t> dev);
  // Runs n instructions across the harts.
  void step(size_t n);
  // The standalone road: runs the host-target loop; its result.
  int run();

  void set_debug(bool value) { debug = value; }
  void set_histogram(bool value);
  void set_procs_debug(bool value);
  void configure_log(bool enable_log, bool enable_commitlog);

  // ---- simif_t ------------------------------------------------------------
  char* addr_to_mem(reg_t paddr) override;
  // How many bytes from paddr on addr_to_mem reaches, across adjacent
  // memories: 0 when paddr is not RAM.  Found from the bus and the memory
  // sizes alone: no page of memory is made.
  reg_t ram_extent(reg_t paddr);
  bool mmio_load(reg_t paddr, size_t len, uint8_t* bytes) override;
  bool mmio_store(reg_t paddr, size_t len, const uint8_t* bytes) override;
  virtual bool set_mmio(reg_t paddr, size_t len, const uint8_t* bytes) {
    return mmio_store(paddr, len, bytes);
  }
  void proc_reset(unsigned id) override;
  const cfg_t& get_cfg() const override { return *cfg; }
  const std::map<size_t, processor_t*>& get_harts() const override { return harts; }
  const char* get_symbol(reg_t addr) override { return htif_t::get_symbol(addr); }

  // ---- chunked target memory (8-byte chunks through the debug MMU) ----------
  void read_chunk(addr_t taddr, size_t len, void* dst) override;
  void write_chunk(addr_t taddr, size_t len, const void* src) override;
  size_t chunk_align() override { return 8; }
  size_t chunk_max_size() override { return 8; }
  // RAM is plain memory; an address with no device, past the end of a
  // memory or at ADDRESS_LIMIT and above is absent.  A device other than
  // memory is known only by an access, so the answer stops there.
  chunk_probe_t probe(addr_t taddr, uint64_t len) override;
  endianness_t get_target_endianness() const override { return endianness_little; }

  // ---- accessors ------------------------------------------------------------
  processor_t* get_core(size_t i) { return procs.at(i); }
  size_t nprocs() const { return procs.size(); }
  const std::vector<std::shared_ptr<abstract_device_t>>& get_devices() const { return devices; }
  std::shared_ptr<clint_t> get_clint() const { return clint; }
  std::shared_ptr<plic_t> get_intctrl() const { return plic; }
  bus_t& get_bus() { return bus; }
  const std::string& get_dts() const { return dts; }
  const std::string& get_dtb() const { return dtb; }
  mmu_t* debug_mmu_unit() { return debug_mmu; }
  size_t current_hart_index() const { return current_proc; }

 protected:
  void reset() override;
  void idle() override;

  // Builds the boot ROM (jump to the entry point, then the blob) and maps it
  // at BOOT_ROM_BASE.
  void set_rom();
  // The interactive console (riscv/interactive.cc): one session.
  void interactive();

 public:
  // ---- interactive console: value getters (riscv/interactive.cc) ------------
  // Each throws trap_interactive for bad arguments and lets hart traps pass.
  processor_t* get_core(const std::string& word);
  reg_t get_reg(const std::vector<std::string>& args);
  float128_t get_freg(const std::vector<std::string>& args, int width);
  reg_t get_pc(const std::vector<std::string>& args);
  reg_t get_insn(const std::vector<std::string>& args);
  reg_t get_mem(const std::vector<std::string>& args);

 private:
  // ---- interactive console: commands (riscv/interactive.cc) ------------------
  typedef void (sim_t::*interactive_func)(const std::string&, const std::vector<std::string>&);
  std::string read_command_line();
  void interactive_help(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_quit(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_run(const std::string& cmd, const std::vector<std::string>& args, bool noisy);
  void interactive_run_noisy(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_run_silent(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_vreg(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_reg(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_freg(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_fregh(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_fregs(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_fregd(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_pc(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_insn(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_priv(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_mem(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_str(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_dumpmems(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_mtime(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_mtimecmp(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_until(const std::string& cmd, const std::vector<std::string>& args, bool noisy);
  void interactive_until_silent(const std::string& cmd, const std::vector<std::string>& args);
  void interactive_until_noisy(const std::string& cmd, const std::vector<std::string>& args);

 private:
  void make_dtb_harts_and_devices(const std::vector<device_factory_sargs_t>& factories,
                                  const char* dtb_file, bool halted);
  // Ends the process with a message unless dtb holds a whole blob.
  void check_dtb(const char* dtb_file);
  // The current hart's slice is over: the next hart's turn; after the last
  // hart the devices tick rtc_ticks.
  void end_slice(reg_t rtc_ticks);

  mmu_t* debug_mmu = nullptr;
  const cfg_t* cfg;
  std::vector<std::pair<reg_t, abstract_mem_t*>> mems;
  std::vector<processor_t*> procs;
  std::map<size_t, processor_t*> harts;
  std::string dts;
  std::string dtb;
  bool dtb_enabled;
  std::vector<std::shared_ptr<abstract_device_t>> devices;
  std::shared_ptr<clint_t> clint;
  std::shared_ptr<plic_t> plic;
  bus_t bus;
  log_file_t log_file;
  FILE* cmd_file;
  std::ostream sout_;
  size_t current_step = 0;
  size_t current_proc = 0;
  bool debug = false;
  bool histogram_enabled = false;
  bool log = false;
  remote_bitbang_t* remote_bitbang = nullptr;  // none is created in this library
  std::optional<std::function<void()>> next_interactive_action;
  debug_module_t debug_module;  // at address 0
};
