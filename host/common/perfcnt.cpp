/*
 * Counts calls and bytes of the host's interface functions and prints them, with run time and
 * simulation speed, when the run ends. cosim_perfcnt_init records the monotonic start time and
 * zeroes the counters and any registered table. cosim_perfcnt_finish turns that start time into
 * elapsed milliseconds and reports to stdout, so init has to be called first.
 */
#include "common/perfcnt.h"

#include <ctime>

// Holds the start time after init and the elapsed milliseconds after finish.
long long perf_run_msec = 0;
long long cosim_calls[perf_row_count];
long long cosim_bytes[perf_row_count];

const char* const cosim_perf_row_name[perf_row_count] = {
    "cosim_nstep", "cosim_ram_read", "cosim_ram_write", "flash_read", "sd_set_addr", "sd_read",
    "jtag_tick",   "put_pixel",      "vmem_sync",       "pte_helper", "amo_helper"};

// Bytes added per counted call, indexed like cosim_perf_row_name; rows with 0 count calls only.
const long long cosim_perf_row_bytes[perf_row_count] = {1, 8, 24, 12, 4, 4, 5, 0, 0, 25, 18};

namespace {
const PerfCounterTable* registered_table = nullptr;
}  // namespace

void cosim_perfcnt_register(const PerfCounterTable* table) { registered_table = table; }

long long perf_monotonic_msec() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void cosim_perfcnt_init() {
  perf_run_msec = perf_monotonic_msec();
  for (int i = 0; i < perf_row_count; i++) {
    cosim_calls[i] = 0;
    cosim_bytes[i] = 0;
  }
  if (registered_table != nullptr) registered_table->reset();
}

void perf_print_row(FILE* out, const char* name, long long calls, long long bytes,
                    long long elapsed_msec) {
  // Rates are per second: 300 calls over 1500 ms give 300 * 1000 / 1500 = 200/s.
  long long per = elapsed_msec > 0 ? elapsed_msec : 1;
  fprintf(out, "%30s %15lld %15lld/s %15lldB %15lldB/s\n", name, calls, calls * 1000 / per, bytes,
          bytes * 1000 / per);
}

void cosim_perfcnt_report(FILE* out, long long elapsed, uint64_t cycles) {
  fprintf(out, "Run time: %lld s %lld ms\n", elapsed / 1000, elapsed % 1000);
  // Cycles per millisecond are kHz; computed in single precision.  A run
  // shorter than a millisecond is reported against one millisecond.
  float speed = static_cast<float>(cycles) / static_cast<float>(elapsed > 0 ? elapsed : 1);
  fprintf(out, "Simulation speed: %.2f KHz\n", speed);
  fprintf(out, "%30s %15s %17s %16s %18s\n", "DPIC_FUNC", "DPIC_CALLS", "DPIC_CALLS/s",
          "DPIC_BYTES", "DPIC_BYTES/s");
  if (registered_table != nullptr) {
    fprintf(out, ">>> %s\n", registered_table->heading);
    registered_table->report(out, elapsed);
  }
  fprintf(out, ">>> Other Cosim Func\n");
  for (int i = 0; i < perf_row_count; i++)
    perf_print_row(out, cosim_perf_row_name[i], cosim_calls[i], cosim_bytes[i], elapsed);
}

void cosim_perfcnt_finish(uint64_t cycles) {
  printf("==================== Cosim PerfCnt ====================\n");
  // Turns the start time into elapsed milliseconds, so this step is meaningful once per init.
  perf_run_msec = perf_monotonic_msec() - perf_run_msec;
  cosim_perfcnt_report(stdout, perf_run_msec, cycles);
}
