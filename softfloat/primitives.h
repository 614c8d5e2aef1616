/* Integer primitives of the floating-point library: leading-zero counts,
 * wide products, jamming shifts and the reciprocal estimates that seed
 * division and square root.
 *
 * A jamming right shift ORs every 1 bit shifted out into the lowest bit
 * that remains, so the lowest bit of the result is sticky. */
#ifndef SOFTFLOAT_PRIMITIVES_H
#define SOFTFLOAT_PRIMITIVES_H

#include <stdbool.h>
#include <stdint.h>

#include "primitive_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned __int128 softfloat_u128;

static inline softfloat_u128 softfloat_u128From(struct uint128 a)
{
    return ((softfloat_u128) a.v64 << 64) | a.v0;
}

static inline struct uint128 softfloat_u128To(softfloat_u128 a)
{
    struct uint128 z;
    z.v64 = (uint64_t) (a >> 64);
    z.v0 = (uint64_t) a;
    return z;
}

/*----------------------------------------------------------------------------
| Leading zeros.  softfloat_countLeadingZeros8[i] is 8 minus the bit length
| of i (8 for i = 0).
*----------------------------------------------------------------------------*/
extern const uint_least8_t softfloat_countLeadingZeros8[256];
uint_fast8_t softfloat_countLeadingZeros16(uint16_t a);
uint_fast8_t softfloat_countLeadingZeros32(uint32_t a);
uint_fast8_t softfloat_countLeadingZeros64(uint64_t a);

/*----------------------------------------------------------------------------
| Shifts.  Distances are unbounded unless stated.
*----------------------------------------------------------------------------*/
static inline uint32_t softfloat_shiftRightJam32(uint32_t a, uint_fast16_t dist)
{
    return (dist < 31) ? a >> dist | ((uint32_t) (a << (-dist & 31)) != 0) : (a != 0);
}

static inline uint64_t softfloat_shiftRightJam64(uint64_t a, uint_fast32_t dist)
{
    return (dist < 63) ? a >> dist | ((uint64_t) (a << (-dist & 63)) != 0) : (a != 0);
}

/* dist must be 1 to 63. */
static inline uint64_t softfloat_shortShiftRightJam64(uint64_t a, uint_fast8_t dist)
{
    return a >> dist | ((a & (((uint_fast64_t) 1 << dist) - 1)) != 0);
}

/* Shifts the 64-bit value a with its extra word right by dist. */
struct uint64_extra softfloat_shiftRightJam64Extra(uint64_t a, uint64_t extra, uint_fast32_t dist);

/* Distances of 127 and more leave only the sticky bit. */
struct uint128 softfloat_shiftRightJam128(uint64_t a64, uint64_t a0, uint_fast32_t dist);

/* dist must be 0 to 63 (ShortShiftLeft) or 1 to 63 (ShortShiftRight*). */
static inline struct uint128 softfloat_shortShiftLeft128(uint64_t a64, uint64_t a0, uint_fast8_t dist)
{
    return softfloat_u128To(((softfloat_u128) a64 << 64 | a0) << dist);
}

static inline struct uint128 softfloat_shortShiftRight128(uint64_t a64, uint64_t a0, uint_fast8_t dist)
{
    return softfloat_u128To(((softfloat_u128) a64 << 64 | a0) >> dist);
}

static inline struct uint128 softfloat_shortShiftRightJam128(uint64_t a64, uint64_t a0, uint_fast8_t dist)
{
    softfloat_u128 a = (softfloat_u128) a64 << 64 | a0;
    softfloat_u128 lost = a & (((softfloat_u128) 1 << dist) - 1);
    return softfloat_u128To(a >> dist | (lost != 0));
}

/* Left shift of any distance below 128. */
static inline struct uint128 softfloat_shiftLeft128(uint64_t a64, uint64_t a0, uint_fast32_t dist)
{
    return softfloat_u128To(((softfloat_u128) a64 << 64 | a0) << dist);
}

/*----------------------------------------------------------------------------
| 128-bit arithmetic and comparisons.
*----------------------------------------------------------------------------*/
static inline struct uint128 softfloat_add128(uint64_t a64, uint64_t a0, uint64_t b64, uint64_t b0)
{
    return softfloat_u128To(((softfloat_u128) a64 << 64 | a0) + ((softfloat_u128) b64 << 64 | b0));
}

static inline struct uint128 softfloat_sub128(uint64_t a64, uint64_t a0, uint64_t b64, uint64_t b0)
{
    return softfloat_u128To(((softfloat_u128) a64 << 64 | a0) - ((softfloat_u128) b64 << 64 | b0));
}

static inline bool softfloat_eq128(uint64_t a64, uint64_t a0, uint64_t b64, uint64_t b0)
{
    return a64 == b64 && a0 == b0;
}

static inline bool softfloat_le128(uint64_t a64, uint64_t a0, uint64_t b64, uint64_t b0)
{
    return a64 < b64 || (a64 == b64 && a0 <= b0);
}

static inline bool softfloat_lt128(uint64_t a64, uint64_t a0, uint64_t b64, uint64_t b0)
{
    return a64 < b64 || (a64 == b64 && a0 < b0);
}

/* Unsigned 64x64 -> 128-bit product. */
struct uint128 softfloat_mul64To128(uint64_t a, uint64_t b);

/* Low 128 bits of the 128x32-bit product. */
static inline struct uint128 softfloat_mul128By32(uint64_t a64, uint64_t a0, uint32_t b)
{
    return softfloat_u128To(((softfloat_u128) a64 << 64 | a0) * b);
}

/*----------------------------------------------------------------------------
| Estimates.
|
| softfloat_approxRecip32_1(a): a has bit 31 set and stands for A = a / 2^31
| in [1, 2); returns floor((2^63 - 1) / a), an estimate of 2^32 / A that is
| never above it and less than one unit below it.
|
| softfloat_approxRecipSqrt32_1(oddExpA, a): a has bit 31 set; A = a / 2^31
| in [1, 2) when oddExpA is 1 and A = a / 2^30 in [2, 4) when it is 0.
| Returns floor(2^32 / sqrt(A)), capped at 0xFFFFFFFF (the value for A = 1).
| The estimate starts from the 16-entry seed tables below, indexed by the
| exponent parity and the three leading fraction bits.
*----------------------------------------------------------------------------*/
#define softfloat_approxRecip32_1(a) \
    ((uint32_t) (UINT64_C(0x7FFFFFFFFFFFFFFF) / (uint32_t) (a)))
uint32_t softfloat_approxRecipSqrt32_1(unsigned int oddExpA, uint32_t a);

/* Reciprocal seed: for the four leading fraction bits i of A in [1, 2) and
 * the next 16 fraction bits f, 1k0s[i] - ((1k1s[i] * f) >> 20) approximates
 * 2^16 / A (the first entry is capped at 0xFFFF). */
extern const uint16_t softfloat_approxRecip_1k0s[16];
extern const uint16_t softfloat_approxRecip_1k1s[16];
/* Reciprocal-square-root seed: index (oddExpA << 3) | the three leading
 * fraction bits of A (A in [1, 2) when oddExpA is 1, in [2, 4) when it is 0);
 * with the next 16 fraction bits f, 1k0s[i] - ((1k1s[i] * f) >> 19)
 * approximates 2^16 / sqrt(A). */
extern const uint16_t softfloat_approxRecipSqrt_1k0s[16];
extern const uint16_t softfloat_approxRecipSqrt_1k1s[16];

#ifdef __cplusplus
}
#endif

#endif
