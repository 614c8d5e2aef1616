// boardcheck's run settings, start-up and shut-down order, and the run
// control that turns the checker's answers into one verdict.
#pragma once

#include <cstdint>

#include "cosim/cosim_state.h"

class FpgaXdma;

// ---- run settings ------------------------------------------------------------

constexpr uint64_t kGuestRamSize = 0x7ff80000000ULL;

extern char work_load[256];
extern char* flash_bin_file;   // null: the built-in flash program
extern char* cosim_ref_so;     // null: the REF proxy finds the library itself
extern uint64_t max_instrs;    // 0: no limit
extern uint64_t warmup_instr;  // 0: no warm-up; all ones once passed
extern uint8_t fpga_result;    // verdict once given
extern FpgaXdma* xdma_device;

// ---- verdicts ----------------------------------------------------------------

enum FpgaVerdict : uint8_t {
  FPGA_NO_VERDICT = 0,
  FPGA_GOOD_TRAP = 1,
  FPGA_INSTR_LIMIT = 2,
  FPGA_FAILED = 3,
};

// The decision of one check request.  `answer` is cosim_nstep's result,
// `instr_cnt` the last checked record's instruction count; `warmup` is the
// warm-up count, set to all ones when the point is passed, in which case
// `take_warmup_snapshot` becomes true.  Returns the verdict or 0.
uint8_t decide_verdict(int answer, uint64_t instr_cnt, uint64_t max_instrs_, uint64_t* warmup,
                       bool* take_warmup_snapshot);

// ---- entry points --------------------------------------------------------------

// Reads the command line into the run settings; a usage error ends the
// program with status 1, an invalid number with "stoul" and status 1.
void args_parsing(int argc, char* argv[]);

void fpga_init();
void fpga_finish();
void fpga_display_result(uint8_t code);
uint8_t fpga_get_result(uint8_t count);
void set_diff_ref_so(const char* path);

extern "C" void fpga_nstep(uint8_t count);

// ---- other parts of the host, called by start-up, shut-down and run control -----
// (the names the rest of the host provides; stand-ins keep boardcheck
// working where a part is not in the program yet)

void init_ram(const char* path, uint64_t size);  // guest RAM image
void finish_ram();                               // deletes the guest RAM image
void init_flash(const char* path);               // flash image
// The loaded bytes of the guest RAM image and their count; null when none.
const void* guest_ram_bytes(uint64_t* size);
void init_goldenmem();
void goldenmem_finish();
void cosim_init();   // counter table, ring of records, checker of core 0
void cosim_finish(); // counter table report, ring freed, checker destroyed
void init_vorelproxy(uint64_t ram_size);  // REF library

// The checker of core 0 as the run control sees it.
int cosim_nstep(int n, bool check);
const CoSimState* cosim_dut_state();  // the current record, or null
void cosim_warmup_snapshot();         // remember instrCnt/cycleCnt of the current record
void cosim_display_stats();
void cosim_warmup_display_stats();
