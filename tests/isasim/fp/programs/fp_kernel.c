/* A self-checking floating-point program: small numeric kernels whose
 * results are known exactly (worked by hand from IEEE 754 arithmetic), the
 * accrued flags, a rounding-mode change and the integer conversions.  main
 * returns 0 when every check passed, else the number of the first failing
 * check. */
#include <stdint.h>

static volatile double vd_one = 1.0, vd_two = 2.0, vd_zero = 0.0, vd_tiny = 0x1p-60, vd_neg = -3.7;
static volatile float vf_big = 16777216.0f, vf_one = 1.0f, vf_three_e9 = 3e9f;

static unsigned read_flags(void) {
  unsigned f;
  __asm__ volatile("frflags %0" : "=r"(f));
  return f;
}
static void clear_flags(void) { __asm__ volatile("fsflags zero"); }
static void set_rm(unsigned rm) { __asm__ volatile("fsrm %0" ::"r"(rm) : "memory"); }

static double fmin_d(double a, double b) {
  double r;
  __asm__ volatile("fmin.d %0, %1, %2" : "=f"(r) : "f"(a), "f"(b));
  return r;
}
static double fmax_d(double a, double b) {
  double r;
  __asm__ volatile("fmax.d %0, %1, %2" : "=f"(r) : "f"(a), "f"(b));
  return r;
}

static uint64_t bits(double d) {
  union {
    double d;
    uint64_t u;
  } v = {d};
  return v.u;
}

__attribute__((noinline)) static int run(void) {
  /* 1: a geometric series of powers of two is exact. */
  double s = 0, t = vd_one;
  for (int k = 0; k <= 20; k++, t /= 2) s += t;
  if (s != 2.0 - 0x1p-20) return 1;
  /* 2: sqrt(2)^2 rounds to the double above 2. */
  double r = __builtin_sqrt(vd_two);
  if (bits(r * r) != 0x4000000000000001ull) return 2;
  /* 3: Newton's iteration for sqrt(2) settles within one unit in the last
   * place of the correctly rounded root 0x3ff6a09e667f3bcd. */
  double x = 1.0;
  for (int i = 0; i < 8; i++) x = 0.5 * (x + vd_two / x);
  if (bits(r) != 0x3ff6a09e667f3bcdull || bits(x) - bits(r) + 1 > 2) return 3;
  /* 4: the fused multiply-add keeps the product's rounding error. */
  double a = 1.0 + 0x1p-30, p = a * a;
  if (__builtin_fma(a, a, -p) != 0x1p-60) return 4;
  /* 5: a 4x4 integer matrix product in double is exact. */
  double m[4][4], q[4][4];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m[i][j] = (double)(i * 4 + j + 1) * vd_one;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      q[i][j] = 0;
      for (int k = 0; k < 4; k++) q[i][j] += m[i][k] * m[k][j];
    }
  if (q[0][0] != 90 || q[3][3] != 600 || q[1][2] != 254) return 5;
  /* 6: single precision: 2^24 + 1 rounds back to 2^24 (ties to even). */
  if (vf_big + vf_one != vf_big) return 6;
  /* 7: flags: an exact operation raises nothing, 1/0 divide by zero, 0/0 invalid. */
  clear_flags();
  volatile double e = vd_two * vd_two;
  (void)e;
  if (read_flags() != 0) return 7;
  volatile double inf = vd_one / vd_zero;
  if (read_flags() != 0x08 || !(inf > 1e308)) return 8;
  volatile double nan = vd_zero / vd_zero;
  if (read_flags() != 0x18 || nan == nan) return 9;
  /* 10: 1 + 2^-60 is 1 to nearest and the next double up under round up. */
  clear_flags();
  if (vd_one + vd_tiny != 1.0) return 10;
  if (read_flags() != 0x01) return 11;
  set_rm(3);
  volatile double up = vd_one + vd_tiny;
  set_rm(0);
  if (bits(up) != 0x3ff0000000000001ull) return 12;
  double up_static;
  __asm__ volatile("fadd.d %0, %1, %2, rup" : "=f"(up_static) : "f"(vd_one), "f"(vd_tiny));
  if (bits(up_static) != 0x3ff0000000000001ull) return 18;
  /* 13: conversions to integers truncate (C semantics: rtz). */
  if ((int)vd_neg != -3 || (long long)(vd_two * 5e17) != 1000000000000000000ll) return 13;
  if ((unsigned)vf_three_e9 != 3000000000u) return 14;
  /* 15: min, max and the sign of zero. */
  if (bits(fmin_d(-0.0 * vd_one, 0.0 * vd_one)) != 0x8000000000000000ull) return 15;
  if (fmax_d(nan, vd_two) != 2.0 || bits(fmax_d(nan, nan)) != 0x7ff8000000000000ull) return 16;
  /* 17: float <-> double. */
  if ((float)(vd_one / 3) != 1.0f / 3 * vf_one) return 17;
  return 0;
}

int main(void) {
  __asm__ volatile("csrs mstatus, %0" ::"r"(1u << 13)); /* FS Initial */
  return run();
}
