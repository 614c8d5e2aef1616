/* Integer primitives: leading zeros, wide products, jamming shifts and the
 * reciprocal estimates. */
#include "primitives.h"

/* The table is filled in runs that double in length: index 0 gets 8, 1 gets 7, 2 to 3 get 6, 4 to
   7 get 5, and so on until 128 to 255 get 0. So 0x20 maps to 2. */
const uint_least8_t softfloat_countLeadingZeros8[256] = {
#define Z4(n) n, n, n, n
#define Z16(n) Z4(n), Z4(n), Z4(n), Z4(n)
    8, 7, 6, 6, Z4(5), Z4(4), Z4(4),
    Z16(3),
    Z16(2), Z16(2),
    Z16(1), Z16(1), Z16(1), Z16(1),
    Z16(0), Z16(0), Z16(0), Z16(0), Z16(0), Z16(0), Z16(0), Z16(0)
#undef Z16
#undef Z4
};

/* If the high byte is nonzero, the count is taken within it; otherwise 8 is added for it and the
   low byte is looked up. For example, 0x0010 gives 8 + 3 = 11, and 0 gives 16. */
uint_fast8_t softfloat_countLeadingZeros16(uint16_t a)
{
    uint_fast8_t count = 8;
    if (a >= 0x100) {
        count = 0;
        a >>= 8;
    }
    return count + softfloat_countLeadingZeros8[a];
}

/* Shifts the value left until its highest nonzero byte reaches the top, adding 16 and then 8 for
   each shift, and finishes with the table. For example, 1 gives 16 + 8 + 7 = 31, and 0 gives 16 +
   8 + 8 = 32. */
uint_fast8_t softfloat_countLeadingZeros32(uint32_t a)
{
    uint_fast8_t count = 0;
    if (a < 0x10000) {
        count = 16;
        a <<= 16;
    }
    if (a < 0x1000000) {
        count += 8;
        a <<= 8;
    }
    return count + softfloat_countLeadingZeros8[a >> 24];
}

/* Falls back to the low half when the high half is zero, then narrows the same way as the 32-bit
   count. For example, 0 gives 32 + 16 + 8 + 8 = 64. */
uint_fast8_t softfloat_countLeadingZeros64(uint64_t a)
{
    uint_fast8_t count = 0;
    uint32_t a32 = (uint32_t) (a >> 32);
    if (!a32) {
        count = 32;
        a32 = (uint32_t) a;
    }
    if (a32 < 0x10000) {
        count += 16;
        a32 <<= 16;
    }
    if (a32 < 0x1000000) {
        count += 8;
        a32 <<= 8;
    }
    return count + softfloat_countLeadingZeros8[a32 >> 24];
}

struct uint128 softfloat_mul64To128(uint64_t a, uint64_t b)
{
    return softfloat_u128To((softfloat_u128) a * b);
}

struct uint128 softfloat_shiftRightJam128(uint64_t a64, uint64_t a0, uint_fast32_t dist)
{
    softfloat_u128 a = (softfloat_u128) a64 << 64 | a0;
    /* From a distance of 127 on, at most the sticky bit can remain, so only whether any bit was
       set is returned. */
    if (dist >= 127)
        return softfloat_u128To(a != 0);
    /* Zero is handled apart because the lost-bit expression below would need a shift by 128. */
    if (dist == 0)
        return softfloat_u128To(a);
    softfloat_u128 lost = a << (128 - dist);
    return softfloat_u128To(a >> dist | (lost != 0));
}

struct uint64_extra softfloat_shiftRightJam64Extra(uint64_t a, uint64_t extra, uint_fast32_t dist)
{
    struct uint64_extra z;
    if (dist == 0) {
        z.v = a;
        z.extra = extra;
    } else if (dist < 64) {
        z.v = a >> dist;
        /* The bits leaving a become the top of the extra word, and the old extra word collapses
           into its sticky bit. For example, a = 5 and dist = 1 give v = 2 and an extra word with
           bit 63 set, which weighs one half. */
        z.extra = a << (64 - dist) | (extra != 0);
    } else {
        z.v = 0;
        /* At exactly 64, all of a moves into extra; beyond that, only a sticky bit remains. */
        z.extra = (dist == 64) ? a | (extra != 0) : ((a | extra) != 0);
    }
    return z;
}

const uint16_t softfloat_approxRecip_1k0s[16] = {
    65535, 61681, 58254, 55188, 52429, 49932, 47663, 45590,
    43691, 41943, 40330, 38836, 37449, 36158, 34953, 33825
};
const uint16_t softfloat_approxRecip_1k1s[16] = {
    61681, 54828, 49056, 44151, 39946, 36314, 33157, 30394,
    27962, 25811, 23899, 22192, 20662, 19284, 18040, 16913
};
/* By the index built below, the first eight entries serve even parity (A in [2, 4)) and the last
   eight serve odd parity (A in [1, 2)). */
const uint16_t softfloat_approxRecipSqrt_1k0s[16] = {
    46341, 43691, 41449, 39520, 37837, 36353, 35030, 33843,
    65535, 61788, 58617, 55889, 53510, 51411, 49541, 47861
};
const uint16_t softfloat_approxRecipSqrt_1k1s[16] = {
    21202, 17936, 15431, 13460, 11875, 10579, 9503, 8597,
    29985, 25366, 21823, 19035, 16794, 14961, 13439, 12158
};

/* floor(sqrt(n)) by Newton's iteration from an estimate x0 (any x0 > 0). */
static uint64_t isqrt64From(uint64_t n, uint64_t x)
{
    /* Zero is returned at once because the iteration from it would step x down to 0 and then
       divide by it. */
    if (n == 0)
        return 0;
    /* One step from any positive estimate lands at or above the root; from
     * there the iteration decreases monotonically to it. */
    x = (uint64_t) (((softfloat_u128) x + n / x) >> 1);
    for (;;) {
        /* The sum is formed in 128 bits so that x + n / x cannot wrap when x is near 2^64. */
        uint64_t y = (uint64_t) (((softfloat_u128) x + n / x) >> 1);
        if (y >= x)
            break;
        x = y;
    }
    /* x is now floor(sqrt(n)) or, after the first step, at most one above. */
    while ((softfloat_u128) x * x > n)
        --x;
    /* These two loops make the result exact: after them, x * x <= n < (x + 1) * (x + 1). */
    while ((softfloat_u128) (x + 1) * (x + 1) <= n)
        ++x;
    return x;
}

uint32_t softfloat_approxRecipSqrt32_1(unsigned int oddExpA, uint32_t a)
{
    oddExpA &= 1;
    /* 2^64 / A, with A = a / 2^31 (odd) or a / 2^30 (even). */
    softfloat_u128 target = ((softfloat_u128) 1 << (oddExpA ? 95 : 94)) / a;
    /* With odd parity and a = 2^31, that is A = 1, the quotient is exactly 2^64 and does not fit,
       so the capped value is returned. Even parity gives at most 2^63. */
    if (target >> 64)
        return 0xFFFFFFFF;
    /* The parity goes in bit 3, and bits 30 to 28 of a, the three bits below the leading one, go
       beneath it. */
    unsigned index = (oddExpA << 3) | ((a >> 28) & 7);
    uint32_t f = (a >> 12) & 0xFFFF;
    /* The seed estimates 2^16 / sqrt(A). Shifted left by 16, it becomes a starting guess at the
       scale of the root of target, which is 2^32 / sqrt(A). */
    uint32_t seed = softfloat_approxRecipSqrt_1k0s[index]
                    - ((softfloat_approxRecipSqrt_1k1s[index] * f) >> 19);
    uint64_t r = isqrt64From((uint64_t) target, (uint64_t) seed << 16);
    return r > 0xFFFFFFFF ? 0xFFFFFFFF : (uint32_t) r;
}
