// Call and byte counters of the host's interface functions and the speed
// report printed at the end of a run.
#pragma once

#include <cstdint>
#include <cstdio>

enum CosimPerfRow {
  perf_cosim_nstep,
  perf_cosim_ram_read,
  perf_cosim_ram_write,
  perf_flash_read,
  perf_sd_set_addr,
  perf_sd_read,
  perf_jtag_tick,
  perf_put_pixel,
  perf_vmem_sync,
  perf_pte_helper,
  perf_amo_helper,
  perf_row_count
};

extern long long perf_run_msec;
extern long long cosim_calls[perf_row_count];
extern long long cosim_bytes[perf_row_count];

// Row names and the bytes each counted call adds, in row order.
extern const char* const cosim_perf_row_name[perf_row_count];
extern const long long cosim_perf_row_bytes[perf_row_count];

// Counts one call of the function of `row`, at the start of that call.
inline void cosim_perf_count(CosimPerfRow row) {
  cosim_calls[row] += 1;
  cosim_bytes[row] += cosim_perf_row_bytes[row];
}

// A table of counters that another part of the host keeps: the report
// prints it under ">>> <heading>" before this table's own rows, and
// cosim_perfcnt_init resets it.  One table can be registered; registering
// again replaces it.
struct PerfCounterTable {
  const char* heading;
  void (*reset)();
  void (*report)(FILE* out, long long elapsed_msec);
};
void cosim_perfcnt_register(const PerfCounterTable* table);

void cosim_perfcnt_init();
void cosim_perfcnt_finish(uint64_t cycles);

// The report itself, for a run of `elapsed_msec` milliseconds.
void cosim_perfcnt_report(FILE* out, long long elapsed_msec, uint64_t cycles);

// One counter row: "%30s %15lld %15lld/s %15lldB %15lldB/s\n".  The per-second
// columns are guarded: a run shorter than a millisecond counts as one
// millisecond long.
void perf_print_row(FILE* out, const char* name, long long calls, long long bytes,
                    long long elapsed_msec);

// Milliseconds of the monotonic clock.
long long perf_monotonic_msec();
