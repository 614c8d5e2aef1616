/*
 * Holds the host's shared process state and its helpers. Diagnostics go through eprintf, which
 * forwards to a handler that can be swapped at run time. common_init_without_assertion records the
 * program path, fully buffers stderr, installs the SIGINT handler and stamps the boot time that
 * uptime counts from. It also sets assert_count to -1, which silences kly_assert; common_init or
 * common_enable_assert then sets it to 0 to turn counting on.
 */
#include "common/common.h"

#include <sys/time.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool sim_verbose = true;
// By default messages go to stdout through vprintf; common_enable_log swaps in another handler and
// refuses a null one.
eprintf_handle_t eprintf_handle = vprintf;
int assert_count = 0;
volatile int signal_num = 0;
const char* emu_path = nullptr;

namespace {
// Stays zero until common_init_without_assertion runs, so an earlier uptime() counts from the
// epoch.
struct timeval boot_time = {0, 0};
// Backs the full buffering of stderr set up in init, so stderr output leaves in blocks until a
// flush, for example the one in stop_program.
char stderr_buffer[8192];
}  // namespace

int eprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = eprintf_handle(format, ap);
  va_end(ap);
  return n;
}

extern "C" void common_enable_log(eprintf_handle_t h) {
  if (h == nullptr)
    assertion_failed("h != NULL", __FILE__, __LINE__, "void common_enable_log(eprintf_handle_t)");
  eprintf_handle = h;
}

extern "C" void enable_sim_verbose() { sim_verbose = true; }
extern "C" void disable_sim_verbose() { sim_verbose = false; }

extern "C" void kly_assert(long long line) {
  // A negative count means assertions are off, so the message is neither printed nor counted.
  if (assert_count < 0) return;
  printf("Assertion failed at line %lld.\n", line);
  assert_count++;
}

extern "C" void kly_assert_v2(const char* file, long long line) {
  if (assert_count < 0) return;
  printf("Assertion failed at %s:%lld.\n", file, line);
  assert_count++;
}

void sig_handler(int sig) {
  // The first signal only records its number in signal_num. A second one that arrives while
  // signal_num is still nonzero ends the process at once with status 0.
  if (signal_num != 0) _exit(0);
  signal_num = sig;
}

void common_init_without_assertion(const char* path) {
  emu_path = path;
  if (sim_verbose) {
    const char* slash = strrchr(path, '/');
    printf("%s compiled at %s, %s\n", slash ? slash + 1 : path, __DATE__, __TIME__);
  }
  setvbuf(stderr, stderr_buffer, _IOFBF, sizeof(stderr_buffer));
  setlocale(LC_NUMERIC, "");
  if (signal(SIGINT, sig_handler) == SIG_ERR && sim_verbose) printf("\ncan't catch SIGINT\n");
  gettimeofday(&boot_time, nullptr);
  // -1 switches kly_assert off; common_init and common_enable_assert set it back to 0.
  assert_count = -1;
  signal_num = 0;
}

void common_init(const char* path) {
  common_init_without_assertion(path);
  assert_count = 0;
}

void common_enable_assert() { assert_count = 0; }

void common_finish() { fflush(stdout); }

uint32_t uptime_between(int64_t boot_sec, int64_t boot_usec, int64_t now_sec, int64_t now_usec) {
  int64_t s = now_sec - boot_sec;
  int64_t us = now_usec - boot_usec;
  // Borrows a second when the microseconds go negative. Boot 10.900000 and now 12.100100 give s=2
  // and us=-799900, which becomes s=1 and us=200100, so the result is 1000 + 200 = 1200 ms.
  if (us < 0) {
    s -= 1;
    us += 1000000;
  }
  // Truncated to 32 bits, so the value wraps after about 49.7 days.
  return static_cast<uint32_t>(s * 1000 + (us + 500) / 1000);
}

uint32_t uptime() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return uptime_between(boot_time.tv_sec, boot_time.tv_usec, now.tv_sec, now.tv_usec);
}

void stop_program(int status) {
  fflush(stdout);
  fflush(stderr);
  _exit(status);
}

void assertion_failed(const char* cond, const char* file, int line, const char* func) {
  fflush(stdout);
  fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, func, cond);
  stop_program(EXIT_FAILURE);
}

void signal_safe_write(int fd, const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(fd, text, left);
    // An error or a zero-byte write stops quietly. A short write is resumed from where it stopped.
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}
