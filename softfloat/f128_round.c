/* binary128 rounding and packing, normalisation and the 128- and 256-bit
 * integer helpers. */
#include "softfloat.h"

#if SOFTFLOAT_ISASIM_VARIANT

#include "f128_internals.h"

typedef softfloat_u128 u128;

/* Each branch avoids a 64-bit shift by 64 or more, which C leaves undefined. That is why dist of 0
   and 64 get their own cases, since there 64 - dist would be 64. */
struct uint128_extra softfloat_shiftRightJam128Extra(uint64_t a64, uint64_t a0, uint64_t extra,
                                                     uint_fast32_t dist)
{
    /* Treat (a, extra) as one 192-bit value shifted right by dist, with
     * everything below the extra word jammed into its lowest bit. */
    struct uint128_extra z;
    u128 a = (u128) a64 << 64 | a0;
    if (dist == 0) {
        z.v = softfloat_u128To(a);
        z.extra = extra;
    } else if (dist < 64) {
        /* Truncating a << (64 - dist) keeps the low dist bits of a0 at the top of the new extra
           word. Example dist = 4: extra becomes (a0 << 60) | (extra >> 4), plus 1 if extra's low 4
           bits were non-zero. */
        z.extra = (uint64_t) (a << (64 - dist)) | (extra >> dist) | ((extra << (64 - dist)) != 0);
        z.v = softfloat_u128To(a >> dist);
    } else if (dist == 64) {
        z.extra = a0 | (extra != 0);
        z.v = softfloat_u128To(a >> 64);
    } else if (dist < 128) {
        uint_fast32_t d = dist - 64; /* 1..63 */
        /* The new extra word is bits d..d+63 of a. The low d bits of a0 and the whole old extra
           word fall off and only set the sticky bit. */
        z.extra = (uint64_t) (a >> d) | ((a0 << (64 - d)) != 0 || extra != 0);
        z.v = softfloat_u128To(a >> dist);
    } else if (dist < 192) {
        uint_fast32_t d = dist - 128; /* 0..63 */
        /* d of 0 takes a64 whole and has nothing to test below it, which avoids a shift by 64. */
        z.extra = (d ? a64 >> d : a64) | ((d ? (a64 << (64 - d)) != 0 : 0) || a0 || extra);
        z.v.v64 = z.v.v0 = 0;
    } else {
        /* Everything is shifted out, so only the sticky bit can survive. */
        z.extra = (a64 || a0 || extra) ? 1 : 0;
        z.v.v64 = z.v.v0 = 0;
    }
    return z;
}

/* sig64:sig0 holds the significand with its integer bit at bit 48 of sig64. sigExtra holds the
   bits below sig0; its top bit is the half-ulp bit and any lower bit means "more than nothing".
   exp is one below the biased exponent, consistent with the 0x3FFE used in
   softfloat_roundWideToF128. */
float128_t softfloat_roundPackToF128(bool sign, int_fast32_t exp, uint_fast64_t sig64,
                                     uint_fast64_t sig0, uint_fast64_t sigExtra)
{
    uint_fast8_t roundingMode = softfloat_roundingMode;
    bool roundNearEven = (roundingMode == softfloat_round_near_even);
    /* Both nearest modes round up once the discarded part is at least half an ulp. */
    bool doIncrement = (UINT64_C(0x8000000000000000) <= sigExtra);
    if (!roundNearEven && roundingMode != softfloat_round_near_maxMag) {
        /* Directed modes round up only when rounding away from zero in the value's own direction
           (round_min for negatives, round_max for positives) and some bits are lost. minMag and
           odd never increment here. */
        doIncrement = (roundingMode == (sign ? softfloat_round_min : softfloat_round_max))
                      && sigExtra;
    }
    /* The unsigned cast turns a negative exp into a huge value, so one compare catches both the
       subnormal case and the near-overflow case. */
    if (0x7FFD <= (uint32_t) exp) {
        if (exp < 0) {
            /* Tiny: tininess after rounding asks whether rounding with an
             * unbounded exponent would still leave the value subnormal. */
            bool isTiny = (softfloat_detectTininess == softfloat_tininess_beforeRounding)
                          || (exp < -1) || !doIncrement
                          || softfloat_lt128(sig64, sig0, UINT64_C(0x0001FFFFFFFFFFFF),
                                             UINT64_C(0xFFFFFFFFFFFFFFFF));
            /* Shifting right by -exp makes the value subnormal with exp 0. Example: exp = -3
               shifts the significand, and the extra word with it, 3 places, jamming what falls
               off. */
            struct uint128_extra sh = softfloat_shiftRightJam128Extra(
                sig64, sig0, sigExtra, (uint_fast32_t) -exp);
            sig64 = sh.v.v64;
            sig0 = sh.v.v0;
            sigExtra = sh.extra;
            exp = 0;
            /* Underflow is raised only when the result is both tiny and inexact after the shift. */
            if (isTiny && sigExtra) softfloat_raiseFlags(softfloat_flag_underflow);
            /* The increment decision must be redone because the shift changed sigExtra. */
            if (roundNearEven || roundingMode == softfloat_round_near_maxMag) {
                doIncrement = (UINT64_C(0x8000000000000000) <= sigExtra);
            } else {
                doIncrement = (roundingMode == (sign ? softfloat_round_min : softfloat_round_max))
                              && sigExtra;
            }
        } else if ((0x7FFD < exp)
                   || ((exp == 0x7FFD)
                       && softfloat_eq128(sig64, sig0, UINT64_C(0x0001FFFFFFFFFFFF),
                                          UINT64_C(0xFFFFFFFFFFFFFFFF))
                       && doIncrement)) {
            /* Overflow happens when exp is past 0x7FFD, or when it equals 0x7FFD with an all-ones
               significand that rounding would carry into the infinity exponent. */
            softfloat_raiseFlags(softfloat_flag_overflow | softfloat_flag_inexact);
            /* Nearest modes, and rounding in the value's own direction, give infinity; the others
               clamp to the largest finite value. */
            if (roundNearEven || roundingMode == softfloat_round_near_maxMag
                || roundingMode == (sign ? softfloat_round_min : softfloat_round_max)) {
                return softfloat_packF128(packToF128UI64(sign, 0x7FFF, 0), 0);
            }
            return softfloat_packF128(packToF128UI64(sign, 0x7FFE, UINT64_C(0x0000FFFFFFFFFFFF)),
                                      UINT64_C(0xFFFFFFFFFFFFFFFF));
        }
    }
    if (sigExtra) {
        softfloat_raiseFlags(softfloat_flag_inexact);
        /* Round-to-odd forces the last bit on instead of incrementing. doIncrement is false for
           that mode anyway. */
        if (roundingMode == softfloat_round_odd) {
            sig0 |= 1;
            goto packReturn;
        }
    }
    if (doIncrement) {
        /* The 128-bit add carries from sig0 into sig64. A carry out of bit 48 raises the exponent,
           for example from the largest subnormal to the smallest normal. */
        u128 s = ((u128) sig64 << 64 | sig0) + 1;
        /* On an exact tie (only the half bit set) the low bit is cleared, so the result is even.
           Example: ...01 + 1 = ...10 stays; ...00 + 1 = ...01 becomes ...00. */
        if (!(sigExtra & UINT64_C(0x7FFFFFFFFFFFFFFF)) && roundNearEven) s &= ~(u128) 1;
        sig64 = (uint64_t) (s >> 64);
        sig0 = (uint64_t) s;
    } else if (!(sig64 | sig0)) {
        exp = 0;
    }
packReturn:
    return softfloat_packF128(packToF128UI64(sign, exp, sig64), sig0);
}

/* Normalises the significand so its leading bit lands at bit 48 of sig64, then rounds. Zero or
   in-range exact cases are packed directly. */
float128_t softfloat_normRoundPackToF128(bool sign, int_fast32_t exp, uint_fast64_t sig64,
                                         uint_fast64_t sig0)
{
    /* With an empty high word the low word moves up 64 bits, and exp drops by 64 to keep the value
       unchanged. */
    if (!sig64) {
        exp -= 64;
        sig64 = sig0;
        sig0 = 0;
    }
    /* A leading bit at bit 48 has 15 leading zeros, giving shiftDist 0. A negative value means the
       leading bit sits above bit 48. */
    int_fast8_t shiftDist = (int_fast8_t) softfloat_countLeadingZeros64(sig64) - 15;
    exp -= shiftDist;
    uint64_t sigExtra = 0;
    if (0 <= shiftDist) {
        if (shiftDist) {
            struct uint128 s = softfloat_shortShiftLeft128(sig64, sig0, (uint_fast8_t) shiftDist);
            sig64 = s.v64;
            sig0 = s.v0;
        }
        /* A left shift loses nothing, so if exp is in normal range the value is exact and needs no
           rounding. */
        if ((uint32_t) exp < 0x7FFD) {
            return softfloat_packF128(packToF128UI64(sign, (sig64 | sig0) ? exp : 0, sig64), sig0);
        }
    } else {
        /* The leading bit is too high, so shift right and keep the lost bits in sigExtra for
           rounding. */
        struct uint128_extra s =
            softfloat_shiftRightJam128Extra(sig64, sig0, 0, (uint_fast32_t) -shiftDist);
        sig64 = s.v.v64;
        sig0 = s.v.v0;
        sigExtra = s.extra;
    }
    return softfloat_roundPackToF128(sign, exp, sig64, sig0, sigExtra);
}

/* Normalises a non-zero subnormal significand to its leading bit at bit 48 of the high word.
   Example: sig64 = 1 gives lz 63, a shift of 48 and exp -47. */
struct exp32_sig128 softfloat_normSubnormalF128Sig(uint_fast64_t sig64, uint_fast64_t sig0)
{
    struct exp32_sig128 z;
    u128 sig = (u128) sig64 << 64 | sig0;
    int_fast32_t lz = sig64 ? softfloat_countLeadingZeros64(sig64)
                            : 64 + softfloat_countLeadingZeros64(sig0);
    int_fast32_t shiftDist = lz - 15;
    z.exp = 1 - shiftDist;
    z.sig = softfloat_u128To(sig << shiftDist);
    return z;
}

/*----------------------------------------------------------------------------
| 256-bit helpers.
*----------------------------------------------------------------------------*/
void softfloat_mul128To256M(uint64_t a64, uint64_t a0, uint64_t b64, uint64_t b0, uint64_t *zPtr)
{
    /* The four 64x64 partial products form the 256-bit product, with zPtr[0] as the least
       significant word. */
    struct uint128 p0 = softfloat_mul64To128(a0, b0);
    struct uint128 p1 = softfloat_mul64To128(a0, b64);
    struct uint128 p2 = softfloat_mul64To128(a64, b0);
    struct uint128 p3 = softfloat_mul64To128(a64, b64);
    zPtr[0] = p0.v0;
    /* Middle column: p0.v64 + p1.v0 + p2.v0, carries into word 2. */
    u128 mid = (u128) p0.v64 + p1.v0 + p2.v0;
    zPtr[1] = (uint64_t) mid;
    u128 hi = (u128) (uint64_t) (mid >> 64) + p1.v64 + p2.v64 + p3.v0;
    zPtr[2] = (uint64_t) hi;
    /* The full product is below 2^256, so this top-word add never wraps. */
    zPtr[3] = p3.v64 + (uint64_t) (hi >> 64);
}

/* Words run from least significant at index 0. The final carry out is dropped. */
void softfloat_add256M(const uint64_t *aPtr, const uint64_t *bPtr, uint64_t *zPtr)
{
    uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        u128 s = (u128) aPtr[i] + bPtr[i] + carry;
        zPtr[i] = (uint64_t) s;
        carry = (uint64_t) (s >> 64);
    }
}

void softfloat_sub256M(const uint64_t *aPtr, const uint64_t *bPtr, uint64_t *zPtr)
{
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t a = aPtr[i], b = bPtr[i];
        uint64_t d = a - b - borrow;
        /* A borrow leaves this word when b exceeds a, or when they are equal and a borrow came in. */
        borrow = (a < b) || (a == b && borrow);
        zPtr[i] = d;
    }
}

void softfloat_shiftRightJam256M(const uint64_t *aPtr, uint_fast32_t dist, uint64_t *zPtr)
{
    /* Copying first lets zPtr alias aPtr. */
    uint64_t in[4] = {aPtr[0], aPtr[1], aPtr[2], aPtr[3]};
    if (dist >= 256) {
        bool sticky = in[0] | in[1] | in[2] | in[3];
        zPtr[0] = sticky;
        zPtr[1] = zPtr[2] = zPtr[3] = 0;
        return;
    }
    uint_fast32_t words = dist >> 6, bits = dist & 63;
    bool sticky = false;
    /* The whole words dropped below the result feed the sticky bit. */
    for (uint_fast32_t i = 0; i < words; ++i) sticky |= in[i] != 0;
    /* Then the low bits of the first kept word that the partial shift drops also feed it. */
    if (bits) sticky |= (in[words] << (64 - bits)) != 0;
    for (uint_fast32_t i = 0; i < 4; ++i) {
        uint_fast32_t src = i + words;
        uint64_t lo = src < 4 ? in[src] : 0;
        uint64_t hi = src + 1 < 4 ? in[src + 1] : 0;
        /* With a whole-word shift (bits 0) the words move unchanged, which avoids a shift by 64. */
        zPtr[i] = bits ? (lo >> bits) | (hi << (64 - bits)) : lo;
    }
    /* The sticky bit goes into bit 0, below every kept bit. */
    zPtr[0] |= sticky;
}

/* Index of the highest set bit of a non-zero 256-bit value. */
static int_fast32_t topBit256(const uint64_t *m)
{
    for (int i = 3; i >= 0; --i) {
        if (m[i]) return i * 64 + 63 - softfloat_countLeadingZeros64(m[i]);
    }
    /* Reached only for a zero input. */
    return -1;
}

/* Rounds m * 2^e, where m is the 256-bit value at mPtr, to binary128. */
float128_t softfloat_roundWideToF128(bool sign, int_fast32_t e, const uint64_t *mPtr)
{
    /* Bring the leading 1 to bit 126 of a 128-bit word, jamming what falls
     * off: 113 significand bits and 14 round bits remain. */
    int_fast32_t t = topBit256(mPtr);
    u128 s;
    /* A leading bit above 126 needs a jammed right shift. The result then fits entirely in sh[0]
       and sh[1]. */
    if (t > 126) {
        uint64_t sh[4];
        softfloat_shiftRightJam256M(mPtr, (uint_fast32_t) (t - 126), sh);
        s = (u128) sh[1] << 64 | sh[0];
    } else {
        /* With t at most 126, all set bits are in the low two words, so this left shift is exact. */
        s = ((u128) mPtr[1] << 64 | mPtr[0]) << (126 - t);
    }
    /* The leading 1 weighs 2^(t + e): biased exponent t + e + 16383. */
    int_fast32_t exp = t + e + 0x3FFE;
    /* After the shift by 14 the leading 1 sits at bit 112, which is bit 48 of the high word. The
       14 dropped bits move to the top of the extra word, where bit 63 is the half bit. Example:
       low bits 0x2000 become 0x8000000000000000, an exact tie. */
    u128 sig = s >> 14;
    uint64_t extra = (uint64_t) (s & 0x3FFF) << 50;
    return softfloat_roundPackToF128(sign, exp, (uint64_t) (sig >> 64), (uint64_t) sig, extra);
}

#endif
