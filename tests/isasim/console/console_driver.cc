// isasim-console: a simulator whose console is open from the first idle,
// for the console tests.
//
// Usage: isasim-console [--dtb] [--isa=ISA] [--once] [--cmd=FILE] PROGRAM
//   --dtb       the device-tree road (boot ROM, CLINT); else no platform devices
//   --isa=ISA   ISA string of the one hart (default rv64ima)
//   --once      enter the console as a stop request would (ctrlc_pressed),
//               not in debug mode: after the session the harts run freely
//   --cmd=FILE  the console's command file
// Memories: 64 KiB at 0x80000000 and 4 KiB at 0x100000000.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/memlayout.h"
#include "riscv/sim.h"

int main(int argc, char** argv) {
  cfg_t cfg;
  cfg.pmpregions = 0;
  cfg.isa = "rv64ima";
  cfg.mem_layout = {mem_cfg_t(0x80000000, 0x10000), mem_cfg_t(0x100000000, 0x1000)};
  bool dtb = false, once = false;
  const char* cmd_path = nullptr;
  int i = 1;
  for (; i < argc && strncmp(argv[i], "--", 2) == 0; i++) {
    if (strcmp(argv[i], "--dtb") == 0)
      dtb = true;
    else if (strcmp(argv[i], "--once") == 0)
      once = true;
    else if (strncmp(argv[i], "--isa=", 6) == 0)
      cfg.isa = argv[i] + 6;
    else if (strncmp(argv[i], "--cmd=", 6) == 0)
      cmd_path = argv[i] + 6;
    else
      break;
  }
  if (i + 1 != argc) {
    fprintf(stderr, "usage: isasim-console [--dtb] [--isa=ISA] [--once] [--cmd=FILE] PROGRAM\n");
    return 64;
  }
  FILE* cmd = nullptr;
  if (cmd_path && !(cmd = fopen(cmd_path, "r"))) {
    perror(cmd_path);
    return 64;
  }
  std::vector<std::pair<reg_t, abstract_mem_t*>> mems = make_mems(cfg.mem_layout);
  std::vector<char*> htif_args = {argv[0], argv[i]};
  int status;
  {
    sim_t sim(&cfg, false, mems, {}, {}, debug_module_config_t(), nullptr, dtb, nullptr, false, cmd);
    sim.parse_arguments(int(htif_args.size()), htif_args.data());
    if (once)
      ctrlc_pressed = true;
    else
      sim.set_debug(true);
    status = sim.run();
  }
  for (auto& [base, mem] : mems) delete mem;
  if (cmd) fclose(cmd);
  return status;
}
