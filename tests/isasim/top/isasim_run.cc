// isasim-run: runs a RISC-V ELF program on one ISA-simulator hart through
// the host-target interface until the program reports through tohost.
//
// Usage: isasim-run [--isa=ISA] [--priv=MODES] [--max-instructions=N]
//                   [host-target options] PROGRAM [program arguments]
//   --isa=ISA               ISA string of the hart (default: the
//                           configuration's default)
//   --priv=MODES            privilege modes (default: the configuration's)
//   --max-instructions=N    bound on the instructions run (default 10^8),
//                           counted in the simulator's slices of 5000
//   host-target options     --signature=FILE, --signature-granularity=N,
//                           --payload=PATH, ... (and their +forms)
// Exit status:
//   0    the program reports exit code 0 through tohost
//   N    the program reports another code: its low 8 bits, or 1 when those
//        are 0 (so 256 and 2^31 still fail)
//   1    a program of the other XLEN than the hart ("Error: cannot execute")
//   2    the bound is reached first ("isasim-run: no result after N
//        instructions")
//   64   a usage error; a program that cannot be opened or is no valid
//        ELF; a signature file that cannot be written; another error the
//        host-target interface raises while running (a system call number
//        without a handler, ...)
//   255  a +chroot directory that cannot be resolved; an extension library
//        that cannot be found; a program whose loading, or a tohost access,
//        faults ("Access exception occurred while ...")
//   SIGABRT (134 in a shell): a bad --isa or --priv, after its message
// Extension libraries (--isa=..._xNAME) find the simulator's symbols in
// this executable.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/memlayout.h"
#include "riscv/sim.h"

namespace {

constexpr int USAGE_ERROR = 64;
constexpr int BOUND_REACHED = 2;

// The simulator with a bound on the instructions the harts run.
class bounded_sim_t : public sim_t {
 public:
  bounded_sim_t(const cfg_t* cfg, const std::vector<std::pair<reg_t, abstract_mem_t*>>& mems,
                uint64_t max_instructions)
      : sim_t(cfg, false, mems, {}, {}, debug_module_config_t(), nullptr, true, nullptr, false, nullptr),
        max_instructions(max_instructions) {}

 protected:
  void idle() override {
    if (done()) return;
    if (executed >= max_instructions) {
      fflush(stdout);
      fprintf(stderr, "isasim-run: no result after %llu instructions\n", (unsigned long long)executed);
      exit(BOUND_REACHED);
    }
    sim_t::idle();
    executed += IDLE_SLICE;
  }

 private:
  uint64_t max_instructions;
  uint64_t executed = 0;
};

[[noreturn]] void usage(const char* why) {
  fprintf(stderr, "isasim-run: %s\n", why);
  fprintf(
      stderr,
      "usage: isasim-run [--isa=ISA] [--priv=MODES] [--max-instructions=N] [host-target options] "
      "PROGRAM [args]\n"
      "exit status: 0 when PROGRAM exits with code 0; for another code its low 8 bits, or 1\n"
      "when those are 0; 1 for a program of the other XLEN; 2 when the instruction bound is\n"
      "reached first; 64 for a usage error, a program that cannot be opened or is no valid ELF,\n"
      "a signature file that cannot be written or another host-target error; 255 for a\n"
      "+chroot directory that cannot be resolved, a missing extension library or a program\n"
      "whose loading faults; a bad --isa or --priv aborts (SIGABRT) after its message\n");
  exit(USAGE_ERROR);
}

// The process status of a program's exit code: never 0 for a failure.
int exit_status(int64_t code) {
  if (code == 0) return 0;
  const int low = static_cast<int>(static_cast<uint64_t>(code) & 0xff);
  return low != 0 ? low : 1;
}

bool parse_count(const char* text, uint64_t* out) {
  if (!*text) return false;
  for (const char* c = text; *c; c++)
    if (*c < '0' || *c > '9') return false;
  errno = 0;
  *out = strtoull(text, nullptr, 10);
  return errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
  cfg_t cfg;
  // No PMP entries: this build has none.
  cfg.pmpregions = 0;
  uint64_t max_instructions = 100000000;
  std::vector<char*> htif_args = {argv[0]};
  int i = 1;
  for (; i < argc; i++) {
    const std::string a = argv[i];
    if (a.rfind("--isa=", 0) == 0) {
      cfg.isa = argv[i] + 6;
    } else if (a.rfind("--priv=", 0) == 0) {
      cfg.priv = argv[i] + 7;
    } else if (a.rfind("--max-instructions=", 0) == 0 || a == "--max-instructions") {
      const char* v = a == "--max-instructions" ? (i + 1 < argc ? argv[++i] : "") : argv[i] + 19;
      if (!parse_count(v, &max_instructions)) usage("--max-instructions needs a number");
    } else if (a.rfind("-", 0) == 0 || a.rfind("+", 0) == 0) {
      htif_args.push_back(argv[i]);
    } else {
      break;
    }
  }
  if (i >= argc) usage("no program given");
  for (; i < argc; i++) htif_args.push_back(argv[i]);

  std::vector<std::pair<reg_t, abstract_mem_t*>> mems = make_mems(cfg.mem_layout);
  int status;
  {
    bounded_sim_t sim(&cfg, mems, max_instructions);
    try {
      sim.parse_arguments(int(htif_args.size()), htif_args.data());
    } catch (const std::exception& e) {
      usage(e.what());
    }
    try {
      sim.run();
      status = exit_status(sim.exit_code());
    } catch (const std::exception& e) {
      // A program that cannot be read or loaded.
      fprintf(stderr, "isasim-run: %s\n", e.what());
      status = USAGE_ERROR;
    }
  }
  for (auto& [base, mem] : mems) delete mem;
  return status;
}
