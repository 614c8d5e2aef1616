/*
 * Gives the device tests a simulator and host harness. Harts from a list share one platform_sim_t,
 * and sim_t pointers are reinterpreted as that class. While a console_pipes_t lives, standard
 * input and output run through pipes. run_in_child forks, runs a function, and collects the
 * child's standard error and exit status. load_le and store_le pack device bytes little-endian.
 */
#include "platform_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace {
// Valid only for pointers that came from platform_sim_t::as_sim(); const is cast away.
platform_sim_t* stand_in(const sim_t* sim) {
  return const_cast<platform_sim_t*>(reinterpret_cast<const platform_sim_t*>(sim));
}
}  // namespace

simif_t* sim_interface(const sim_t* sim) { return stand_in(sim); }
abstract_interrupt_controller_t* sim_intctrl(const sim_t* sim) { return stand_in(sim)->intctrl; }

namespace {
cfg_t make_cfg(std::initializer_list<platform_t::hart_cfg_t> list) {
  cfg_t c;
  // The first hart's ISA and privilege set the configuration; an empty list falls back to the
  // defaults.
  c.isa = list.size() ? list.begin()->isa : "rv64imac";
  c.priv = list.size() ? list.begin()->priv : "MSU";
  c.pmpregions = 0;
  c.num_triggers = 0;
  c.hartids.clear();
  for (const auto& h : list) c.hartids.push_back(h.id);
  return c;
}
}  // namespace

// cfg is declared before sim, so it is built first and sim gets a finished configuration.
platform_t::platform_t(std::initializer_list<hart_cfg_t> list) : cfg(make_cfg(list)), sim(cfg) {
  for (const auto& h : list) {
    harts.push_back(std::make_unique<processor_t>(h.isa, h.priv, &cfg, &sim, unsigned(h.id), false,
                                                  stderr, std::cout));
    // A duplicate id replaces the map entry, while both processors stay owned by harts.
    sim.harts[h.id] = harts.back().get();
  }
}

console_pipes_t::console_pipes_t() {
  // Flushing first keeps earlier buffered output on the real standard output.
  fflush(stdout);
  std::cout.flush();
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  // With a non-blocking read end, printed() stops at the first empty read instead of blocking.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  saved_in = dup(0);
  saved_out = dup(1);
  dup2(in[0], 0);
  dup2(out[1], 1);
}

console_pipes_t::~console_pipes_t() {
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  close(saved_in);
  close(saved_out);
  close(in[0]);
  close(in[1]);
  close(out[0]);
  close(out[1]);
}

void console_pipes_t::type(const std::string& s) {
  if (write(in[1], s.data(), s.size()) != ssize_t(s.size())) throw std::runtime_error("write");
}

std::string console_pipes_t::printed() {
  std::string s;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) s.append(buf, size_t(n));
  return s;
}

child_result_t run_in_child(const std::function<void()>& fn) {
  // Flushing before the fork keeps the child from writing the parent's buffered output again.
  fflush(nullptr);
  std::cout.flush();
  int p[2];
  if (pipe(p) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(p[0]);
    dup2(p[1], 2);
    close(p[1]);
    fn();
    fflush(nullptr);
    // _exit skips the exit handlers and static destructors of the copied parent state.
    _exit(0);
  }
  close(p[1]);
  child_result_t r{};
  char buf[256];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) r.err.append(buf, size_t(n));
  close(p[0]);
  int status;
  waitpid(pid, &status, 0);
  r.exited = WIFEXITED(status);
  // A child killed by a signal reports -1.
  r.status = r.exited ? WEXITSTATUS(status) : -1;
  return r;
}

uint64_t load_le(abstract_device_t& dev, reg_t addr, size_t len, bool* ok) {
  // Zeroed so bytes past len read as zero; for example, len 2 and bytes {0x34, 0x12} give 0x1234.
  uint8_t b[8] = {};
  const bool r = dev.load(addr, len, b);
  if (ok) *ok = r;
  uint64_t v = 0;
  for (size_t i = 0; i < len && i < 8; i++) v |= uint64_t(b[i]) << (8 * i);
  return v;
}

bool store_le(abstract_device_t& dev, reg_t addr, size_t len, uint64_t val) {
  uint8_t b[8];
  for (size_t i = 0; i < 8; i++) b[i] = uint8_t(val >> (8 * i));
  return dev.store(addr, len, b);
}
