// boardcheck: checks what a processor design on an FPGA board commits
// against a reference model.
#include <cstdio>

#include "fpga/fpga.h"
#include "fpga/xdma.h"

int main(int argc, char* argv[]) {
  args_parsing(argc, argv);
  fpga_init();
  printf("fpga init\n");
  xdma_device->start();
  // Status 0 only for a run that passed: a good trap or the instruction
  // limit.  A failure, and a run that ended without a verdict (the stream
  // ended first), give 1.
  const bool passed = fpga_result == FPGA_GOOD_TRAP || fpga_result == FPGA_INSTR_LIMIT;
  fpga_finish();
  printf("cosim releases the fpga device and exits\n");
  return passed ? 0 : 1;
}
