// Basic types and the logging, assertion and fatal-error macros shared by
// every part of the interpreter.
#ifndef VOREL_COMMON_H
#define VOREL_COMMON_H

#include <cinttypes>
#include <cstdbool>
#include <cstddef>
#include <cstdint>

#include "vorel_config.h"

typedef uint64_t word_t;
typedef int64_t sword_t;
typedef uint64_t vaddr_t;
typedef uint64_t paddr_t;
typedef uint64_t rtlreg_t;
typedef uint16_t ioaddr_t;

#define FMT_WORD "0x%016" PRIx64
#define FMT_PADDR "0x%016" PRIx64

#define likely(c) __builtin_expect(!!(c), 1)
#define unlikely(c) __builtin_expect(!!(c), 0)
#define ARRLEN(a) (sizeof(a) / sizeof((a)[0]))
#define BITMASK(bits) ((1ULL << (bits)) - 1)
#define BITS(x, hi, lo) (((x) >> (lo)) & BITMASK((hi) - (lo) + 1))
#define ROUNDUP(a, sz) ((((uintptr_t)(a)) + (sz)-1) & ~((sz)-1))
#define ROUNDDOWN(a, sz) ((((uintptr_t)(a))) & ~((sz)-1))

/* ---- log, fatal errors, assertions (src/utils/log.cpp) ---------------- */

// Writes one formatted log line: to the per-hart log file (flushed at once)
// when one is open, else to standard output.
void log_write(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Ends the process after an internal inconsistency or a refused guest
// action: the message in red on standard error, the register display, the
// statistics, the failed condition, then exit status 1 (no core dump).
[[noreturn]] void vorel_fatal(const char *cond, const char *file, int line, const char *func,
                              const char *fmt, ...) __attribute__((format(printf, 5, 6)));

// Ends the process after a failed internal assertion: the condition on
// standard error, then exit status 1 (no core dump).
[[noreturn]] void vorel_assert_fail(const char *cond, const char *file, int line, const char *func);

#ifdef CONFIG_SIMPLE_LOG
#define Log(fmt, ...) log_write("[%s] " fmt, __func__, ##__VA_ARGS__)
#else
#define Log(fmt, ...) \
  log_write("\33[1;34m[%s:%d,%s] " fmt "\33[0m\n", __FILE__, __LINE__, __func__, ##__VA_ARGS__)
#endif

#define Assert(cond, fmt, ...) \
  do { \
    if (unlikely(!(cond))) vorel_fatal(#cond, __FILE__, __LINE__, __func__, fmt, ##__VA_ARGS__); \
  } while (0)

#define panic(fmt, ...) Assert(0, fmt, ##__VA_ARGS__)

#define vorel_assert(cond) \
  do { \
    if (unlikely(!(cond))) vorel_assert_fail(#cond, __FILE__, __LINE__, __func__); \
  } while (0)

// Prints an informational line on standard error prefixed like the debug
// traces; used for warnings that must not stop the run.
void vorel_warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
