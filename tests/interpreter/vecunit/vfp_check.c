/* Runs every case of the generated floating-point table through its vector
   instruction, a few elements at a time (vsetvli strip-mining at LMUL 1, so
   tails and several passes are exercised), and compares each result element
   bit for bit with the host's value. */
#include "../riscv/check.h"
#include "vfp_ops.h"

/* Both are defined in the source written by the host generator. */
extern const struct vfp_case vfp_cases[];
extern const unsigned vfp_case_count;

/* Large enough for 32 elements of 8 bytes, the size every generated case has. */
static uint8_t out[32 * 8];

/* Each pass takes vl of the remaining n elements, loads a, b and c into v8, v16 and v24, writes
   the result over v24 (so vfmacc accumulates into c) and stores vl elements before advancing every
   pointer by vl. */
#define SINGLE(E, T)                                                                   \
  static void run_e##E(unsigned op, size_t n, const T *a, const T *b, const T *c,      \
                       T *o) {                                                         \
    while (n > 0) {                                                                    \
      size_t vl;                                                                       \
      __asm__ volatile("vsetvli %0, %1, e" #E ", m1, ta, ma" : "=r"(vl) : "r"(n));     \
      __asm__ volatile("vle" #E ".v v8, (%0)\n vle" #E ".v v16, (%1)\n vle" #E         \
                       ".v v24, (%2)" ::"r"(a), "r"(b), "r"(c) : "memory");            \
      switch (op) {                                                                    \
        case VFP_ADD: __asm__ volatile("vfadd.vv v24, v8, v16"); break;                \
        case VFP_SUB: __asm__ volatile("vfsub.vv v24, v8, v16"); break;                \
        case VFP_MUL: __asm__ volatile("vfmul.vv v24, v8, v16"); break;                \
        case VFP_DIV: __asm__ volatile("vfdiv.vv v24, v8, v16"); break;                \
        case VFP_MIN: __asm__ volatile("vfmin.vv v24, v8, v16"); break;                \
        case VFP_MAX: __asm__ volatile("vfmax.vv v24, v8, v16"); break;                \
        case VFP_SQRT: __asm__ volatile("vfsqrt.v v24, v8"); break;                    \
        case VFP_MACC: __asm__ volatile("vfmacc.vv v24, v16, v8"); break;              \
        case VFP_CVT_X_F: __asm__ volatile("vfcvt.x.f.v v24, v8"); break;              \
        case VFP_CVT_F_X: __asm__ volatile("vfcvt.f.x.v v24, v8"); break;              \
        case VFP_RSUB_VF:                                                              \
          __asm__ volatile(SCALAR_LOAD_##E " ft0, 0(%0)\n vfrsub.vf v24, v8, ft0"      \
                           ::"r"(b0) : "memory");                                      \
          break;                                                                       \
      }                                                                                \
      __asm__ volatile("vse" #E ".v v24, (%0)" ::"r"(o) : "memory");                   \
      a += vl; b += vl; c += vl; o += vl; n -= vl;                                     \
    }                                                                                  \
  }

/* The scalar of the .vf case is b[0] of the whole case; flh, flw and fld
   NaN-box it as the instruction expects. */
static const void *b0;
#define SCALAR_LOAD_16 "flh"
#define SCALAR_LOAD_32 "flw"
#define SCALAR_LOAD_64 "fld"
SINGLE(16, uint16_t)
SINGLE(32, uint32_t)
SINGLE(64, uint64_t)

/* Widening from e16 (result e32, two registers) and narrowing from e32. */
static void run_wide(unsigned op, size_t n, const uint16_t *a, const uint16_t *b, uint32_t *o) {
  /* vl is chosen at e16 m1; the widened result fills the v24 and v25 group. */
  while (n > 0) {
    size_t vl;
    __asm__ volatile("vsetvli %0, %1, e16, m1, ta, ma" : "=r"(vl) : "r"(n));
    __asm__ volatile("vle16.v v8, (%0)\n vle16.v v9, (%1)" ::"r"(a), "r"(b) : "memory");
    if (op == VFP_WADD)
      __asm__ volatile("vfwadd.vv v24, v8, v9");
    else
      __asm__ volatile("vfwcvt.f.f.v v24, v8");
    /* e32 m2 has the same VLMAX as e16 m1, because SEW/LMUL is 16 in both, so the store keeps the
       vl chosen for the sources. */
    __asm__ volatile("vsetvli zero, %0, e32, m2, ta, ma\n vse32.v v24, (%1)" ::"r"(vl), "r"(o)
                     : "memory");
    a += vl; b += vl; o += vl; n -= vl;
  }
}

/* vl is chosen at e16 m1, the 32-bit source is loaded as the v8 and v9 group at e32 m2, and the
   narrowing convert and store run back at e16 m1. */
static void run_narrow(size_t n, const uint32_t *a, uint16_t *o) {
  while (n > 0) {
    size_t vl;
    __asm__ volatile("vsetvli %0, %1, e16, m1, ta, ma" : "=r"(vl) : "r"(n));
    __asm__ volatile("vsetvli zero, %0, e32, m2, ta, ma\n vle32.v v8, (%1)" ::"r"(vl), "r"(a)
                     : "memory");
    __asm__ volatile("vsetvli zero, %0, e16, m1, ta, ma\n vfncvt.f.f.w v24, v8\n"
                     "vse16.v v24, (%1)" ::"r"(vl), "r"(o) : "memory");
    a += vl; o += vl; n -= vl;
  }
}

/* Builds the element little-endian, byte by byte, so any width can be read from an untyped pointer
   without alignment needs; the result is zero-extended. */
static uint64_t elem(const void *p, unsigned bytes, unsigned i) {
  const uint8_t *q = (const uint8_t *)p + (size_t)i * bytes;
  uint64_t v = 0;
  for (unsigned k = 0; k < bytes; k++) v |= (uint64_t)q[k] << (8 * k);
  return v;
}

int main(void) {
  for (unsigned k = 0; k < vfp_case_count; k++) {
    const struct vfp_case *t = &vfp_cases[k];
    /* Single-width cases compare at their own width; the widening and narrowing branches set
       out_bytes to the destination width. */
    unsigned out_bytes = t->sew / 8;
    /* Must be set before the run, since the RSUB_VF case loads its scalar through b0. */
    b0 = t->b;
    if (t->op == VFP_WADD || t->op == VFP_WCVT_F_F) {
      run_wide(t->op, t->n, t->a, t->b, (uint32_t *)out);
      out_bytes = 4;
    } else if (t->op == VFP_NCVT_F_F) {
      run_narrow(t->n, t->a, (uint16_t *)out);
      out_bytes = 2;
    } else if (t->sew == 16) {
      run_e16(t->op, t->n, t->a, t->b, t->c, (uint16_t *)out);
    } else if (t->sew == 32) {
      run_e32(t->op, t->n, t->a, t->b, t->c, (uint32_t *)out);
    } else {
      run_e64(t->op, t->n, t->a, t->b, t->c, (uint64_t *)out);
    }
    /* The check number names case k and element i, e.g. 3005 for element 5 of case 2; elements are
       compared bit for bit. */
    for (unsigned i = 0; i < t->n; i++)
      CHECK_EQ(1000 * (k + 1) + i, elem(out, out_bytes, i), elem(t->expect, out_bytes, i));
  }
  return 0;
}
