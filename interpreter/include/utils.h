// Run-time switches of the REF API and the per-hart log file.
#ifndef VOREL_UTILS_H
#define VOREL_UTILS_H

#include <cstdio>

#include "common.h"
#include "cosim/cosim_api.h"

extern DynamicConfig dynamic_config;

extern FILE *log_fp;
// Opens the log file (no name: log lines go to standard output). The row
// buffer modes are accepted for completeness; the REF build passes false.
// fast_log buffers the lines and writes them a full buffer at a time;
// small_log keeps only the last log_ring_rows lines and writes them on
// log_close.  A buffered line is cut after 511 characters.
void init_log(const char *log_file, bool fast_log, bool small_log);
void log_close();
// Rows of the line buffer (50 Mi); read by init_log, tests make it small.
extern uint64_t log_ring_rows;

#endif
