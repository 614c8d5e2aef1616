/* binary128 comparisons, rounding to integral values, conversions and
 * classification. */
#include "softfloat.h"

#if SOFTFLOAT_ISASIM_VARIANT

#include "f128_internals.h"

typedef softfloat_u128 u128;

/* From a biased exponent of 16495 up, the lowest fraction bit weighs at least 1, so the value is
   already integral. */
#define F128_BIAS_SHIFT 16495 /* bias 16383 plus the 112 fraction bits */

static inline u128 fracF128(uint_fast64_t ui64, uint_fast64_t ui0)
{
    return (u128) fracF128UI64(ui64) << 64 | ui0;
}

/*----------------------------------------------------------------------------
| Comparisons.
*----------------------------------------------------------------------------*/
static inline bool bothZeroF128(float128_t a, float128_t b)
{
    /* Shifting the high words left by one drops both sign bits, so +0 and -0 count as zero
       together. */
    return !(((a.v[1] | b.v[1]) << 1) | a.v[0] | b.v[0]);
}

/* a < b (or a <= b when orEqual) for non-NaN operands. */
static bool orderedLess(float128_t a, float128_t b, bool orEqual)
{
    bool signA = signF128UI64(a.v[1]), signB = signF128UI64(b.v[1]);
    bool same = a.v[1] == b.v[1] && a.v[0] == b.v[0];
    if (signA != signB) {
        /* With opposite signs the negative operand is smaller, unless both are zeros, which are
           equal. So a < b needs a negative, non-zero pair, while a <= b holds for negative a or
           two zeros. */
        return orEqual ? (signA || bothZeroF128(a, b)) : (signA && !bothZeroF128(a, b));
    }
    /* Once NaNs are excluded, equal bit patterns are equal values. */
    if (same) return orEqual;
    /* With equal signs the raw bits order like the magnitudes, and the XOR reverses that for
       negatives. For example, with -2 and -1, lt128 is false, and XOR with 1 gives true. */
    return signA ^ softfloat_lt128(a.v[1], a.v[0], b.v[1], b.v[0]);
}

static bool anyNaN(float128_t a, float128_t b, bool signalling)
{
    /* Any NaN makes the comparison false. With signalling set (le and lt), every NaN raises
       invalid; otherwise only a signalling NaN does. */
    if (!isNaNF128UI(a.v[1], a.v[0]) && !isNaNF128UI(b.v[1], b.v[0])) return false;
    if (signalling || softfloat_isSigNaNF128UI(a.v[1], a.v[0])
        || softfloat_isSigNaNF128UI(b.v[1], b.v[0])) {
        softfloat_raiseFlags(softfloat_flag_invalid);
    }
    return true;
}

bool f128_eq(float128_t a, float128_t b)
{
    if (anyNaN(a, b, false)) return false;
    /* True for equal bit patterns, or for +0 against -0. */
    return (a.v[1] == b.v[1] && a.v[0] == b.v[0]) || bothZeroF128(a, b);
}

bool f128_le(float128_t a, float128_t b)
{
    if (anyNaN(a, b, true)) return false;
    return orderedLess(a, b, true);
}

bool f128_lt(float128_t a, float128_t b)
{
    if (anyNaN(a, b, true)) return false;
    return orderedLess(a, b, false);
}

bool f128_le_quiet(float128_t a, float128_t b)
{
    if (anyNaN(a, b, false)) return false;
    return orderedLess(a, b, true);
}

bool f128_lt_quiet(float128_t a, float128_t b)
{
    if (anyNaN(a, b, false)) return false;
    return orderedLess(a, b, false);
}

/*----------------------------------------------------------------------------
| Rounding to an integral value.  Modes other than the five IEEE ones (the
| round-to-odd value included) round toward zero.
*----------------------------------------------------------------------------*/
float128_t f128_roundToInt(float128_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    int_fast32_t exp = expF128UI64(uiA64);
    bool sign = signF128UI64(uiA64);
    /* Values here are already integral and return unchanged, except that NaNs go through
       propagation. */
    if (exp >= F128_BIAS_SHIFT) {
        if (exp == 0x7FFF && (fracF128UI64(uiA64) | uiA0)) {
            return softfloat_propagateNaNF128(uiA64, uiA0, 0, 0);
        }
        return a;
    }
    if (exp < 0x3FFF) {
        /* A signed zero keeps its sign and raises no inexact flag. */
        if (!((uiA64 << 1) | uiA0)) return a;
        if (exact) softfloat_raiseFlags(softfloat_flag_inexact);
        bool one = false;
        switch (roundingMode) {
        case softfloat_round_near_even:
            /* Exponent 0x3FFE covers [0.5, 1). A zero fraction there is exactly 0.5, which ties to
               the even 0, so only larger values give 1. */
            one = (exp == 0x3FFE) && (fracF128UI64(uiA64) | uiA0);
            break;
        case softfloat_round_near_maxMag:
            /* Ties away from zero send all of [0.5, 1) to 1. */
            one = (exp == 0x3FFE);
            break;
        case softfloat_round_min:
            /* Toward negative, any value below zero becomes -1 and positive values become 0;
               toward positive mirrors this. */
            one = sign;
            break;
        case softfloat_round_max:
            one = !sign;
            break;
        default:
            break;
        }
        return softfloat_packF128(packToF128UI64(sign, one ? 0x3FFF : 0, 0), 0);
    }
    /* 1 <= |a| < 2^112: round on the integer grid of the exponent. */
    u128 ui = (u128) uiA64 << 64 | uiA0;
    /* The shift runs from 1 (exp 16494) to 112 (exp 16383), and lastBitMask weighs 1 in the raw
       encoding. Working on the whole encoding lets a carry enter the exponent field. For 1.75,
       adding bit 111 carries into bit 112, giving exp 16384 with a zero fraction after masking:
       2.0. */
    u128 lastBitMask = (u128) 1 << (F128_BIAS_SHIFT - exp);
    u128 roundBitsMask = lastBitMask - 1;
    u128 z = ui;
    if (roundingMode == softfloat_round_near_maxMag) {
        z += lastBitMask >> 1;
    } else if (roundingMode == softfloat_round_near_even) {
        z += lastBitMask >> 1;
        /* Zero round bits after adding one half mean the input was an exact tie. Clearing the last
           bit makes it even: 2.5 becomes 3 after the add, then 2. */
        if (!(z & roundBitsMask)) z &= ~lastBitMask;
    } else if (roundingMode == (sign ? softfloat_round_min : softfloat_round_max)) {
        z += roundBitsMask;
    }
    z &= ~roundBitsMask;
    /* z differs from ui exactly when fraction bits were dropped or the value was raised. */
    if (exact && z != ui) softfloat_raiseFlags(softfloat_flag_inexact);
    return softfloat_packF128((uint64_t) (z >> 64), (uint64_t) z);
}

/*----------------------------------------------------------------------------
| binary128 to integers.
*----------------------------------------------------------------------------*/
/* Magnitude with 12 fraction bits, jammed, for the 32-bit integer rounding;
 * values of 2^50 and more become 2^50, which overflows every 32-bit target. */
static uint_fast64_t sigForI32(int_fast32_t exp, uint_fast64_t uiA64, uint_fast64_t uiA0)
{
    /* This also catches infinities and NaNs (exp 0x7FFF), which reach the integer rounding as an
       overflowing magnitude. */
    if (exp >= 0x3FFF + 50) return UINT64_C(1) << 62;
    u128 sig = fracF128(uiA64, uiA0);
    if (exp) sig |= (u128) 1 << 112;
    else exp = 1;
    /* For exp 16383 (|a| in [1, 2)) the distance is 100, moving the hidden bit from 112 to 12, so
       1.0 becomes 4096. The smallest distance, at exp 16432, is 51. */
    struct uint128 s = softfloat_shiftRightJam128((uint64_t) (sig >> 64), (uint64_t) sig,
                                                  (uint_fast32_t) (F128_BIAS_SHIFT - 12 - exp));
    return s.v0;
}

int_fast32_t f128_to_i32(float128_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool sign = signF128UI64(uiA64);
    int_fast32_t exp = expF128UI64(uiA64);
    /* A NaN is handed over as a positive magnitude whatever its sign bit. */
    if (isNaNF128UI(uiA64, uiA0)) sign = false;
    return softfloat_roundToI32(sign, sigForI32(exp, uiA64, uiA0), roundingMode, exact);
}

uint_fast32_t f128_to_ui32(float128_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool sign = signF128UI64(uiA64);
    int_fast32_t exp = expF128UI64(uiA64);
    if (isNaNF128UI(uiA64, uiA0)) sign = false;
    return softfloat_roundToUI32(sign, sigForI32(exp, uiA64, uiA0), roundingMode, exact);
}

/* Integer word and fraction word of |a| < 2^64 (exponent at most 16446). */
static struct uint64_extra splitForI64(int_fast32_t exp, uint_fast64_t uiA64, uint_fast64_t uiA0)
{
    struct uint64_extra z;
    u128 sig = fracF128(uiA64, uiA0);
    if (exp) sig |= (u128) 1 << 112;
    else exp = 1;
    /* These d bits of sig lie below the binary point. Callers pass exp of at most 0x403E = 16446,
       so d >= 49. */
    int_fast32_t d = F128_BIAS_SHIFT - exp; /* 49 and more */
    if (d < 128) {
        /* Example: 2.5 has exp 16384, d = 111 and sig = 5 * 2^110. sig >> 111 = 2, and sig << 17
           keeps only bit 127, so extra = 2^63, one half. */
        u128 frac = sig << (128 - d);
        z.v = (uint64_t) (sig >> d);
        /* The low 64 fraction bits fold into the lowest bit of extra as sticky. */
        z.extra = (uint64_t) (frac >> 64) | ((uint64_t) frac != 0);
    } else {
        /* Below 2^-15: only the sticky bit matters. */
        z.v = 0;
        z.extra = sig != 0;
    }
    return z;
}

int_fast64_t f128_to_i64(float128_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool sign = signF128UI64(uiA64);
    int_fast32_t exp = expF128UI64(uiA64);
    /* An exponent above 0x403E means |a| >= 2^64, an infinity or a NaN. Invalid is raised here and
       rounding is skipped. Magnitudes in [2^63, 2^64) still go to the rounding routine. */
    if (exp > 0x403E) {
        softfloat_raiseFlags(softfloat_flag_invalid);
        if (isNaNF128UI(uiA64, uiA0)) return i64_fromNaN;
        return sign ? i64_fromNegOverflow : i64_fromPosOverflow;
    }
    struct uint64_extra s = splitForI64(exp, uiA64, uiA0);
    return softfloat_roundToI64(sign, s.v, s.extra, roundingMode, exact);
}

uint_fast64_t f128_to_ui64(float128_t a, uint_fast8_t roundingMode, bool exact)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool sign = signF128UI64(uiA64);
    int_fast32_t exp = expF128UI64(uiA64);
    if (exp > 0x403E) {
        softfloat_raiseFlags(softfloat_flag_invalid);
        if (isNaNF128UI(uiA64, uiA0)) return ui64_fromNaN;
        return sign ? ui64_fromNegOverflow : ui64_fromPosOverflow;
    }
    struct uint64_extra s = splitForI64(exp, uiA64, uiA0);
    return softfloat_roundToUI64(sign, s.v, s.extra, roundingMode, exact);
}

/*----------------------------------------------------------------------------
| Conversions between binary128 and the narrower formats.
*----------------------------------------------------------------------------*/
/* Significand of a finite non-zero binary128 value shifted right by dist
 * (jammed) and the matching round-pack exponent for a format whose bias is
 * bias; exponents far outside any format are clamped. */
static uint64_t narrowSig(uint_fast64_t uiA64, uint_fast64_t uiA0, uint_fast32_t dist,
                          int_fast32_t bias, int_fast16_t *expOut)
{
    int_fast32_t exp = expF128UI64(uiA64);
    u128 sig = fracF128(uiA64, uiA0);
    if (exp) sig |= (u128) 1 << 112;
    else exp = 1;
    /* Example: 1.0 to binary64 gives 16383 - 16383 + 1023 - 1 = 1022. A binary128 subnormal, exp
       1, maps far below any narrow format's range. */
    int_fast32_t e = exp - 0x3FFF + bias - 1;
    /* Clamping to ±0x2000 keeps e in int_fast16_t. Both bounds lie far outside the three targets'
       exponents, so a clamped value still overflows or underflows. */
    if (e < -0x2000) e = -0x2000;
    if (e > 0x2000) e = 0x2000;
    *expOut = (int_fast16_t) e;
    /* Jamming keeps discarded bits visible to the target's rounding. */
    struct uint128 s = softfloat_shiftRightJam128((uint64_t) (sig >> 64), (uint64_t) sig, dist);
    return s.v0;
}

/* 0: finite non-zero; 1: zero or infinity, packed by the caller; 2: NaN
 * (invalid raised when signalling). */
static int narrowSpecial(uint_fast64_t uiA64, uint_fast64_t uiA0)
{
    int_fast32_t exp = expF128UI64(uiA64);
    bool fracNZ = fracF128UI64(uiA64) || uiA0;
    if (exp == 0x7FFF) {
        if (fracNZ) {
            if (softfloat_isSigNaNF128UI(uiA64, uiA0)) softfloat_raiseFlags(softfloat_flag_invalid);
            return 2;
        }
        return 1;
    }
    return (!exp && !fracNZ) ? 1 : 0;
}

float16_t f128_to_f16(float128_t a)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool sign = signF128UI64(uiA64);
    float16_t z;
    /* A NaN becomes the target's default NaN, so the binary128 payload is not carried over. */
    switch (narrowSpecial(uiA64, uiA0)) {
    case 2:
        z.v = defaultNaNF16UI;
        return z;
    case 1:
        /* Code 1 covers zero and infinity. A non-zero exponent here can only be 0x7FFF, so it
           packs an infinity; otherwise it packs a signed zero. */
        z.v = packToF16UI(sign, expF128UI64(uiA64) ? 0x1F : 0, 0);
        return z;
    default:
        break;
    }
    int_fast16_t exp;
    /* A shift of 98 moves the hidden bit from 112 to 14. */
    uint64_t sig = narrowSig(uiA64, uiA0, 112 - 14, 15, &exp);
    return softfloat_roundPackToF16(sign, exp, (uint_fast16_t) sig);
}

float32_t f128_to_f32(float128_t a)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool sign = signF128UI64(uiA64);
    float32_t z;
    switch (narrowSpecial(uiA64, uiA0)) {
    case 2:
        z.v = defaultNaNF32UI;
        return z;
    case 1:
        z.v = packToF32UI(sign, expF128UI64(uiA64) ? 0xFF : 0, 0);
        return z;
    default:
        break;
    }
    int_fast16_t exp;
    /* A shift of 82 moves the hidden bit from 112 to 30. */
    uint64_t sig = narrowSig(uiA64, uiA0, 112 - 30, 127, &exp);
    return softfloat_roundPackToF32(sign, exp, (uint_fast32_t) sig);
}

float64_t f128_to_f64(float128_t a)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool sign = signF128UI64(uiA64);
    float64_t z;
    switch (narrowSpecial(uiA64, uiA0)) {
    case 2:
        z.v = defaultNaNF64UI;
        return z;
    case 1:
        z.v = packToF64UI(sign, expF128UI64(uiA64) ? 0x7FF : 0, 0);
        return z;
    default:
        break;
    }
    int_fast16_t exp;
    /* A shift of 50 moves the hidden bit from 112 to 62. */
    uint64_t sig = narrowSig(uiA64, uiA0, 112 - 62, 1023, &exp);
    return softfloat_roundPackToF64(sign, exp, sig);
}

static float128_t nanToF128(bool signalling)
{
    if (signalling) softfloat_raiseFlags(softfloat_flag_invalid);
    return softfloat_packF128(defaultNaNF128UI64, defaultNaNF128UI0);
}

/* Widening: biased exponent (subnormals normalised by the caller) and the
 * fraction placed at the top of the binary128 fraction. */
static float128_t widen(bool sign, int_fast32_t exp128, u128 frac112)
{
    return softfloat_packF128(packToF128UI64(sign, exp128, (uint64_t) (frac112 >> 64)),
                              (uint64_t) frac112);
}

float128_t f16_to_f128(float16_t a)
{
    uint_fast16_t uiA = a.v;
    bool sign = signF16UI(uiA);
    int_fast32_t exp = expF16UI(uiA);
    uint_fast16_t frac = fracF16UI(uiA);
    if (exp == 0x1F) {
        /* A NaN becomes the default binary128 NaN, raising invalid only for a signalling input. */
        if (frac) return nanToF128(softfloat_isSigNaNF16UI(uiA));
        return widen(sign, 0x7FFF, 0);
    }
    if (!exp) {
        if (!frac) return widen(sign, 0, 0);
        struct exp8_sig16 n = softfloat_normSubnormalF16Sig(frac);
        exp = n.exp;
        /* The mask keeps the 10 fraction bits and drops the leading bit, since widen packs only
           the fraction. */
        frac = n.sig & 0x3FF;
    }
    /* 0x3FF0 = 16383 - 15 rebiases the exponent, and 102 = 112 - 10 moves the fraction to the top
       of the 112-bit field. */
    return widen(sign, exp + 0x3FF0, (u128) frac << 102);
}

float128_t f32_to_f128(float32_t a)
{
    uint_fast32_t uiA = a.v;
    bool sign = signF32UI(uiA);
    int_fast32_t exp = expF32UI(uiA);
    uint_fast32_t frac = fracF32UI(uiA);
    if (exp == 0xFF) {
        if (frac) return nanToF128(softfloat_isSigNaNF32UI(uiA));
        return widen(sign, 0x7FFF, 0);
    }
    if (!exp) {
        if (!frac) return widen(sign, 0, 0);
        struct exp16_sig32 n = softfloat_normSubnormalF32Sig(frac);
        exp = n.exp;
        frac = n.sig & 0x007FFFFF;
    }
    /* 0x3F80 = 16383 - 127 rebiases, and 89 = 112 - 23 aligns the fraction. */
    return widen(sign, exp + 0x3F80, (u128) frac << 89);
}

float128_t f64_to_f128(float64_t a)
{
    uint_fast64_t uiA = a.v;
    bool sign = signF64UI(uiA);
    int_fast32_t exp = expF64UI(uiA);
    uint_fast64_t frac = fracF64UI(uiA);
    if (exp == 0x7FF) {
        if (frac) return nanToF128(softfloat_isSigNaNF64UI(uiA));
        return widen(sign, 0x7FFF, 0);
    }
    if (!exp) {
        if (!frac) return widen(sign, 0, 0);
        struct exp16_sig64 n = softfloat_normSubnormalF64Sig(frac);
        exp = n.exp;
        frac = n.sig & UINT64_C(0x000FFFFFFFFFFFFF);
    }
    /* 0x3C00 = 16383 - 1023 rebiases, and 60 = 112 - 52 aligns the fraction. */
    return widen(sign, exp + 0x3C00, (u128) frac << 60);
}

/* Integers convert exactly: every 64-bit magnitude fits the significand.
 * With the magnitude in the low word the value is sig * 2^(exp + 1 - 16495),
 * so the round-pack exponent of an integer is 16494. */
static float128_t fromMagnitude(bool sign, uint_fast64_t mag)
{
    /* Zero converts to +0; an integer never yields -0. */
    if (!mag) return softfloat_packF128(0, 0);
    return softfloat_normRoundPackToF128(sign, 0x406E, 0, mag);
}

float128_t ui32_to_f128(uint32_t a) { return fromMagnitude(false, a); }
float128_t ui64_to_f128(uint64_t a) { return fromMagnitude(false, a); }

float128_t i32_to_f128(int32_t a)
{
    bool sign = a < 0;
    /* Negating in unsigned arithmetic gives the right magnitude even for the most negative value.
       For example, INT32_MIN yields 2^31 with no signed overflow. */
    return fromMagnitude(sign, sign ? -(uint_fast64_t) a : (uint_fast64_t) a);
}

float128_t i64_to_f128(int64_t a)
{
    bool sign = a < 0;
    return fromMagnitude(sign, sign ? -(uint_fast64_t) a : (uint_fast64_t) a);
}

/*----------------------------------------------------------------------------
| Classification (RISC-V fclass mask).
*----------------------------------------------------------------------------*/
uint_fast16_t f128_classify(float128_t a)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool sign = signF128UI64(uiA64);
    int_fast32_t exp = expF128UI64(uiA64);
    bool fracNZ = fracF128UI64(uiA64) || uiA0;
    /* Each result is a single bit. Infinities give 0x001 (negative) or 0x080 (positive); a
       signalling NaN gives 0x100 and a quiet one 0x200, whatever the sign. */
    if (exp == 0x7FFF) {
        if (!fracNZ) return sign ? 0x001 : 0x080;
        return softfloat_isSigNaNF128UI(uiA64, uiA0) ? 0x100 : 0x200;
    }
    /* Zeros give 0x008 or 0x010 and subnormals 0x004 or 0x020, by sign. The remaining finite
       values are normal, 0x002 or 0x040. */
    if (!exp) {
        if (!fracNZ) return sign ? 0x008 : 0x010;
        return sign ? 0x004 : 0x020;
    }
    return sign ? 0x002 : 0x040;
}

#endif
