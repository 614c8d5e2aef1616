/* Internal routines shared by every format of the floating-point library:
 * field access on raw encodings, normalisation, rounding and packing,
 * magnitude addition, fused multiply-add, integer rounding and the integer
 * primitives (leading zeros, wide products, jamming shifts, estimates).
 *
 * Round-pack conventions: the exponent passed is one less than the biased
 * exponent of a normal result (the hidden bit is added into the exponent
 * field when the significand is packed); low significand bits below the last
 * place are round bits, the lowest of them sticky.
 *   softfloat_roundPackToF16: 16-bit significand, hidden bit 14, 4 round bits
 *   softfloat_roundPackToF32: 32-bit significand, hidden bit 30, 7 round bits
 *   softfloat_roundPackToF64: 64-bit significand, hidden bit 62, 10 round bits
 */
#ifndef SOFTFLOAT_INTERNALS_H
#define SOFTFLOAT_INTERNALS_H

#include "primitives.h"
#include "specialize.h"

#ifdef __cplusplus
extern "C" {
#endif

/*----------------------------------------------------------------------------
| Field access on raw encodings.
*----------------------------------------------------------------------------*/
#define signF16UI(a) ((bool) ((uint16_t) (a) >> 15))
#define expF16UI(a) ((int_fast8_t) ((a) >> 10) & 0x1F)
#define fracF16UI(a) ((a) & 0x03FF)
#define packToF16UI(sign, exp, sig) \
    (((uint16_t) (sign) << 15) + ((uint16_t) (exp) << 10) + (sig))
#define isNaNF16UI(a) ((~(a) & 0x7C00) == 0 && ((a) & 0x03FF))

#define signBF16UI(a) ((bool) ((uint16_t) (a) >> 15))
#define expBF16UI(a) ((int_fast16_t) ((a) >> 7) & 0xFF)
#define fracBF16UI(a) ((a) & 0x07F)
#define packToBF16UI(sign, exp, sig) \
    (((uint16_t) (sign) << 15) + ((uint16_t) (exp) << 7) + (sig))
#define isNaNBF16UI(a) ((~(a) & 0x7F80) == 0 && ((a) & 0x007F))

#define signF32UI(a) ((bool) ((uint32_t) (a) >> 31))
#define expF32UI(a) ((int_fast16_t) ((a) >> 23) & 0xFF)
#define fracF32UI(a) ((a) & 0x007FFFFF)
#define packToF32UI(sign, exp, sig) \
    (((uint32_t) (sign) << 31) + ((uint32_t) (exp) << 23) + (sig))
#define isNaNF32UI(a) ((~(a) & 0x7F800000) == 0 && ((a) & 0x007FFFFF))

#define signF64UI(a) ((bool) ((uint64_t) (a) >> 63))
#define expF64UI(a) ((int_fast16_t) ((a) >> 52) & 0x7FF)
#define fracF64UI(a) ((a) & UINT64_C(0x000FFFFFFFFFFFFF))
#define packToF64UI(sign, exp, sig) \
    ((uint64_t) (((uint_fast64_t) (sign) << 63) + ((uint_fast64_t) (exp) << 52) + (sig)))
#define isNaNF64UI(a) \
    ((~(a) & UINT64_C(0x7FF0000000000000)) == 0 && ((a) & UINT64_C(0x000FFFFFFFFFFFFF)))

#define signF128UI64(a64) ((bool) ((uint64_t) (a64) >> 63))
#define expF128UI64(a64) ((int_fast32_t) ((a64) >> 48) & 0x7FFF)
#define fracF128UI64(a64) ((a64) & UINT64_C(0x0000FFFFFFFFFFFF))
#define packToF128UI64(sign, exp, sig64) \
    (((uint_fast64_t) (sign) << 63) + ((uint_fast64_t) (exp) << 48) + (sig64))
#define isNaNF128UI(a64, a0) \
    (((~(a64) & UINT64_C(0x7FFF000000000000)) == 0) \
     && ((a0) || ((a64) & UINT64_C(0x0000FFFFFFFFFFFF))))

/* Exponent and significand of a normalised subnormal. */
struct exp8_sig16 { int_fast8_t exp; uint_fast16_t sig; };
struct exp16_sig32 { int_fast16_t exp; uint_fast32_t sig; };
struct exp16_sig64 { int_fast16_t exp; uint_fast64_t sig; };
struct exp32_sig128 { int_fast32_t exp; struct uint128 sig; };

/*----------------------------------------------------------------------------
| Rounding to a floating-point format honours softfloat_roundingMode (with
| round-to-odd at SOFTFLOAT_ROUND_ODD; unknown values round toward zero) and
| softfloat_detectTininess.
*----------------------------------------------------------------------------*/
/* Shared rounding core of every format whose significand fits a 64-bit word:
 * sig has its hidden bit at bit 62 and fracBits fraction bits below it; the
 * 62 - fracBits bits below those are round bits.  maxExp is the all-ones
 * exponent field (0x1F, 0xFF, 0x7FF).  Returns the raw encoding. */
uint64_t softfloat_roundPackGeneric(bool sign, int_fast32_t exp, uint64_t sig,
                                    unsigned fracBits, int_fast32_t maxExp);

float16_t softfloat_roundPackToF16(bool sign, int_fast16_t exp, uint_fast16_t sig);
float32_t softfloat_roundPackToF32(bool sign, int_fast16_t exp, uint_fast32_t sig);
float64_t softfloat_roundPackToF64(bool sign, int_fast16_t exp, uint_fast64_t sig);
float16_t softfloat_normRoundPackToF16(bool sign, int_fast16_t exp, uint_fast16_t sig);
float32_t softfloat_normRoundPackToF32(bool sign, int_fast16_t exp, uint_fast32_t sig);
float64_t softfloat_normRoundPackToF64(bool sign, int_fast16_t exp, uint_fast64_t sig);

struct exp8_sig16 softfloat_normSubnormalF16Sig(uint_fast16_t sig);
struct exp16_sig32 softfloat_normSubnormalF32Sig(uint_fast32_t sig);
struct exp16_sig64 softfloat_normSubnormalF64Sig(uint_fast64_t sig);

/* Magnitude sum and difference of two raw encodings; the sum takes the sign
 * of a, the difference the sign of the larger magnitude (signZ is the sign of
 * a for binary64). */
float16_t softfloat_addMagsF16(uint_fast16_t uiA, uint_fast16_t uiB);
float16_t softfloat_subMagsF16(uint_fast16_t uiA, uint_fast16_t uiB);
float32_t softfloat_addMagsF32(uint_fast32_t uiA, uint_fast32_t uiB);
float32_t softfloat_subMagsF32(uint_fast32_t uiA, uint_fast32_t uiB);
float64_t softfloat_addMagsF64(uint_fast64_t uiA, uint_fast64_t uiB, bool signZ);
float64_t softfloat_subMagsF64(uint_fast64_t uiA, uint_fast64_t uiB, bool signZ);

/* Fused multiply-add operation codes. */
enum {
    softfloat_mulAdd_subC    = 1,  /* a*b - c */
    softfloat_mulAdd_subProd = 2   /* -(a*b) + c */
};
float16_t softfloat_mulAddF16(uint_fast16_t uiA, uint_fast16_t uiB, uint_fast16_t uiC, uint_fast8_t op);
float32_t softfloat_mulAddF32(uint_fast32_t uiA, uint_fast32_t uiB, uint_fast32_t uiC, uint_fast8_t op);
float64_t softfloat_mulAddF64(uint_fast64_t uiA, uint_fast64_t uiB, uint_fast64_t uiC, uint_fast8_t op);

/*----------------------------------------------------------------------------
| Rounding to integers.  The interpreter variant rounds to odd under
| softfloat_round_odd; the ISA-simulator variant truncates under it.
|   32-bit results: sig is the magnitude with 12 fraction bits (jammed); it
|   must be below 2^63.
|   64-bit results: sig is the integer magnitude, sigExtra the fraction word
|   (bit 63 weighs one half, lower bits sticky).
| Out-of-range results raise invalid and return the overflow constants.
*----------------------------------------------------------------------------*/
int_fast32_t softfloat_roundToI32(bool sign, uint_fast64_t sig, uint_fast8_t roundingMode, bool exact);
uint_fast32_t softfloat_roundToUI32(bool sign, uint_fast64_t sig, uint_fast8_t roundingMode, bool exact);
int_fast64_t softfloat_roundToI64(bool sign, uint_fast64_t sig, uint_fast64_t sigExtra,
                                  uint_fast8_t roundingMode, bool exact);
uint_fast64_t softfloat_roundToUI64(bool sign, uint_fast64_t sig, uint_fast64_t sigExtra,
                                    uint_fast8_t roundingMode, bool exact);

#ifdef __cplusplus
}
#endif

#endif
