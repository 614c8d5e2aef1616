/* 7-bit reciprocal and reciprocal-square-root estimates of the vector
 * extension: the two 128-entry tables, the per-format routines of the
 * ISA-simulator variant and the width-generic cores of the interpreter
 * variant. */
#include <stdio.h>
#include <stdlib.h>

#include "riscv_estimate.h"
#include "internals.h"

/* Entry i: 128 * (2 / (1 + (i + 0.5) / 128) - 1), rounded to nearest. */
const uint8_t softfloat_recip7Table[128] = {
    127, 125, 123, 121, 119, 117, 116, 114, 112, 110, 109, 107, 105, 104, 102, 100,
     99,  97,  96,  94,  93,  91,  90,  88,  87,  85,  84,  83,  81,  80,  79,  77,
     76,  75,  74,  72,  71,  70,  69,  68,  66,  65,  64,  63,  62,  61,  60,  59,
     58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  48,  47,  46,  45,  44,  43,
     42,  41,  40,  40,  39,  38,  37,  36,  35,  35,  34,  33,  32,  31,  31,  30,
     29,  28,  28,  27,  26,  25,  25,  24,  23,  23,  22,  21,  21,  20,  19,  19,
     18,  17,  17,  16,  15,  15,  14,  14,  13,  12,  12,  11,  11,  10,   9,   9,
      8,   8,   7,   7,   6,   5,   5,   4,   4,   3,   3,   2,   2,   1,   1,   0
};

/* Entry i: with j = i mod 64 and m = 1 + (j + 0.5) / 64, doubled when bit 6
 * of i is 0, 128 * (2 / sqrt(m) - 1) rounded to nearest. */
const uint8_t softfloat_rsqrte7Table[128] = {
     52,  51,  50,  48,  47,  46,  44,  43,  42,  41,  40,  39,  38,  36,  35,  34,
     33,  32,  31,  30,  30,  29,  28,  27,  26,  25,  24,  23,  23,  22,  21,  20,
     19,  19,  18,  17,  16,  16,  15,  14,  14,  13,  12,  12,  11,  10,  10,   9,
      9,   8,   7,   7,   6,   6,   5,   4,   4,   3,   3,   2,   2,   1,   1,   0,
    127, 125, 123, 121, 119, 118, 116, 114, 113, 111, 109, 108, 106, 105, 103, 102,
    100,  99,  97,  96,  95,  93,  92,  91,  90,  88,  87,  86,  85,  84,  83,  82,
     80,  79,  78,  77,  76,  75,  74,  73,  72,  71,  70,  70,  69,  68,  67,  66,
     65,  64,  63,  63,  62,  61,  60,  59,  59,  58,  57,  56,  56,  55,  54,  53
};

#if SOFTFLOAT_ISASIM_VARIANT

/* Class dispatch shared by the three widths; the raw encoding is widened
 * to 64 bits. */
static uint64_t recip7Dispatch(uint64_t ui, int expWidth, int fracWidth, uint64_t defaultNaN)
{
    /* Fields are cut at the widths passed in, so one routine serves all three formats. The sign
       sits just above the exponent field. */
    uint64_t sign = softfloat_bitField64(ui, expWidth + fracWidth, 1);
    uint64_t exp = softfloat_bitField64(ui, fracWidth, expWidth);
    uint64_t frac = softfloat_bitField64(ui, 0, fracWidth);
    uint64_t maxExp = softfloat_bitMask64(0, expWidth);
    uint64_t signBit = sign << (expWidth + fracWidth);
    /* An all-ones exponent is infinity or NaN. A NaN whose top fraction bit is clear is signalling
       and raises invalid, and every NaN returns the default NaN. */
    if (exp == maxExp) {
        if (!frac) return signBit; /* 1/inf = 0 of the same sign */
        if (!softfloat_bitField64(frac, fracWidth - 1, 1)) softfloat_raiseFlags(softfloat_flag_invalid);
        return defaultNaN;
    }
    /* Zero gives infinity of the same sign and raises the division-by-zero flag. */
    if (!exp && !frac) {
        softfloat_raiseFlags(softfloat_flag_infinite);
        return signBit | (maxExp << fracWidth);
    }
    bool overflowed;
    /* Only subnormal inputs can overflow. The core reports overflow through overflowed instead of
       raising flags, so the flags are raised here. */
    uint64_t z = softfloat_recip7Core(ui, expWidth, fracWidth, softfloat_roundingMode, !exp,
                                      &overflowed);
    if (overflowed) softfloat_raiseFlags(softfloat_flag_overflow | softfloat_flag_inexact);
    return z;
}

/* The order of tests matters: NaN first, then zero, so that -0 gives -infinity rather than
   invalid. Negative values then give invalid, and +infinity gives +0. */
static uint64_t rsqrte7Dispatch(uint64_t ui, int expWidth, int fracWidth, uint64_t defaultNaN)
{
    uint64_t sign = softfloat_bitField64(ui, expWidth + fracWidth, 1);
    uint64_t exp = softfloat_bitField64(ui, fracWidth, expWidth);
    uint64_t frac = softfloat_bitField64(ui, 0, fracWidth);
    uint64_t maxExp = softfloat_bitMask64(0, expWidth);
    if (exp == maxExp && frac) {
        if (!softfloat_bitField64(frac, fracWidth - 1, 1)) softfloat_raiseFlags(softfloat_flag_invalid);
        return defaultNaN;
    }
    if (!exp && !frac) {
        softfloat_raiseFlags(softfloat_flag_infinite);
        return (sign << (expWidth + fracWidth)) | (maxExp << fracWidth);
    }
    if (sign) {
        softfloat_raiseFlags(softfloat_flag_invalid);
        return defaultNaN;
    }
    if (exp == maxExp) return 0; /* 1/sqrt(+inf) = +0 */
    /* Only positive, finite, nonzero values reach the core, which leaves the sign bit clear. */
    return softfloat_rsqrte7Core(ui, expWidth, fracWidth, !exp);
}

/* Widths 5/10, 8/23 and 11/52 are the exponent and fraction fields of binary16, binary32 and
   binary64. The cast drops the zero upper bits of the widened result. */
float16_t f16_recip7(float16_t a)
{
    float16_t z;
    z.v = (uint16_t) recip7Dispatch(a.v, 5, 10, defaultNaNF16UI);
    return z;
}

float32_t f32_recip7(float32_t a)
{
    float32_t z;
    z.v = (uint32_t) recip7Dispatch(a.v, 8, 23, defaultNaNF32UI);
    return z;
}

float64_t f64_recip7(float64_t a)
{
    float64_t z;
    z.v = recip7Dispatch(a.v, 11, 52, defaultNaNF64UI);
    return z;
}

/* These use the same field widths as the reciprocal routines, with the square-root class rules
   applied by rsqrte7Dispatch. */
float16_t f16_rsqrte7(float16_t a)
{
    float16_t z;
    z.v = (uint16_t) rsqrte7Dispatch(a.v, 5, 10, defaultNaNF16UI);
    return z;
}

float32_t f32_rsqrte7(float32_t a)
{
    float32_t z;
    z.v = (uint32_t) rsqrte7Dispatch(a.v, 8, 23, defaultNaNF32UI);
    return z;
}

float64_t f64_rsqrte7(float64_t a)
{
    float64_t z;
    z.v = rsqrte7Dispatch(a.v, 11, 52, defaultNaNF64UI);
    return z;
}

#endif

#if SOFTFLOAT_INTERPRETER_VARIANT

/* Stops the process like a failed assertion, whatever NDEBUG says. */
#define SOFTFLOAT_CHECK(cond)                                                            \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            fflush(stdout);                                                              \
            fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", __FILE__, __LINE__,   \
                    __func__, #cond);                                                    \
            abort();                                                                     \
        }                                                                                \
    } while (0)

/* Checked form of softfloat_bitField64: a zero length or a field past bit 63 would make its shift
   by 64 - len undefined, so the process stops instead. */
uint64_t extract64(uint64_t value, int pos, int len)
{
    SOFTFLOAT_CHECK(pos >= 0 && len > 0 && len <= 64 - pos);
    return softfloat_bitField64(value, pos, len);
}

/* Rejects zero lengths and starts past bit 63 for the same reason, but lets pos + len exceed 64. */
uint64_t make_mask64(int pos, int len)
{
    SOFTFLOAT_CHECK(pos >= 0 && len > 0 && pos < 64 && len <= 64);
    /* A field reaching past bit 63 is cut at the top of the word. */
    return softfloat_bitMask64(pos, len);
}

/* Passes straight to the core, so NaN, infinity and zero handling, and raising flags from
   overflowed, stay with the caller, unlike in recip7Dispatch. */
uint64_t recip7(uint64_t val, int expWidth, int fracWidth, int roundingMode, bool subnormal,
                bool *overflowed)
{
    return softfloat_recip7Core(val, expWidth, fracWidth, roundingMode, subnormal, overflowed);
}

/* Likewise leaves NaN, zero, negative and infinite inputs to the caller; the core treats its input
   as positive and finite. */
uint64_t rsqrte7(uint64_t val, int expWidth, int fracWidth, bool subnormal)
{
    return softfloat_rsqrte7Core(val, expWidth, fracWidth, subnormal);
}

#endif
