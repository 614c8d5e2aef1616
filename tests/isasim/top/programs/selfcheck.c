/* A self-checking program: a few computations checked against values
 * worked by hand, a line printed through the system-call proxy and the
 * results left in the signature.  main returns 0 when every check passed,
 * else the number of the first failing check.  Built with -DBREAK_CHECK=N
 * the expectation of check N is wrong on purpose. */
#include <stdint.h>

extern volatile uint64_t tohost, fromhost;

#ifndef BREAK_CHECK
#define BREAK_CHECK 0
#endif

/* Arguments are zero-extended: an RV32 address must not grow high bits. */
static long host_call(uintptr_t n, uintptr_t a0, uintptr_t a1, uintptr_t a2) {
  static volatile uint64_t magic[8] __attribute__((aligned(64)));
  magic[0] = n;
  magic[1] = a0;
  magic[2] = a1;
  magic[3] = a2;
  __sync_synchronize();
  tohost = (uint64_t)(uintptr_t)magic;
  while (fromhost == 0) {
  }
  fromhost = 0;
  __sync_synchronize();
  return (long)magic[0];
}

static unsigned fib(unsigned n) {
  unsigned a = 0, b = 1;
  while (n--) {
    unsigned t = a + b;
    a = b;
    b = t;
  }
  return a;
}

/* Values the optimiser cannot fold. */
static volatile uint32_t in_a = 12345, in_b = 6789, in_c = 0xffffffffu, in_d = 7, in_e = 100;

uint32_t signature[4] __attribute__((section(".signature")));

int main(void) {
  static const char msg[] = "hello from the simulated hart\n";
  host_call(64 /* write */, 1, (uintptr_t)msg, sizeof msg - 1);

  signature[0] = fib(20);
  signature[1] = in_a * in_b;
  signature[2] = in_c / in_d;
  signature[3] = in_e % in_d;

  static const uint32_t expect[4] = {0x1a6d, 0x04fed79d, 0x24924924, 2};
  for (int i = 0; i < 4; i++)
    if (signature[i] != expect[i] + (BREAK_CHECK == i + 1)) return i + 1;
  return 0;
}
