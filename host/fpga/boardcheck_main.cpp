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
  // A run that ended without a verdict (the stream ended first) fails.
  const bool verdict_given = fpga_result != FPGA_NO_VERDICT;
  fpga_finish();
  printf("cosim releases the fpga device and exits\n");
  return verdict_given ? 0 : 1;
}
