/* Benchmark workload: ITERATIONS rounds of a xorshift step, a table update
   and a running checksum (about 20 instructions a round), then the
   interpreter's trap instruction through crt.S with 0 in a0. */
#ifndef ITERATIONS
#define ITERATIONS 500000
#endif

static unsigned long table[256];

int main(void) {
  unsigned long x = 88172645463325252UL, sum = 0;
  for (long i = 0; i < ITERATIONS; i++) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    unsigned idx = x & 255;
    table[idx] += x;
    sum = (sum << 1 | sum >> 63) ^ table[(idx + 1) & 255];
  }
  return sum == 1 ? 1 : 0;
}
