#include "fpga/fpga.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/common.h"
#include "common/device.h"
#include "fpga/xdma.h"

char work_load[256] = "/dev/zero";
char* flash_bin_file = nullptr;
uint64_t max_instrs = 0;
uint64_t warmup_instr = 0;
uint8_t fpga_result = FPGA_NO_VERDICT;
FpgaXdma* xdma_device = nullptr;

namespace {

// A copy of `text` in a 256-byte buffer, at most 255 characters kept.
char* copy_path(const char* text) {
  char* buf = new char[256];
  strncpy(buf, text, 255);
  buf[255] = '\0';
  return buf;
}

void replace_path(char** slot, const char* text) {
  delete[] * slot;
  *slot = copy_path(text);
}

// Like the standard stoul with base 10; no digits or a value beyond 64 bits
// end the program with the error text "stoul".
uint64_t parse_count(const char* text) {
  try {
    return std::stoul(text, nullptr, 10);
  } catch (const std::exception& e) {
    fflush(stdout);
    fprintf(stderr, "%s\n", e.what());
    stop_program(EXIT_FAILURE);
  }
}

[[noreturn]] void usage_error(const char* program) {
  fprintf(stderr,
          "Usage: %s [--diff <path>] [-i <workload>] [--max-instrs <num>] "
          "[--warmup-instr <num>] [--flash <flash_img>]\n",
          program);
  exit(1);
}

enum LongOption { OPT_DIFF = 256, OPT_MAX_INSTRS, OPT_WARMUP_INSTR, OPT_FLASH };

}  // namespace

void set_diff_ref_so(const char* path) { replace_path(&cosim_ref_so, path); }

void args_parsing(int argc, char* argv[]) {
  static const struct option long_options[] = {
      {"diff", required_argument, nullptr, OPT_DIFF},
      {"max-instrs", required_argument, nullptr, OPT_MAX_INSTRS},
      {"warmup-instr", required_argument, nullptr, OPT_WARMUP_INSTR},
      {"flash", required_argument, nullptr, OPT_FLASH},
      {nullptr, 0, nullptr, 0},
  };
  optind = 0;  // a full rescan, also when called again
  int opt;
  while ((opt = getopt_long(argc, argv, "i:", long_options, nullptr)) != -1) {
    switch (opt) {
      case 'i':
        strncpy(work_load, optarg, 255);
        work_load[255] = '\0';
        break;
      case OPT_DIFF: replace_path(&cosim_ref_so, optarg); break;
      case OPT_FLASH: replace_path(&flash_bin_file, optarg); break;
      case OPT_MAX_INSTRS: max_instrs = parse_count(optarg); break;
      case OPT_WARMUP_INSTR: warmup_instr = parse_count(optarg); break;
      default: usage_error(argv[0]);
    }
  }
}

uint8_t decide_verdict(int answer, uint64_t instr_cnt, uint64_t max_instrs_, uint64_t* warmup,
                       bool* take_warmup_snapshot) {
  *take_warmup_snapshot = false;
  if (answer != -1) return answer == 0 ? FPGA_GOOD_TRAP : FPGA_FAILED;
  if (max_instrs_ != 0 && instr_cnt >= max_instrs_) return FPGA_INSTR_LIMIT;
  if (*warmup != 0 && instr_cnt >= *warmup) {
    *take_warmup_snapshot = true;
    *warmup = ~0ULL;
  }
  return FPGA_NO_VERDICT;
}

namespace {
uint64_t current_instr_cnt() {
  const CoSimState* s = cosim_dut_state();
  return s ? s->trap.instrCnt : 0;
}

// The checks and the decision shared by fpga_nstep and fpga_get_result.
uint8_t check_and_decide(uint8_t count) {
  int answer = cosim_nstep(count, true);
  bool snapshot = false;
  uint8_t verdict =
      decide_verdict(answer, current_instr_cnt(), max_instrs, &warmup_instr, &snapshot);
  if (snapshot) cosim_warmup_snapshot();
  return verdict;
}
}  // namespace

extern "C" void fpga_nstep(uint8_t count) {
  if (fpga_result != FPGA_NO_VERDICT) return;  // drain the rest unchecked
  uint8_t verdict = check_and_decide(count);
  if (verdict == FPGA_NO_VERDICT) return;
  fpga_display_result(verdict);
  fpga_result = verdict;
  if (xdma_device != nullptr) xdma_device->stop_running();
}

uint8_t fpga_get_result(uint8_t count) { return check_and_decide(count); }

void fpga_display_result(uint8_t code) {
  printf("Core %d: ", 0);
  const CoSimState* s = cosim_dut_state();
  unsigned long pc = s ? s->trap.pc : 0;
  if (sim_verbose) {
    switch (code) {
      case FPGA_GOOD_TRAP: eprintf("\33[32mHIT GOOD TRAP at pc = 0x%lx\n\33[0m", pc); break;
      case FPGA_INSTR_LIMIT:
        eprintf("\33[33mEXCEEDING INSTR LIMIT at pc = 0x%lx\n\33[0m", pc);
        break;
      case FPGA_FAILED: eprintf("\33[31mFAILED at pc = 0x%lx\n\33[0m", pc); break;
      default: break;
    }
  }
  cosim_display_stats();
  if (warmup_instr != 0) cosim_warmup_display_stats();
}

// Start-up, in this order: board link, guest RAM image, flash image,
// checker, device back-ends, golden memory, REF.
void fpga_init() {
  xdma_device = new FpgaXdma();
  init_ram(work_load, kGuestRamSize);
  init_flash(flash_bin_file);
  cosim_init();
  init_device();
  init_goldenmem();
  init_vorelproxy(kGuestRamSize);
}

// Shut-down, once both workers have ended, in this order: board link,
// standard output flushed, checker (counter table, ring, REF), golden
// memory, device back-ends, guest RAM image.
void fpga_finish() {
  delete xdma_device;
  xdma_device = nullptr;
  common_finish();
  cosim_finish();
  goldenmem_finish();
  finish_device();
  finish_ram();
}
