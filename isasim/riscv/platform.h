// The platform devices a device tree describes: the core-local interruptor
// (software and timer interrupts, the timer), the platform-level interrupt
// controller and the 16550 UART, with their factories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "riscv/abstract_device.h"
#include "riscv/devices.h"
#include "riscv/reg.h"

class processor_t;
class simif_t;
class sim_t;

// What interrupt sources raise and lower their lines through.
class abstract_interrupt_controller_t {
 public:
  // level non-zero: the line of source id is asserted.
  virtual void set_interrupt_level(uint32_t id, int level) = 0;
  virtual ~abstract_interrupt_controller_t() {}
};

// What the factories use of the simulator top; defined with the top.
simif_t* sim_interface(const sim_t* sim);
abstract_interrupt_controller_t* sim_intctrl(const sim_t* sim);

// Where the generated device tree places the devices.
constexpr reg_t CLINT_BASE = 0x2000000;
constexpr reg_t CLINT_SIZE = 0xc0000;
constexpr reg_t PLIC_BASE = 0xc000000;
constexpr reg_t PLIC_SIZE = 0x1000000;
constexpr reg_t NS16550_BASE = 0x10000000;
constexpr reg_t NS16550_SIZE = 0x100;

// ---- CLINT ---------------------------------------------------------------------

class clint_t : public abstract_device_t {
 public:
  // Offsets of the register windows.
  static constexpr reg_t MSIP_BASE = 0x0;
  static constexpr reg_t MTIMECMP_BASE = 0x4000;
  static constexpr reg_t MTIME_BASE = 0xbff8;
  static constexpr reg_t MTIME_END = 0xc000;
  static constexpr uint64_t FREQ_HZ = 10000000;  // the frequency the factory gives it

  // real_time: MTIME follows the host's clock instead of the ticks.
  clint_t(simif_t* sim, uint64_t freq_hz, bool real_time);
  bool load(reg_t addr, size_t len, uint8_t* bytes) override;
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;
  void tick(reg_t rtc_ticks) override;

  reg_t get_mtime() const { return mtime; }
  // Compare values by hart id (an id looked up for the first time reads 0).
  const std::map<reg_t, reg_t>& get_mtimecmp() const { return mtimecmp; }

 private:
  processor_t* hart(reg_t id) const;

  simif_t* sim;
  uint64_t freq_hz;
  bool real_time;
  int64_t real_time_ref_secs;
  int64_t real_time_ref_usecs;
  reg_t mtime;
  std::map<reg_t, reg_t> mtimecmp;
};

// ---- PLIC ----------------------------------------------------------------------

constexpr unsigned PLIC_MAX_SOURCES = 1024;  // source 0 included: ndev is at most 1023
constexpr unsigned PLIC_SOURCE_WORDS = PLIC_MAX_SOURCES / 32;

// One interrupt target: the machine or supervisor level of a hart.
struct plic_context_t {
  plic_context_t(processor_t* proc, bool mmode) : proc(proc), mmode(mmode) {}

  processor_t* proc;
  bool mmode;
  uint8_t priority_threshold = 0;
  uint32_t enable[PLIC_SOURCE_WORDS] = {};
  uint32_t pending[PLIC_SOURCE_WORDS] = {};
  uint8_t pending_priority[PLIC_MAX_SOURCES] = {};
  uint32_t claimed[PLIC_SOURCE_WORDS] = {};
};

class plic_t : public abstract_device_t, public abstract_interrupt_controller_t {
 public:
  static constexpr uint32_t MAX_PRIORITY = 15;
  static constexpr uint32_t MAX_NDEV = PLIC_MAX_SOURCES - 1;

  // Contexts for the harts of sim, ascending by id: machine, then
  // supervisor when the hart has S.  ndev at most MAX_NDEV.
  plic_t(simif_t* sim, uint32_t ndev);
  bool load(reg_t addr, size_t len, uint8_t* bytes) override;
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;
  void set_interrupt_level(uint32_t id, int level) override;

  size_t num_contexts() const { return contexts.size(); }
  uint32_t get_num_ids() const { return num_ids; }
  uint32_t get_num_ids_word() const { return num_ids_word; }

 private:
  bool load_word(reg_t addr, uint32_t* val);
  bool store_word(reg_t addr, uint32_t val);

  uint32_t priority_read(reg_t offset) const;
  void priority_write(reg_t offset, uint32_t val);
  uint32_t pending_read(reg_t offset) const;
  uint32_t context_enable_read(const plic_context_t& c, reg_t offset) const;
  void context_enable_write(plic_context_t& c, reg_t offset, uint32_t val);
  bool context_read(plic_context_t& c, reg_t offset, uint32_t* val);
  bool context_write(plic_context_t& c, reg_t offset, uint32_t val);
  uint32_t context_best_pending(const plic_context_t& c) const;
  void context_update(plic_context_t& c);
  uint32_t context_claim(plic_context_t& c);

  std::vector<plic_context_t> contexts;
  uint32_t num_ids;
  uint32_t num_ids_word;
  uint32_t max_prio;
  uint8_t priority[PLIC_MAX_SOURCES] = {};
  uint32_t level[PLIC_SOURCE_WORDS] = {};
};

// ---- NS16550 UART ----------------------------------------------------------------

class ns16550_t : public abstract_device_t {
 public:
  static constexpr size_t QUEUE_SIZE = 64;
  static constexpr reg_t WINDOW = 0x1000;  // offsets the device accepts

  ns16550_t(abstract_interrupt_controller_t* intctrl, uint32_t interrupt_id, uint32_t reg_shift,
            uint32_t reg_io_width);
  bool load(reg_t addr, size_t len, uint8_t* bytes) override;
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;
  // Polls the console for one byte of input.
  void tick(reg_t rtc_ticks) override;

 private:
  unsigned reg_index(reg_t addr) const;
  uint8_t rx_byte();
  void tx_byte(uint8_t val);
  void update_interrupt();

  abstract_interrupt_controller_t* intctrl;
  uint32_t interrupt_id;
  uint32_t reg_shift;
  uint32_t reg_io_width;
  std::deque<uint8_t> rx_queue;
  uint8_t dll = 0x0c;
  uint8_t dlm = 0;
  uint8_t iir = 0x01;
  uint8_t ier = 0;
  uint8_t fcr = 0;
  uint8_t lcr = 0;
  uint8_t mcr = 0x08;
  uint8_t lsr = 0x60;
  uint8_t msr = 0xb0;
  uint8_t scr = 0;
  int32_t backoff_counter = 0;
};

// ---- factories -------------------------------------------------------------------

class clint_factory_t : public device_factory_t {
 public:
  clint_factory_t();
  abstract_device_t* parse_from_fdt(const void* fdt, const sim_t* sim, reg_t* base,
                                    const std::vector<std::string>& sargs) const override;
  std::string generate_dts(const sim_t* sim, const std::vector<std::string>& sargs) const override;
};

class plic_factory_t : public device_factory_t {
 public:
  plic_factory_t();
  abstract_device_t* parse_from_fdt(const void* fdt, const sim_t* sim, reg_t* base,
                                    const std::vector<std::string>& sargs) const override;
  std::string generate_dts(const sim_t* sim, const std::vector<std::string>& sargs) const override;
};

class ns16550_factory_t : public device_factory_t {
 public:
  ns16550_factory_t();
  abstract_device_t* parse_from_fdt(const void* fdt, const sim_t* sim, reg_t* base,
                                    const std::vector<std::string>& sargs) const override;
  std::string generate_dts(const sim_t* sim, const std::vector<std::string>& sargs) const override;
};

// The built-in factories, registered as "clint", "plic" and "ns16550" when
// the library is loaded.
__attribute__((visibility("default"))) extern const device_factory_t* clint_factory;
__attribute__((visibility("default"))) extern const device_factory_t* plic_factory;
__attribute__((visibility("default"))) extern const device_factory_t* ns16550_factory;
