/*
 * Stub SD back-end: each access bumps its performance counter and, when verbose, warns, since the
 * card image pointer fp stays null.
 */
#include "common/sdcard.h"

#include "common/common.h"
#include "common/perfcnt.h"

FILE* fp = nullptr;

void init_sd() {}

void finish_sd() {}

void check_sdcard() {
  if (!fp && sim_verbose) eprintf("\33[35m[warning] sdcard img not found\n");
}

extern "C" void sd_setaddr(uint32_t) {
  cosim_perf_count(perf_sd_set_addr);
  check_sdcard();
}

extern "C" void sd_read(uint32_t*) {
  cosim_perf_count(perf_sd_read);
  check_sdcard();
}
