/* Rounding and packing of binary16, binary32 and binary64 results. */
#include "internals.h"

static unsigned bitLength(uint64_t a)
{
    return a ? 64 - softfloat_countLeadingZeros64(a) : 0;
}

uint64_t softfloat_roundPackGeneric(bool sign, int_fast32_t exp, uint64_t sig,
                                    unsigned fracBits, int_fast32_t maxExp)
{
    /* sig carries its leading one at bit 62, so binary64 drops 10 round bits. The wrappers
       pre-shift narrower significands so that binary32 drops 39 bits and binary16 drops 52. */
    const unsigned roundBitCount = 62 - fracBits;
    const uint64_t roundMask = ((uint64_t) 1 << roundBitCount) - 1;
    const uint64_t half = (uint64_t) 1 << (roundBitCount - 1);
    /* maxExp is an all-ones exponent, so its bit length equals the exponent width: 0x1F gives a
       sign at bit 15, 0xFF at 31 and 0x7FF at 63. */
    const unsigned signPos = fracBits + bitLength((uint64_t) maxExp);
    const uint_fast8_t mode = softfloat_roundingMode;

    uint64_t increment;
    if (mode == softfloat_round_near_even || mode == softfloat_round_near_maxMag)
        increment = half;
    else if (mode == (sign ? softfloat_round_min : softfloat_round_max))
        increment = roundMask;
    else
        increment = 0;  /* toward zero, round-to-odd and unknown modes */

    uint64_t roundBits = sig & roundMask;
    /* exp is one less than the biased exponent, because z still holds the leading one that adds
       the missing 1 when packed. */
    if (exp < 0 || exp >= maxExp - 2) {
        if (exp < 0) {
            /* Detection before rounding counts every exp < 0 as tiny. Detection after rounding
               exempts exp = -1 when rounding carries into bit 63, which would make the smallest
               normal. */
            bool tiny = softfloat_detectTininess == softfloat_tininess_beforeRounding
                        || exp < -1 || sig + increment < ((uint64_t) 1 << 63);
            sig = softfloat_shiftRightJam64(sig, (uint_fast32_t) -exp);
            exp = 0;
            roundBits = sig & roundMask;
            if (tiny && roundBits)
                softfloat_raiseFlags(softfloat_flag_underflow);
        } else if (exp > maxExp - 2 || sig + increment >= ((uint64_t) 1 << 63)) {
            /* This is reached when the exponent passes the largest finite one or the increment
               carries into it. Subtracting one from the infinity encoding yields the largest
               finite magnitude. */
            softfloat_raiseFlags(softfloat_flag_overflow | softfloat_flag_inexact);
            /* Infinity, or the largest finite number when no increment
             * applies in this mode. */
            return ((uint64_t) sign << signPos) + ((uint64_t) maxExp << fracBits)
                   - (increment == 0);
        }
    }
    if (roundBits)
        softfloat_raiseFlags(softfloat_flag_inexact);
    /* A carry here raises the exponent field through the addition below: a subnormal that rounds
       up to 2^fracBits packs as the smallest normal. */
    uint64_t z = (sig + increment) >> roundBitCount;
    /* On an exact tie, clearing bit 0 returns to even: integer part 2 becomes 3 and then 2, while
       3 becomes 4 and stays 4. */
    if (mode == softfloat_round_near_even && roundBits == half)
        z &= ~(uint64_t) 1;
    if (mode == softfloat_round_odd && roundBits)
        z |= 1;
    if (!z)
        exp = 0;
    return ((uint64_t) sign << signPos) + ((uint64_t) exp << fracBits) + z;
}

float16_t softfloat_roundPackToF16(bool sign, int_fast16_t exp, uint_fast16_t sig)
{
    float16_t z;
    z.v = (uint16_t) softfloat_roundPackGeneric(sign, exp, (uint64_t) sig << 48, 10, 0x1F);
    return z;
}

float32_t softfloat_roundPackToF32(bool sign, int_fast16_t exp, uint_fast32_t sig)
{
    float32_t z;
    z.v = (uint32_t) softfloat_roundPackGeneric(sign, exp, (uint64_t) sig << 32, 23, 0xFF);
    return z;
}

float64_t softfloat_roundPackToF64(bool sign, int_fast16_t exp, uint_fast64_t sig)
{
    float64_t z;
    z.v = softfloat_roundPackGeneric(sign, exp, sig, 52, 0x7FF);
    return z;
}

float16_t softfloat_normRoundPackToF16(bool sign, int_fast16_t exp, uint_fast16_t sig)
{
    if (!sig) {
        float16_t z = { (uint16_t) packToF16UI(sign, 0, 0) };
        return z;
    }
    /* One less than the leading-zero count moves the leading one to bit 14, where roundPackToF16
       expects it, and exp drops by the same amount to keep the value. */
    int_fast8_t shift = (int_fast8_t) softfloat_countLeadingZeros16((uint16_t) sig) - 1;
    return softfloat_roundPackToF16(sign, exp - shift, (uint_fast16_t) (sig << shift));
}

float32_t softfloat_normRoundPackToF32(bool sign, int_fast16_t exp, uint_fast32_t sig)
{
    if (!sig) {
        float32_t z = { packToF32UI(sign, 0, 0) };
        return z;
    }
    int_fast8_t shift = (int_fast8_t) softfloat_countLeadingZeros32((uint32_t) sig) - 1;
    return softfloat_roundPackToF32(sign, exp - shift, (uint_fast32_t) (sig << shift));
}

float64_t softfloat_normRoundPackToF64(bool sign, int_fast16_t exp, uint_fast64_t sig)
{
    if (!sig) {
        float64_t z = { packToF64UI(sign, 0, 0) };
        return z;
    }
    int_fast8_t shift = (int_fast8_t) softfloat_countLeadingZeros64(sig) - 1;
    return softfloat_roundPackToF64(sign, exp - shift, sig << shift);
}

struct exp8_sig16 softfloat_normSubnormalF16Sig(uint_fast16_t sig)
{
    int_fast8_t shift = (int_fast8_t) softfloat_countLeadingZeros16((uint16_t) sig) - 5;
    /* Using exponent 1 - shift preserves the value: fraction 1 gives shift 10, significand 0x400
       and exponent -9, and 2^(-9-15) is the smallest subnormal, 2^-24. */
    struct exp8_sig16 z = { (int_fast8_t) (1 - shift), (uint_fast16_t) (sig << shift) };
    return z;
}

struct exp16_sig32 softfloat_normSubnormalF32Sig(uint_fast32_t sig)
{
    int_fast8_t shift = (int_fast8_t) softfloat_countLeadingZeros32((uint32_t) sig) - 8;
    struct exp16_sig32 z = { (int_fast16_t) (1 - shift), (uint_fast32_t) (sig << shift) };
    return z;
}

struct exp16_sig64 softfloat_normSubnormalF64Sig(uint_fast64_t sig)
{
    int_fast8_t shift = (int_fast8_t) softfloat_countLeadingZeros64(sig) - 11;
    struct exp16_sig64 z = { (int_fast16_t) (1 - shift), sig << shift };
    return z;
}
