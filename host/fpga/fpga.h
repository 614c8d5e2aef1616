// boardcheck's run settings, start-up and shut-down order, and the run
// control that turns the checker's answers into one verdict.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/flash.h"
#include "common/ram.h"
#include "cosim/cosim.h"
#include "cosim/cosim_state.h"
#include "cosim/goldenmem.h"
#include "cosim/refproxy.h"

class FpgaXdma;

// ---- run settings ------------------------------------------------------------

constexpr uint64_t kGuestRamSize = 0x7ff80000000ULL;

extern char work_load[256];
extern char* flash_bin_file;   // null: the built-in flash program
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
// Names the REF library (cosim_ref_so, cosim/refproxy.h).
void set_diff_ref_so(const char* path);

extern "C" void fpga_nstep(uint8_t count);

// ---- the board's stream ---------------------------------------------------------

// Unpacks one block of `size` readable bytes into the program's ring; a check
// request runs fpga_nstep.
void diffstate_unpack(const uint8_t* block, size_t size);

extern "C" {
// Unpacks one 2,048-byte batch block with the program's ring.
void v_cosim_Batch(const uint8_t* block);
}
