// A simulator stand-in for the platform devices: harts on the test support's
// simulator, the interrupt controller the UART factory takes, the console
// on pipes and a child process whose exit and standard error are collected.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/platform.h"
#include "riscv/processor.h"
#include "test_sim.h"

class sim_t;

// The simulator top as the factories see it: this program's
// sim_interface() and sim_intctrl() take the sim_t pointer for this class
// (the real top is not linked in; defining both would fail the link).
class platform_sim_t : public test_sim_t {
 public:
  explicit platform_sim_t(const cfg_t& cfg) : test_sim_t(cfg) {}
  const sim_t* as_sim() const { return reinterpret_cast<const sim_t*>(this); }
  abstract_interrupt_controller_t* intctrl = nullptr;
};

// Harts of the given ids (each with its ISA and privilege modes) in one
// simulator; the configuration's hart-id list follows the given order.
struct platform_hart_t {
  uint64_t id = 0;
  const char* isa = "rv64imac";
  const char* priv = "MSU";
};

struct platform_t {
  using hart_cfg_t = platform_hart_t;

  explicit platform_t(std::initializer_list<hart_cfg_t> list = {hart_cfg_t{0}});

  processor_t& hart(uint64_t id) { return *sim.harts.at(id); }
  reg_t mip(uint64_t id) { return hart(id).get_state()->mip->read(); }
  reg_t time(uint64_t id) { return hart(id).get_state()->time->read(); }

  cfg_t cfg;
  platform_sim_t sim;
  std::vector<std::unique_ptr<processor_t>> harts;
};

// An interrupt controller that records every line change.
struct recording_intctrl_t : abstract_interrupt_controller_t {
  void set_interrupt_level(uint32_t id, int level) override { calls.push_back({id, level}); }
  int level(uint32_t id) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->first == id) return it->second;
    return 0;
  }
  std::vector<std::pair<uint32_t, int>> calls;
};

// Standard input and output of the process on pipes while it lives.
class console_pipes_t {
 public:
  console_pipes_t();
  ~console_pipes_t();
  void type(const std::string& s);  // bytes waiting on standard input
  std::string printed();            // bytes written to standard output so far

 private:
  int saved_in, saved_out;
  int in[2], out[2];
};

// Runs fn in a child process; its exit status (as waitpid reports it) and
// what it wrote on standard error.
struct child_result_t {
  bool exited;
  int status;
  std::string err;
};
child_result_t run_in_child(const std::function<void()>& fn);

// Little-endian accesses through a device.
uint64_t load_le(abstract_device_t& dev, reg_t addr, size_t len, bool* ok = nullptr);
bool store_le(abstract_device_t& dev, reg_t addr, size_t len, uint64_t val);
