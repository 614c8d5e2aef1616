// Services shared by every part of the host: the diagnostic printer and its
// verbosity switch, counted assertion messages, the uptime clock, the
// interrupt handler of a simulation front end, and the stop helpers.
#pragma once

#include <cstdarg>
#include <cstdint>

extern "C" {
typedef int (*eprintf_handle_t)(const char* format, va_list ap);

// Plain, unmangled entry points for a simulation front end.
void common_enable_log(eprintf_handle_t h);
void enable_sim_verbose();
void disable_sim_verbose();
void kly_assert(long long line);
void kly_assert_v2(const char* file, long long line);
}

extern bool sim_verbose;
extern eprintf_handle_t eprintf_handle;
extern int assert_count;
extern volatile int signal_num;
extern const char* emu_path;

// Formats through eprintf_handle.  Callers test sim_verbose first.
int eprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void common_init(const char* path);
void common_init_without_assertion(const char* path);
void common_enable_assert();
void common_finish();
void sig_handler(int sig);

// Milliseconds since the boot time, rounded to the nearest millisecond.
uint32_t uptime();
// The rounding rule of uptime() for an explicit pair of time points.
uint32_t uptime_between(int64_t boot_sec, int64_t boot_usec, int64_t now_sec, int64_t now_usec);

// An orderly stop: flushes both standard streams and ends the process at
// once with `status`, without running exit handlers or static destructors
// (other threads may still be running).
[[noreturn]] void stop_program(int status);

// An internal invariant failed: prints the condition and where, then stops
// with a failure status.  Always on, whatever the build type.
[[noreturn]] void assertion_failed(const char* cond, const char* file, int line, const char* func);

#define host_assert(cond) \
  do { \
    if (!(cond)) assertion_failed(#cond, __FILE__, __LINE__, __func__); \
  } while (0)

// Async-signal-safe output for signal handlers: write(2) of a C string.
void signal_safe_write(int fd, const char* text);
