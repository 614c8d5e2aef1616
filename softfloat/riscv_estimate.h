/* Width-generic cores of the 7-bit reciprocal and reciprocal-square-root
 * estimates and the bit-field helpers they use.  Every exported estimate
 * routine goes through these, so all widths and both variants agree. */
#ifndef SOFTFLOAT_RISCV_ESTIMATE_H
#define SOFTFLOAT_RISCV_ESTIMATE_H

#include "softfloat.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const uint8_t softfloat_recip7Table[128];
extern const uint8_t softfloat_rsqrte7Table[128];

/* Callers guarantee 0 <= pos, 0 < len <= 64 - pos. */
static inline uint64_t softfloat_bitField64(uint64_t value, int pos, int len)
{
    /* Shifting all ones right by 64 - len keeps len low ones. For example, bitField64(0x3C00, 10,
       5) is 0xF. */
    return (value >> pos) & (~UINT64_C(0) >> (64 - len));
}

static inline uint64_t softfloat_bitMask64(int pos, int len)
{
    /* bitMask64(0, 5) is 0x1F. Ones shifted past bit 63 are lost, and len must be positive to
       avoid a shift by 64. */
    return (~UINT64_C(0) >> (64 - len)) << pos;
}

/* Normalises a subnormal fraction in place: shifts until the top fraction
 * bit is 1 (one exponent step each), then once more dropping that bit. */
static inline void softfloat_estimateNormSubnormal(int64_t *exp, uint64_t *sig, int fracWidth)
{
    /* sig must be nonzero or this loop never ends. For fracWidth 10 and sig 1, it shifts 9 times,
       leaving exp at -9 from 0, and the last shift drops the leading one to give fraction 0. */
    while (softfloat_bitField64(*sig, fracWidth - 1, 1) == 0) {
        --*exp;
        *sig <<= 1;
    }
    *sig = (*sig << 1) & softfloat_bitMask64(0, fracWidth);
}

static inline uint64_t softfloat_recip7Core(uint64_t val, int expWidth, int fracWidth,
                                            int roundingMode, bool subnormal, bool *overflowed)
{
    uint64_t sign = softfloat_bitField64(val, expWidth + fracWidth, 1);
    int64_t exp = (int64_t) softfloat_bitField64(val, fracWidth, expWidth);
    uint64_t sig = softfloat_bitField64(val, 0, fracWidth);
    *overflowed = false;
    if (subnormal) {
        softfloat_estimateNormSubnormal(&exp, &sig, fracWidth);
        /* After normalising, an exp of 0 or -1 still has a representable reciprocal; any smaller
           exponent means the result exceeds the largest finite value. */
        if (exp != 0 && exp != -1) {
            *overflowed = true;
            /* Rounding toward zero, or toward the infinity of the opposite sign, saturates to the
               largest finite value, which has exponent maxExp - 1 and an all-ones fraction. Other
               modes give infinity. */
            bool toFinite = roundingMode == softfloat_round_minMag
                            || (roundingMode == softfloat_round_min && !sign)
                            || (roundingMode == softfloat_round_max && sign);
            uint64_t maxExp = softfloat_bitMask64(0, expWidth);
            uint64_t mag = toFinite ? ((maxExp - 1) << fracWidth) | softfloat_bitMask64(0, fracWidth)
                                    : maxExp << fracWidth;
            return (sign << (expWidth + fracWidth)) | mag;
        }
    }
    int64_t bias = (int64_t) softfloat_bitMask64(0, expWidth - 1);
    /* The top 7 fraction bits index the table, and its 7-bit entry becomes the top of the output
       fraction. */
    uint64_t outSig = (uint64_t) softfloat_recip7Table[softfloat_bitField64(sig, fracWidth - 7, 7)]
                      << (fracWidth - 7);
    /* This is the reciprocal exponent. For binary32 with bias 127, an input with exp 127 gives
       outExp 126. */
    int64_t outExp = 2 * bias - 1 - exp;
    /* An outExp of 0 or -1 means a subnormal result: the hidden bit is shifted into the fraction,
       and shifted once more for -1. Binary32 inputs with exp 253 and 254 land here. */
    if (outExp == 0 || outExp == -1) {
        outSig = (outSig >> 1) | softfloat_bitMask64(fracWidth - 1, 1);
        if (outExp == -1) outSig >>= 1;
        outExp = 0;
    }
    return (sign << (expWidth + fracWidth)) | ((uint64_t) outExp << fracWidth) | outSig;
}

static inline uint64_t softfloat_rsqrte7Core(uint64_t val, int expWidth, int fracWidth,
                                             bool subnormal)
{
    int64_t exp = (int64_t) softfloat_bitField64(val, fracWidth, expWidth);
    uint64_t sig = softfloat_bitField64(val, 0, fracWidth);
    if (subnormal) softfloat_estimateNormSubnormal(&exp, &sig, fracWidth);
    int64_t bias = (int64_t) softfloat_bitMask64(0, expWidth - 1);
    /* Bit 6 of the index is the exponent parity, and beneath it are the top six fraction bits,
       since the square root halves the exponent. */
    unsigned idx = (unsigned) (((uint64_t) exp & 1) << 6) | (unsigned) softfloat_bitField64(sig, fracWidth - 6, 6);
    uint64_t outSig = (uint64_t) softfloat_rsqrte7Table[idx] << (fracWidth - 7);
    /* This halves the negated unbiased exponent and rebiases it. For binary32, exp 127 gives (381
       - 1 - 127) / 2 = 126. The numerator is nonnegative for every finite exp up to 2 * bias, so
       the unsigned division floors. */
    uint64_t outExp = (uint64_t) (3 * bias - 1 - exp) / 2;
    return (outExp << fracWidth) | outSig;
}

#ifdef __cplusplus
}
#endif

#endif
