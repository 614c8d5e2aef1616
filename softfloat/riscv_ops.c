/* RISC-V additions: classification, minimum and maximum, the saturating
 * narrow conversions, the Zfa constants and modular conversion, and the
 * sign helpers. */
#include "softfloat.h"
#include "internals.h"

/*----------------------------------------------------------------------------
| Classification, one width-generic core.
*----------------------------------------------------------------------------*/
static uint_fast16_t classifyCore(uint64_t ui, int expWidth, int fracWidth)
{
    /* Fields are cut from the low expWidth+fracWidth+1 bits of ui; the three wrappers below pass
       the binary16, binary32 and binary64 widths, so sign lands on bit 15, 31 or 63. */
    bool sign = (ui >> (expWidth + fracWidth)) & 1;
    uint64_t exp = (ui >> fracWidth) & ((UINT64_C(1) << expWidth) - 1);
    uint64_t frac = ui & ((UINT64_C(1) << fracWidth) - 1);
    /* An all-ones exponent marks infinity when the fraction is zero, else a NaN; the returned
       values are the single-bit class masks declared in softfloat_riscv.h. */
    if (exp == (UINT64_C(1) << expWidth) - 1) {
        if (!frac) return sign ? 0x001 : 0x080;
        /* The top fraction bit separates the NaN kinds: with widths 8 and 23, 0x7FC00000 has bit
           22 set and is quiet, while 0x7F800001 is signalling. */
        return ((frac >> (fracWidth - 1)) & 1) ? 0x200 : 0x100;
    }
    /* A zero exponent with a nonzero fraction is subnormal; zero keeps its sign, so -0 and +0 land
       in different classes. */
    if (!exp) {
        if (!frac) return sign ? 0x008 : 0x010;
        return sign ? 0x004 : 0x020;
    }
    /* Any other exponent is a normal number. */
    return sign ? 0x002 : 0x040;
}

/* The encoding is widened to 64 bits, so the bits above the binary16 sign read as zero and never
   disturb the field extraction. */
uint_fast16_t f16_classify(float16_t a) { return classifyCore(a.v, 5, 10); }
uint_fast16_t f32_classify(float32_t a) { return classifyCore(a.v, 8, 23); }
uint_fast16_t f64_classify(float64_t a) { return classifyCore(a.v, 11, 52); }

/*----------------------------------------------------------------------------
| Minimum and maximum.  The quiet comparisons run first, so a signalling
| operand raises invalid whatever the result.
*----------------------------------------------------------------------------*/
#define DEFINE_MINMAX(fmt, type, isNaN, defaultNaN)                                     \
    type fmt##_max(type a, type b)                                                      \
    {                                                                                   \
        bool signB = (b.v >> (sizeof(b.v) * 8 - 1)) & 1;                                \
        bool pickA = fmt##_lt_quiet(b, a) || (fmt##_eq(b, a) && signB);                 \
        bool nanA = isNaN(a.v), nanB = isNaN(b.v);                                      \
        if (nanA && nanB) { type z; z.v = defaultNaN; return z; }                       \
        if (nanA) return b;                                                             \
        if (nanB) return a;                                                             \
        return pickA ? a : b;                                                           \
    }                                                                                   \
    type fmt##_min(type a, type b)                                                      \
    {                                                                                   \
        bool signA = (a.v >> (sizeof(a.v) * 8 - 1)) & 1;                                \
        bool pickA = fmt##_lt_quiet(a, b) || (fmt##_eq(a, b) && signA);                 \
        bool nanA = isNaN(a.v), nanB = isNaN(b.v);                                      \
        if (nanA && nanB) { type z; z.v = defaultNaN; return z; }                       \
        if (nanA) return b;                                                             \
        if (nanB) return a;                                                             \
        return pickA ? a : b;                                                           \
    }

/* Each generated max and min evaluates both comparisons before testing for NaNs, then lets the NaN
   tests override them. For equal operands the sign breaks the tie: f16_max(+0, -0) sees signB set
   and returns a (+0), and f16_max(-0, +0) returns b (+0). The maxm and minm wrappers reuse these
   results, then substitute the default NaN when either input is a NaN, leaving the inner call's
   flags in place. */
DEFINE_MINMAX(f16, float16_t, isNaNF16UI, defaultNaNF16UI)
DEFINE_MINMAX(f32, float32_t, isNaNF32UI, defaultNaNF32UI)
DEFINE_MINMAX(f64, float64_t, isNaNF64UI, defaultNaNF64UI)

#if SOFTFLOAT_INTERPRETER_VARIANT
#define DEFINE_MINMAXM(fmt, type, isNaN, defaultNaN)                                    \
    type fmt##_maxm(type a, type b)                                                     \
    {                                                                                   \
        type z = fmt##_max(a, b);                                                       \
        if (isNaN(a.v) || isNaN(b.v)) z.v = defaultNaN;                                 \
        return z;                                                                       \
    }                                                                                   \
    type fmt##_minm(type a, type b)                                                     \
    {                                                                                   \
        type z = fmt##_min(a, b);                                                       \
        if (isNaN(a.v) || isNaN(b.v)) z.v = defaultNaN;                                 \
        return z;                                                                       \
    }

DEFINE_MINMAXM(f16, float16_t, isNaNF16UI, defaultNaNF16UI)
DEFINE_MINMAXM(f32, float32_t, isNaNF32UI, defaultNaNF32UI)
DEFINE_MINMAXM(f64, float64_t, isNaNF64UI, defaultNaNF64UI)
#endif

/*----------------------------------------------------------------------------
| Saturating narrow conversions.  Out of range, the flags found on entry are
| put back with invalid added, so an inexact of the inner conversion goes.
*----------------------------------------------------------------------------*/
static int_fast32_t saturateSigned(int_fast32_t r, uint_fast8_t savedFlags, int_fast32_t lo,
                                   int_fast32_t hi)
{
    /* r is the full 32-bit result of the wider conversion, and both bounds are inclusive, so -0x80
       and 0x7F pass through with the inner flags kept. */
    if (r < lo || r > hi) {
        softfloat_exceptionFlags = savedFlags | softfloat_flag_invalid;
        /* The clamp picks the bound on the side where r lies: in f16_to_i8, 200.0 gives r = 200
           and returns 0x7F, and -300.0 gives -300 and returns -0x80. */
        return r < lo ? lo : hi;
    }
    return r;
}

static uint_fast32_t saturateUnsigned(uint_fast32_t r, uint_fast8_t savedFlags, uint_fast32_t hi)
{
    /* r is unsigned, so only the upper bound can be crossed: 300 checked against 0xFF returns 0xFF
       with invalid. */
    if (r > hi) {
        softfloat_exceptionFlags = savedFlags | softfloat_flag_invalid;
        return hi;
    }
    return r;
}

int_fast8_t f16_to_i8(float16_t a, uint_fast8_t roundingMode, bool exact)
{
    /* This read must come before the inner conversion, so the copy holds only earlier flags and
       restoring it is what discards the inner ones. */
    uint_fast8_t saved = softfloat_exceptionFlags;
    /* Under round_near_even, 127.625 is exact in binary16 and rounds to r = 128, one above 0x7F,
       so the result is 127 with invalid and without that rounding's inexact. */
    return (int_fast8_t) saturateSigned(f16_to_i32(a, roundingMode, exact), saved, -0x80, 0x7F);
}

/* Binary16 magnitudes stop at 65504, so any larger finite result here already exceeds 0x7FFF and
   saturates. */
int_fast16_t f16_to_i16(float16_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast8_t saved = softfloat_exceptionFlags;
    return (int_fast16_t) saturateSigned(f16_to_i32(a, roundingMode, exact), saved, -0x8000,
                                         0x7FFF);
}

/* The unsigned forms clamp only above, so a result of f16_to_ui32 that does not exceed 0xFF keeps
   the flags the inner call raised. */
uint_fast8_t f16_to_ui8(float16_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast8_t saved = softfloat_exceptionFlags;
    return (uint_fast8_t) saturateUnsigned(f16_to_ui32(a, roundingMode, exact), saved, 0xFF);
}

uint_fast16_t f16_to_ui16(float16_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast8_t saved = softfloat_exceptionFlags;
    return (uint_fast16_t) saturateUnsigned(f16_to_ui32(a, roundingMode, exact), saved, 0xFFFF);
}

int_fast16_t f32_to_i16(float32_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast8_t saved = softfloat_exceptionFlags;
    return (int_fast16_t) saturateSigned(f32_to_i32(a, roundingMode, exact), saved, -0x8000,
                                         0x7FFF);
}

uint_fast16_t f32_to_ui16(float32_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast8_t saved = softfloat_exceptionFlags;
    return (uint_fast16_t) saturateUnsigned(f32_to_ui32(a, roundingMode, exact), saved, 0xFFFF);
}

#if SOFTFLOAT_INTERPRETER_VARIANT
/*----------------------------------------------------------------------------
| Zfa constants: -1, the smallest normal, 2^-16, 2^-15, 2^-8, 2^-7, 0.0625,
| 0.125, 0.25, 0.3125, 0.375, 0.4375, 0.5, 0.625, 0.75, 0.875, 1, 1.25, 1.5,
| 1.75, 2, 2.5, 3, 4, 8, 16, 128, 256, 2^15, 2^16, +inf, the default NaN.
| In binary16, 2^-16 and 2^-15 are subnormal and 2^16 is +inf.
*----------------------------------------------------------------------------*/
static const uint16_t fliF16[32] = {
    0xBC00, 0x0400, 0x0100, 0x0200, 0x1C00, 0x2000, 0x2C00, 0x3000,
    0x3400, 0x3500, 0x3600, 0x3700, 0x3800, 0x3900, 0x3A00, 0x3B00,
    0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4400,
    0x4800, 0x4C00, 0x5800, 0x5C00, 0x7800, 0x7C00, 0x7C00, 0x7E00
};

/* These tables hold raw encodings in the index order listed above and are returned bit for bit,
   with no rounding and no flags. An edit must keep the three tables aligned index by index. */
static const uint32_t fliF32[32] = {
    0xBF800000, 0x00800000, 0x37800000, 0x38000000, 0x3B800000, 0x3C000000, 0x3D800000, 0x3E000000,
    0x3E800000, 0x3EA00000, 0x3EC00000, 0x3EE00000, 0x3F000000, 0x3F200000, 0x3F400000, 0x3F600000,
    0x3F800000, 0x3FA00000, 0x3FC00000, 0x3FE00000, 0x40000000, 0x40200000, 0x40400000, 0x40800000,
    0x41000000, 0x41800000, 0x43000000, 0x43800000, 0x47000000, 0x47800000, 0x7F800000, 0x7FC00000
};

static const uint64_t fliF64[32] = {
    UINT64_C(0xBFF0000000000000), UINT64_C(0x0010000000000000), UINT64_C(0x3EF0000000000000),
    UINT64_C(0x3F00000000000000), UINT64_C(0x3F70000000000000), UINT64_C(0x3F80000000000000),
    UINT64_C(0x3FB0000000000000), UINT64_C(0x3FC0000000000000), UINT64_C(0x3FD0000000000000),
    UINT64_C(0x3FD4000000000000), UINT64_C(0x3FD8000000000000), UINT64_C(0x3FDC000000000000),
    UINT64_C(0x3FE0000000000000), UINT64_C(0x3FE4000000000000), UINT64_C(0x3FE8000000000000),
    UINT64_C(0x3FEC000000000000), UINT64_C(0x3FF0000000000000), UINT64_C(0x3FF4000000000000),
    UINT64_C(0x3FF8000000000000), UINT64_C(0x3FFC000000000000), UINT64_C(0x4000000000000000),
    UINT64_C(0x4004000000000000), UINT64_C(0x4008000000000000), UINT64_C(0x4010000000000000),
    UINT64_C(0x4020000000000000), UINT64_C(0x4030000000000000), UINT64_C(0x4060000000000000),
    UINT64_C(0x4070000000000000), UINT64_C(0x40E0000000000000), UINT64_C(0x40F0000000000000),
    UINT64_C(0x7FF0000000000000), UINT64_C(0x7FF8000000000000)
};

/* The index comes from a 5-bit instruction field; only those bits count. */
float16_t f16_fli(unsigned index)
{
    float16_t z;
    /* Masking keeps every index inside the 32-entry table: f16_fli(33) returns entry 1, and no
       index can read past the array. */
    z.v = fliF16[index & 31];
    return z;
}

float32_t f32_fli(unsigned index)
{
    float32_t z;
    z.v = fliF32[index & 31];
    return z;
}

float64_t f64_fli(unsigned index)
{
    float64_t z;
    z.v = fliF64[index & 31];
    return z;
}

/*----------------------------------------------------------------------------
| fcvtmod.w.d: truncate toward zero, keep the low 32 bits of the integer.
*----------------------------------------------------------------------------*/
int64_t f64_fcvtmod(float64_t a)
{
    uint_fast64_t uiA = a.v;
    bool sign = signF64UI(uiA);
    int_fast32_t exp = expF64UI(uiA);
    uint_fast64_t frac = fracF64UI(uiA);
    /* An exponent of all ones means infinity or NaN. Both raise invalid and return 0, whereas
       finite out-of-range inputs still keep their low 32 bits. */
    if (exp == 0x7FF) {
        softfloat_raiseFlags(softfloat_flag_invalid);
        return 0;
    }
    /* Signed zeros convert to 0 without raising any flag. */
    if (!exp && !frac) return 0;
    /* With the exponent below the bias, |a| is under 1, subnormals included, so truncation gives 0
       and only inexact is raised. */
    if (exp < 0x3FF) {
        softfloat_raiseFlags(softfloat_flag_inexact);
        return 0;
    }
    /* Restoring the hidden bit puts sig in [2^52, 2^53), which is the significand scaled by 2^52. */
    uint64_t sig = frac | UINT64_C(0x0010000000000000);
    int_fast32_t k = exp - 0x3FF; /* |a| in [2^k, 2^(k+1)) */
    uint64_t intLow;              /* integer part modulo 2^64 */
    bool fractional = false;
    /* Worked case -3.5: exp is 0x400, so k = 1 and sig = 1.75 * 2^52. Then sig >> 51 = 3, and the
       nonzero bits left over mark the value as fractional. */
    if (k <= 52) {
        intLow = sig >> (52 - k);
        /* Shifting left by 12 + k pushes the 1 + k integer bits off the top and leaves only
           fraction bits. At k = 52 every bit is integral, and the k < 52 test keeps the shift
           below 64. */
        fractional = k < 52 && (sig << (12 + k)) != 0;
    } else {
        /* Past k = 52 the value is an integer shifted left. Once k - 52 reaches 64, every set bit
           sits above bit 63 and the low word is 0; the guard avoids a shift of 64 or more, which C
           leaves undefined. */
        intLow = (k - 52 < 64) ? sig << (k - 52) : 0;
    }
    /* Only magnitudes below 2^31 fit, plus exactly -2^31; a positive value with k = 31 is out of
       range. */
    bool inRange = (k < 31) || (k == 31 && sign && intLow == UINT64_C(0x80000000));
    /* Invalid takes precedence over inexact, and an out-of-range input still returns its wrapped
       low bits below. */
    if (!inRange) {
        softfloat_raiseFlags(softfloat_flag_invalid);
    } else if (fractional) {
        softfloat_raiseFlags(softfloat_flag_inexact);
    }
    /* Negation is done modulo 2^64 before truncating, so -3 becomes 0xFFFFFFFD in the low word. */
    uint32_t low = (uint32_t) (sign ? -intLow : intLow);
    /* The cast through int32_t sign-extends bit 31: 3.0e9 is out of range, raises invalid and
       returns 3000000000 - 2^32 = -1294967296. */
    return (int64_t) (int32_t) low;
}

/*----------------------------------------------------------------------------
| Sign helpers.
*----------------------------------------------------------------------------*/
float16_t f16_neg(float16_t a)
{
    /* Only the sign bit flips: NaNs keep their payload, no flag is raised and the rounding mode is
       not read. */
    a.v ^= 0x8000;
    return a;
}

float32_t f32_neg(float32_t a)
{
    a.v ^= UINT32_C(0x80000000);
    return a;
}

float64_t f64_neg(float64_t a)
{
    a.v ^= UINT64_C(0x8000000000000000);
    return a;
}

/* The encoding with only the sign bit set, which is negative zero. */
float16_t f16_neg_zero(void)
{
    float16_t z;
    z.v = 0x8000;
    return z;
}

float32_t f32_neg_zero(void)
{
    float32_t z;
    z.v = UINT32_C(0x80000000);
    return z;
}

float64_t f64_neg_zero(void)
{
    float64_t z;
    z.v = UINT64_C(0x8000000000000000);
    return z;
}
#endif
