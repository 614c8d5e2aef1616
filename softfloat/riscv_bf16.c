/* bfloat16 conversions (1 sign bit, 8 exponent bits, 7 fraction bits). */
#include "softfloat.h"

#if SOFTFLOAT_ISASIM_VARIANT

#include "internals.h"

/* The increment is added to sig before the 7 round bits are dropped. 0x40 is half of the last
   place for both nearest modes, 0x7F rounds away from zero when the mode points away for this
   sign, and 0 truncates; round-to-odd also uses 0 before forcing its low bit. */
bfloat16_t softfloat_roundPackToBF16(bool sign, int_fast16_t exp, uint_fast16_t sig)
{
    uint_fast8_t roundingMode = softfloat_roundingMode;
    bool roundNearEven = (roundingMode == softfloat_round_near_even);
    uint_fast16_t roundIncrement = 0x40;
    if (!roundNearEven && roundingMode != softfloat_round_near_maxMag) {
        roundIncrement =
            (roundingMode == (sign ? softfloat_round_min : softfloat_round_max)) ? 0x7F : 0;
    }
    uint_fast16_t roundBits = sig & 0x7F;
    bfloat16_t z;
    /* Casting to uint16_t turns a negative exponent into a large value, so one compare catches
       both underflow and exponents of 0xFD and above. */
    if (0xFD <= (uint16_t) exp) {
        if (exp < 0) {
            /* After-rounding tininess is waived only when exp is -1 and rounding would carry sig
               up to 0x8000, which is the smallest normal. */
            bool isTiny = (softfloat_detectTininess == softfloat_tininess_beforeRounding)
                          || (exp < -1) || (sig + roundIncrement < 0x8000);
            sig = (uint_fast16_t) softfloat_shiftRightJam32(sig, (uint_fast16_t) -exp);
            exp = 0;
            roundBits = sig & 0x7F;
            if (isTiny && roundBits) softfloat_raiseFlags(softfloat_flag_underflow);
        } else if (0xFD < exp || 0x8000 <= sig + roundIncrement) {
            softfloat_raiseFlags(softfloat_flag_overflow | softfloat_flag_inexact);
            /* Infinity when the mode rounds away from zero for this sign,
             * else the largest finite value. */
            z.v = (uint16_t) (packToBF16UI(sign, 0xFF, 0) - !roundIncrement);
            return z;
        }
    }
    /* A carry out of the fraction passes into the exponent field when the value is packed. */
    sig = (sig + roundIncrement) >> 7;
    if (roundBits) {
        softfloat_raiseFlags(softfloat_flag_inexact);
        if (roundingMode == softfloat_round_odd) {
            sig |= 1;
            goto packReturn;
        }
    }
    /* Under nearest-even, an exact half clears the low bit. For example, sig = 0x4040 has round
       bits 0x40, becomes 0x81, and then becomes 0x80. */
    sig &= ~(uint_fast16_t) (!(roundBits ^ 0x40) & roundNearEven);
    /* Only an underflowed value can round to zero here, and forcing exp to 0 packs it as a signed
       zero. */
    if (!sig) exp = 0;
packReturn:
    z.v = (uint16_t) packToBF16UI(sign, exp, sig);
    return z;
}

/* Every bfloat16 value is the upper half of a binary32 encoding of the same value, so non-NaNs
   convert exactly by a 16-bit shift. Any NaN becomes the default NaN. */
float32_t bf16_to_f32(bfloat16_t a)
{
    uint_fast16_t uiA = a.v;
    float32_t z;
    if (expBF16UI(uiA) == 0xFF && fracBF16UI(uiA)) {
        if (softfloat_isSigNaNBF16UI(uiA)) softfloat_raiseFlags(softfloat_flag_invalid);
        z.v = defaultNaNF32UI;
        return z;
    }
    z.v = (uint32_t) uiA << 16;
    return z;
}

bfloat16_t f32_to_bf16(float32_t a)
{
    uint_fast32_t uiA = a.v;
    bool sign = signF32UI(uiA);
    int_fast16_t exp = expF32UI(uiA);
    uint_fast32_t frac = fracF32UI(uiA);
    bfloat16_t z;
    if (exp == 0xFF) {
        if (frac) {
            if (softfloat_isSigNaNF32UI(uiA)) softfloat_raiseFlags(softfloat_flag_invalid);
            z.v = defaultNaNBF16UI;
        } else {
            z.v = (uint16_t) packToBF16UI(sign, 0xFF, 0);
        }
        return z;
    }
    if (!exp) {
        if (!frac) {
            z.v = (uint16_t) packToBF16UI(sign, 0, 0);
            return z;
        }
        /* The subnormal is brought to normal form so that the shared round-and-pack path applies;
           only the low 23 bits of its significand are kept as fraction. */
        struct exp16_sig32 n = softfloat_normSubnormalF32Sig(frac);
        exp = n.exp;
        frac = n.sig & 0x007FFFFF;
    }
    /* 15-bit significand, hidden bit at 14; the low 9 fraction bits are
     * jammed into the lowest bit. */
    uint_fast16_t sig = (uint_fast16_t) (0x4000 | (frac >> 9) | ((frac & 0x1FF) != 0));
    /* The exponent is passed as exp - 1 because the hidden bit at 14 adds one into the exponent
       field when packed. */
    return softfloat_roundPackToBF16(sign, exp - 1, sig);
}

#endif
