// The REF adapter of the ISA simulator: one fixed machine (an rv64imac hart,
// RAM at 0x80000000, a flash ROM at 0x40000000) driven one REF API call at a
// time, and this library's register block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cosim/cosim_api.h"
#include "riscv/cfg.h"
#include "riscv/devices.h"
#include "riscv/sim.h"

class processor_t;
struct state_t;

// The CSR words of this library's register block, in block order:
// X(word, field, the hart's plain CSR object in state_t).
#define DIFF_CONTEXT_CSRS(X) \
  X(33, mstatus, mstatus) \
  X(34, sstatus, nonvirtual_sstatus) \
  X(35, mepc, mepc) \
  X(36, sepc, nonvirtual_sepc) \
  X(37, mtval, mtval) \
  X(38, stval, nonvirtual_stval) \
  X(39, mtvec, mtvec) \
  X(40, stvec, nonvirtual_stvec) \
  X(41, mcause, mcause) \
  X(42, scause, nonvirtual_scause) \
  X(43, satp, nonvirtual_satp) \
  X(44, mip, mip) \
  X(45, mie, mie) \
  X(46, mscratch, mscratch) \
  X(47, sscratch, nonvirtual_sscratch) \
  X(48, mideleg, mideleg) \
  X(49, medeleg, medeleg)

// This library's form of the REF register block: integer registers, the
// privilege mode, 17 machine and supervisor CSRs and the pc (51 words).
struct diff_context_t {
  uint64_t gpr[32];
  uint64_t mode;
#define DIFF_CONTEXT_FIELD(word, field, member) uint64_t field;
  DIFF_CONTEXT_CSRS(DIFF_CONTEXT_FIELD)
#undef DIFF_CONTEXT_FIELD
  uint64_t pc;
};

#define DIFF_CONTEXT_PIN(word, field, member) \
  static_assert(offsetof(diff_context_t, field) == 8 * (word), #field " word");
DIFF_CONTEXT_CSRS(DIFF_CONTEXT_PIN)
#undef DIFF_CONTEXT_PIN
static_assert(offsetof(diff_context_t, mode) == 8 * 32, "mode word");
static_assert(offsetof(diff_context_t, pc) == 8 * 50, "pc word");
static_assert(sizeof(diff_context_t) == 408, "register block size");

// The flash: a ROM whose every store replaces the whole image by the stored
// bytes.
class custom_rom_device_t : public rom_device_t {
 public:
  explicit custom_rom_device_t(std::vector<char> data) : rom_device_t(std::move(data)) {}
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;
  void tick(reg_t) override {}
};

class CosimRef {
 public:
  static constexpr reg_t FLASH_BASE = 0x40000000;
  static constexpr size_t FLASH_SIZE = 4096;
  static constexpr reg_t RAM_BASE = 0x80000000;
  static constexpr reg_t DEFAULT_RAM_SIZE = 0x80000000;
  // The flash window: a flash image may reach up to the RAM and no further.
  static constexpr uint64_t FLASH_WINDOW = RAM_BASE - FLASH_BASE;

  // hart_id and mem_size (0: DEFAULT_RAM_SIZE) come from the statics the
  // exports set before cosim_init.
  CosimRef(uint64_t hart_id, uint64_t mem_size);
  ~CosimRef();
  CosimRef(const CosimRef&) = delete;
  CosimRef& operator=(const CosimRef&) = delete;

  void step(uint64_t n) { sim->step(n); }
  void skip_one(bool is_rvc, bool wen, uint32_t wdest, uint64_t wdata);
  void get_regs(diff_context_t* ctx);
  // Refuses, with one line on standard error and nothing written, a block
  // whose privilege mode or pc the hart cannot hold.
  bool set_regs(const diff_context_t* ctx, bool on_demand);
  // false (nothing copied) when a byte of the range has no RAM behind it.
  bool memcpy_from_dut(reg_t addr, const void* buf, size_t n);
  void flash_cpy_from_dut(const void* data, size_t len);
  int store_commit(uint64_t* addr, uint64_t* data, uint8_t* mask) {
    return sim->dut_store_commit(addr, data, mask);
  }
  void raise_intr(uint64_t no);
  bool raise_critical_error();
  void dirty_fsvs(uint64_t bits);
  void update_mip(const NonRegInterruptPending* pending);
  void display();
  int disambiguation_state();

  sim_t* get_sim() { return sim; }
  processor_t* get_hart() { return hart; }

 private:
  static cfg_t* create_cfg(uint64_t hart_id, uint64_t mem_size);
  void create_devices();
  sim_t* create_sim(const cfg_t* cfg);

  cfg_t* cfg;
  std::vector<std::pair<reg_t, abstract_mem_t*>> mems;
  std::vector<std::pair<reg_t, abstract_device_t*>> devices;
  sim_t* sim;
  processor_t* hart;
  state_t* state;
};
