// The interactive console of the simulator top: the exception its command
// handlers throw for a missing or malformed argument, and the line history
// shared by every simulator of the process.
#pragma once

#include <string>
#include <vector>

#include "riscv/trap.h"

// Thrown by a console command for a missing or malformed argument; the
// console answers "Bad or missing arguments for command <word>".
class trap_interactive : public trap_t {
 public:
  trap_interactive() : trap_t(~reg_t(0)) {}
  std::string name() const override { return "trap_interactive"; }
  ~trap_interactive() override = default;
};

// Every line submitted at the terminal, prompt included, oldest first.
extern std::vector<std::string> history_commands;
