// The board's batch blocks go into the program's ring; a check request in a
// block runs fpga_nstep.
#include "cosim/diffstate.h"
#include "fpga/fpga.h"

void diffstate_unpack(const uint8_t* block, size_t size) {
  if (diffstate_buffer == nullptr) return;
  BatchUnpacker(diffstate_buffer[0], &dut_index, dpic_calls, dpic_bytes, fpga_nstep)
      .unpack(block, size);
}

extern "C" void v_cosim_Batch(const uint8_t* block) { diffstate_unpack(block, kBatchBlockSize); }
