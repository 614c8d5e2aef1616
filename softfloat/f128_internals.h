/* Internal routines of the binary128 format: rounding and packing, the
 * magnitude sum and difference, the fused multiply-add and the 128- and
 * 256-bit integer helpers they share.
 *
 * Round-pack input: a 113-bit significand in two words with the hidden bit
 * at bit 48 of the high word, an exponent one less than the biased exponent
 * of a normal result, and an extra word holding the bits below the last
 * place (bit 63 weighs one half of the last place, lower bits are sticky).
 *
 * 256-bit values are four 64-bit words, least significant first. */
#ifndef SOFTFLOAT_F128_INTERNALS_H
#define SOFTFLOAT_F128_INTERNALS_H

#include "internals.h"

#ifdef __cplusplus
extern "C" {
#endif

float128_t softfloat_roundPackToF128(bool sign, int_fast32_t exp, uint_fast64_t sig64,
                                     uint_fast64_t sig0, uint_fast64_t sigExtra);
float128_t softfloat_normRoundPackToF128(bool sign, int_fast32_t exp, uint_fast64_t sig64,
                                         uint_fast64_t sig0);
struct exp32_sig128 softfloat_normSubnormalF128Sig(uint_fast64_t sig64, uint_fast64_t sig0);

float128_t softfloat_addMagsF128(uint_fast64_t uiA64, uint_fast64_t uiA0, uint_fast64_t uiB64,
                                 uint_fast64_t uiB0, bool signZ);
float128_t softfloat_subMagsF128(uint_fast64_t uiA64, uint_fast64_t uiA0, uint_fast64_t uiB64,
                                 uint_fast64_t uiB0, bool signZ);
float128_t softfloat_mulAddF128(uint_fast64_t uiA64, uint_fast64_t uiA0, uint_fast64_t uiB64,
                                uint_fast64_t uiB0, uint_fast64_t uiC64, uint_fast64_t uiC0,
                                uint_fast8_t op);

/* Shifts the 128-bit value right into the extra word; every bit shifted out
 * of the extra word is ORed into its lowest bit. */
struct uint128_extra softfloat_shiftRightJam128Extra(uint64_t a64, uint64_t a0, uint64_t extra,
                                                     uint_fast32_t dist);

/* 128 x 128 -> 256-bit unsigned product. */
void softfloat_mul128To256M(uint64_t a64, uint64_t a0, uint64_t b64, uint64_t b0, uint64_t *zPtr);
/* 256-bit sum and difference, modulo 2^256. */
void softfloat_add256M(const uint64_t *aPtr, const uint64_t *bPtr, uint64_t *zPtr);
void softfloat_sub256M(const uint64_t *aPtr, const uint64_t *bPtr, uint64_t *zPtr);
/* Jamming right shift; distances of 256 and more leave only the sticky bit. */
void softfloat_shiftRightJam256M(const uint64_t *aPtr, uint_fast32_t dist, uint64_t *zPtr);

/* Rounds the non-zero value m * 2^e (m a 256-bit integer) to binary128. */
float128_t softfloat_roundWideToF128(bool sign, int_fast32_t e, const uint64_t *mPtr);

static inline float128_t softfloat_packF128(uint_fast64_t ui64, uint_fast64_t ui0)
{
    float128_t z;
    z.v[0] = ui0;
    z.v[1] = ui64;
    return z;
}

/* The default NaN as a value, raising invalid for a signalling operand. */
static inline float128_t softfloat_propagateNaNF128(uint_fast64_t uiA64, uint_fast64_t uiA0,
                                                    uint_fast64_t uiB64, uint_fast64_t uiB0)
{
    struct uint128 n = softfloat_propagateNaNF128UI(uiA64, uiA0, uiB64, uiB0);
    return softfloat_packF128(n.v64, n.v0);
}

#ifdef __cplusplus
}
#endif

#endif
