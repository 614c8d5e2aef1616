// Log lines, fatal errors, assertion stops and warnings.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common.h"
#include "utils.h"

void isa_reg_display();
void monitor_statistic();

// All three debug switches start off.
DynamicConfig dynamic_config = {false, false, false};
FILE *log_fp = nullptr;

// Row buffer of the buffered log modes: log_ring_rows rows of
// SMALL_LOG_ROW_BYTES bytes, so a line is cut after 511 characters.
#define SMALL_LOG_ROW_BYTES 512
// Ring size in rows. It is read only when init_log makes the buffer, so a later change does not
// resize an existing buffer (ring_rows keeps the size it was made with).
uint64_t log_ring_rows = 50 * 1024 * 1024;
static uint64_t ring_rows = 0;  // log_ring_rows when the buffer was made
static char *log_filebuf = nullptr;
static uint64_t record_row_number = 0;
static bool enable_fast_log = false;
static bool enable_small_log = false;

void log_file_flush(bool closing) {
  if (!log_fp || !log_filebuf) return;
  if (enable_fast_log) {
    for (uint64_t i = 0; i < record_row_number; i++)
      fputs(log_filebuf + i * SMALL_LOG_ROW_BYTES, log_fp);
    fflush(log_fp);
  } else if (enable_small_log && closing) {
    for (uint64_t i = record_row_number; i < ring_rows; i++)
      if (log_filebuf[i * SMALL_LOG_ROW_BYTES])
        fputs(log_filebuf + i * SMALL_LOG_ROW_BYTES, log_fp);
    for (uint64_t i = 0; i < record_row_number; i++)
      fputs(log_filebuf + i * SMALL_LOG_ROW_BYTES, log_fp);
    fflush(log_fp);
  }
}

// When the ring fills, fast mode writes it all out, while small mode writes nothing and wraps to
// overwrite the oldest rows.
static void log_buffer_flush() {
  record_row_number++;
  if (record_row_number == ring_rows) {
    log_file_flush(false);
    record_row_number = 0;
  }
}

// A null log_file leaves log_fp unset, so log_write keeps printing to stdout.
void init_log(const char *log_file, bool fast_log, bool small_log) {
  if (log_file == nullptr) return;
  log_close();  // a log file already open is written out and closed first
  log_fp = fopen(log_file, "w");
  Assert(log_fp, "Can not open '%s'", log_file);
  if (fast_log || small_log) {
    ring_rows = log_ring_rows;
    log_filebuf = (char *)calloc(ring_rows, SMALL_LOG_ROW_BYTES);
    Assert(log_filebuf, "Can not alloc memory for log_filebuf");
    record_row_number = 0;
  }
  enable_fast_log = fast_log;
  enable_small_log = small_log;
}

// The buffer is written out before the file is closed, since log_file_flush needs log_fp open.
void log_close() {
  if (log_filebuf) {
    log_file_flush(true);
    free(log_filebuf);
    log_filebuf = nullptr;
  }
  if (log_fp) {
    fclose(log_fp);
    log_fp = nullptr;
  }
}

// In the buffered modes each call takes one row, even without a newline, and is cut to 511
// characters plus the NUL.
void log_write(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  if (log_fp == nullptr) {
    vprintf(fmt, ap);
  } else if (log_filebuf) {
    vsnprintf(log_filebuf + record_row_number * SMALL_LOG_ROW_BYTES, SMALL_LOG_ROW_BYTES, fmt, ap);
    log_buffer_flush();
  } else {
    vfprintf(log_fp, fmt, ap);
    fflush(log_fp);
  }
  va_end(ap);
}

// Guards against a fatal error raised while a fatal error is being reported
// (for example from inside the register display).
static bool in_fatal = false;

// _exit runs no exit handlers and leaves stdio buffers unwritten, hence fflush(nullptr) first. The
// register display and statistics run only on the outermost fatal error.
void vorel_fatal(const char *cond, const char *file, int line, const char *func, const char *fmt,
                 ...) {
  fflush(stdout);
  fputs("\33[1;31m", stderr);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fputs("\33[0m\n", stderr);
  fflush(stderr);
  if (!in_fatal) {
    in_fatal = true;
    isa_reg_display();
    monitor_statistic();
  }
  fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, func, cond);
  fflush(nullptr);
  _exit(1);
}

// Same end as vorel_fatal, but without a message, register display or statistics.
void vorel_assert_fail(const char *cond, const char *file, int line, const char *func) {
  fflush(stdout);
  fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, func, cond);
  fflush(nullptr);
  _exit(1);
}

// Warnings always go to stderr, whether or not a log file is open.
void vorel_warn(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fputs("[VOREL] warning: ", stderr);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fflush(stderr);
}
