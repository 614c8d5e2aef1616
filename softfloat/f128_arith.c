/* binary128 arithmetic: sum, difference, product, fused multiply-add,
 * quotient and square root, each correctly rounded once. */
#include "softfloat.h"

#if SOFTFLOAT_ISASIM_VARIANT

#include "f128_internals.h"

typedef softfloat_u128 u128;

/* Subtracting this constant from a biased exponent gives the power of two of a significand's
   lowest bit when the hidden bit sits at 112. For example, 1.0 has exp 16383 and sig 2^112, and
   2^112 * 2^(16383 - 16495) = 1. */
#define F128_BIAS_SHIFT 16495 /* bias 16383 plus the 112 fraction bits */

/* This is the minuend for negating a 256-bit difference as 0 - z modulo 2^256. */
static const uint64_t zero256[4] = {0, 0, 0, 0};

/* Unpacked finite operand: value = sig * 2^(exp - 16495); exp is 1 for
 * subnormals, whose significand has no hidden bit. */
static inline u128 fracF128(uint_fast64_t ui64, uint_fast64_t ui0)
{
    return (u128) fracF128UI64(ui64) << 64 | ui0;
}

static inline float128_t defaultNaNF128(void)
{
    return softfloat_packF128(defaultNaNF128UI64, defaultNaNF128UI0);
}

/* Raises invalid before returning the default NaN. It is used for inf - inf, inf * 0, 0 / 0, inf /
   inf and the square root of a value below zero. */
static inline float128_t invalidF128(void)
{
    softfloat_raiseFlags(softfloat_flag_invalid);
    return defaultNaNF128();
}

/* Places the 256-bit value m into z, shifted left by dist (below 256;
 * negative: right, jamming). */
static void place256(const uint64_t *m, int_fast32_t dist, uint64_t *z)
{
    /* Each output word joins input word i - words with the top bits of the word below it. Bits
       pushed past word 3 are lost, so callers keep the shifted value under 2^256. For example,
       dist 70 gives words 1 and bits 6, so z[3] = m[2] << 6 | m[1] >> 58. */
    if (dist >= 0) {
        uint_fast32_t words = (uint_fast32_t) dist >> 6, bits = (uint_fast32_t) dist & 63;
        for (int i = 3; i >= 0; --i) {
            int src = i - (int) words;
            uint64_t hi = src >= 0 ? m[src] : 0;
            uint64_t lo = src - 1 >= 0 ? m[src - 1] : 0;
            /* The bits == 0 case stays separate because shifting a 64-bit word by 64 is undefined
               in C. */
            z[i] = bits ? (hi << bits) | (lo >> (64 - bits)) : hi;
        }
    } else {
        /* Shifts right by -dist bits. Any bit shifted out is ORed into the lowest bit, so rounding
           still sees the value as inexact. */
        softfloat_shiftRightJam256M(m, (uint_fast32_t) -dist, z);
    }
}

/* The same for a 128-bit significand. */
static void place128(u128 sig, int_fast32_t dist, uint64_t *z)
{
    /* The low word comes first, matching the least-significant-first layout of 256-bit values. */
    const uint64_t w[4] = {(uint64_t) sig, (uint64_t) (sig >> 64), 0, 0};
    place256(w, dist, z);
}

static bool lt256(const uint64_t *a, const uint64_t *b)
{
    /* Unsigned compare from the most significant word down; equal values give false. */
    for (int i = 3; i >= 0; --i) {
        if (a[i] != b[i]) return a[i] < b[i];
    }
    return false;
}

static bool isZero256(const uint64_t *a)
{
    return !(a[0] | a[1] | a[2] | a[3]);
}

/* Significand with hidden bit of a finite non-zero operand, normalised. */
static u128 normSig(int_fast32_t *exp, uint_fast64_t ui64, uint_fast64_t ui0)
{
    /* A subnormal is left to the normalising routine, which also replaces *exp with the exponent
       matching the shifted significand. */
    if (*exp == 0) {
        struct exp32_sig128 n = softfloat_normSubnormalF128Sig(fracF128UI64(ui64), ui0);
        *exp = n.exp;
        return softfloat_u128From(n.sig);
    }
    /* A normal operand keeps its biased exponent, and the hidden bit is set at 112. */
    return fracF128(ui64, ui0) | (u128) 1 << 112;
}

/* Aligns two finite magnitudes in a 256-bit frame: the one of larger
 * exponent gets its leading bit at 240, the other is jammed on alignment. */
static void alignPair(int_fast32_t expA, u128 sigA, int_fast32_t expB, u128 sigB,
                      uint64_t *a, uint64_t *b, int_fast32_t *eFrame)
{
    /* Example: with expA 16400 and expB 16390, a shifts by 128 (bit 112 to 240) and b by 118
       (leading bit at 230). A gap above 128 makes the distance negative, so b is jammed right. The
       frame exponent keeps the value: sigA * 2^128 * 2^(expA - 16495 - 128) = sigA * 2^(expA -
       16495). */
    int_fast32_t expMax = expA > expB ? expA : expB;
    place128(sigA, 128 - (expMax - expA), a);
    place128(sigB, 128 - (expMax - expB), b);
    *eFrame = expMax - F128_BIAS_SHIFT - 128;
}

/* Unlike normSig, this leaves a subnormal unnormalised and a zero as sig 0. alignPair shifts by
   exponent difference alone, so neither needs a leading bit. */
static void unpackFinite(uint_fast64_t ui64, uint_fast64_t ui0, int_fast32_t *exp, u128 *sig)
{
    *exp = expF128UI64(ui64);
    *sig = fracF128(ui64, ui0);
    if (*exp) *sig |= (u128) 1 << 112;
    else *exp = 1;
}

float128_t softfloat_addMagsF128(uint_fast64_t uiA64, uint_fast64_t uiA0, uint_fast64_t uiB64,
                                 uint_fast64_t uiB0, bool signZ)
{
    int_fast32_t expA = expF128UI64(uiA64), expB = expF128UI64(uiB64);
    u128 fracA = fracF128(uiA64, uiA0), fracB = fracF128(uiB64, uiB0);
    /* A is tested first, but B's NaN is checked inside, so any NaN wins over an infinity. inf +
       inf of the same sign gives that infinity. */
    if (expA == 0x7FFF) {
        if (fracA || (expB == 0x7FFF && fracB)) {
            return softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
        }
        return softfloat_packF128(packToF128UI64(signZ, 0x7FFF, 0), 0);
    }
    if (expB == 0x7FFF) {
        if (fracB) return softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
        return softfloat_packF128(packToF128UI64(signZ, 0x7FFF, 0), 0);
    }
    /* Two zeros give the zero of the common sign, so -0 + -0 stays -0. This also keeps a zero
       value away from roundWideToF128, which needs a non-zero input. */
    if (!expA && !fracA && !expB && !fracB) {
        return softfloat_packF128(packToF128UI64(signZ, 0, 0), 0);
    }
    u128 sigA, sigB;
    unpackFinite(uiA64, uiA0, &expA, &sigA);
    unpackFinite(uiB64, uiB0, &expB, &sigB);
    uint64_t a[4], b[4], z[4];
    int_fast32_t e;
    alignPair(expA, sigA, expB, sigB, a, b, &e);
    /* Each aligned term is below 2^241, so the sum fits 256 bits with no carry lost. */
    softfloat_add256M(a, b, z);
    return softfloat_roundWideToF128(signZ, e, z);
}

float128_t softfloat_subMagsF128(uint_fast64_t uiA64, uint_fast64_t uiA0, uint_fast64_t uiB64,
                                 uint_fast64_t uiB0, bool signZ)
{
    int_fast32_t expA = expF128UI64(uiA64), expB = expF128UI64(uiB64);
    u128 fracA = fracF128(uiA64, uiA0), fracB = fracF128(uiB64, uiB0);
    if (expA == 0x7FFF) {
        if (fracA || (expB == 0x7FFF && fracB)) {
            return softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
        }
        /* Both are infinite and their magnitudes are being subtracted, so this is inf - inf and
           invalid. */
        if (expB == 0x7FFF) return invalidF128();
        return softfloat_packF128(packToF128UI64(signZ, 0x7FFF, 0), 0);
    }
    if (expB == 0x7FFF) {
        if (fracB) return softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
        /* A finite magnitude minus an infinite one is an infinity carrying the opposite of signZ. */
        return softfloat_packF128(packToF128UI64(!signZ, 0x7FFF, 0), 0);
    }
    u128 sigA, sigB;
    unpackFinite(uiA64, uiA0, &expA, &sigA);
    unpackFinite(uiB64, uiB0, &expB, &sigB);
    uint64_t a[4], b[4], z[4];
    int_fast32_t e;
    alignPair(expA, sigA, expB, sigB, a, b, &e);
    /* The smaller aligned magnitude is always subtracted, so z is non-negative. When B is larger
       the sign flips; for example, 1 - 3 gives magnitude 2 with signZ inverted. */
    if (lt256(a, b)) {
        softfloat_sub256M(b, a, z);
        signZ = !signZ;
    } else {
        softfloat_sub256M(a, b, z);
    }
    /* Exact cancellation, 0 - 0 included, gives +0, or -0 when rounding toward negative. */
    if (isZero256(z)) {
        return softfloat_packF128(
            packToF128UI64(softfloat_roundingMode == softfloat_round_min, 0, 0), 0);
    }
    return softfloat_roundWideToF128(signZ, e, z);
}

float128_t f128_add(float128_t a, float128_t b)
{
    /* Equal signs add magnitudes. Unequal signs subtract B's magnitude from A's, with A's sign as
       the provisional result sign. */
    bool signA = signF128UI64(a.v[1]), signB = signF128UI64(b.v[1]);
    if (signA == signB) return softfloat_addMagsF128(a.v[1], a.v[0], b.v[1], b.v[0], signA);
    return softfloat_subMagsF128(a.v[1], a.v[0], b.v[1], b.v[0], signA);
}

float128_t f128_sub(float128_t a, float128_t b)
{
    /* Negating B swaps which magnitude routine each sign case needs, compared with f128_add. */
    bool signA = signF128UI64(a.v[1]), signB = signF128UI64(b.v[1]);
    if (signA == signB) return softfloat_subMagsF128(a.v[1], a.v[0], b.v[1], b.v[0], signA);
    return softfloat_addMagsF128(a.v[1], a.v[0], b.v[1], b.v[0], signA);
}

float128_t f128_mul(float128_t a, float128_t b)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0], uiB64 = b.v[1], uiB0 = b.v[0];
    bool signZ = signF128UI64(uiA64) ^ signF128UI64(uiB64);
    int_fast32_t expA = expF128UI64(uiA64), expB = expF128UI64(uiB64);
    u128 fracA = fracF128(uiA64, uiA0), fracB = fracF128(uiB64, uiB0);
    /* A NaN in either operand comes first. Otherwise infinity times zero is invalid, and infinity
       times any non-zero value is an infinity signed by the XOR of the signs. */
    if (expA == 0x7FFF || expB == 0x7FFF) {
        if ((expA == 0x7FFF && fracA) || (expB == 0x7FFF && fracB)) {
            return softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
        }
        bool otherZero = (expA == 0x7FFF) ? (!expB && !fracB) : (!expA && !fracA);
        if (otherZero) return invalidF128();
        return softfloat_packF128(packToF128UI64(signZ, 0x7FFF, 0), 0);
    }
    /* With both operands finite, a zero operand gives a zero carrying the product's sign. */
    if ((!expA && !fracA) || (!expB && !fracB)) {
        return softfloat_packF128(packToF128UI64(signZ, 0, 0), 0);
    }
    u128 sigA = normSig(&expA, uiA64, uiA0), sigB = normSig(&expB, uiB64, uiB0);
    uint64_t p[4];
    /* Both significands lead at bit 112, so the exact 256-bit product leads at bit 224 or 225. */
    softfloat_mul128To256M((uint64_t) (sigA >> 64), (uint64_t) sigA, (uint64_t) (sigB >> 64),
                           (uint64_t) sigB, p);
    /* Traced: sigA * 2^(expA - 16495) * sigB * 2^(expB - 16495) = p * 2^(expA + expB - 2*16495).
       Nothing is rounded before this single call. */
    return softfloat_roundWideToF128(signZ, expA + expB - 2 * F128_BIAS_SHIFT, p);
}

float128_t softfloat_mulAddF128(uint_fast64_t uiA64, uint_fast64_t uiA0, uint_fast64_t uiB64,
                                uint_fast64_t uiB0, uint_fast64_t uiC64, uint_fast64_t uiC0,
                                uint_fast8_t op)
{
    /* subProd negates the product and subC negates the addend. Everything after works only on
       these effective signs. */
    bool signProd = signF128UI64(uiA64) ^ signF128UI64(uiB64) ^ (op == softfloat_mulAdd_subProd);
    bool signC = signF128UI64(uiC64) ^ (op == softfloat_mulAdd_subC);
    int_fast32_t expA = expF128UI64(uiA64), expB = expF128UI64(uiB64), expC = expF128UI64(uiC64);
    u128 fracA = fracF128(uiA64, uiA0), fracB = fracF128(uiB64, uiB0), fracC = fracF128(uiC64, uiC0);

    if ((expA == 0x7FFF && fracA) || (expB == 0x7FFF && fracB)) {
        /* Product operands first, then the addend. */
        float128_t n = softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
        return softfloat_propagateNaNF128(n.v[1], n.v[0], uiC64, uiC0);
    }
    /* With no NaN among A and B, an infinite product is invalid when the other factor is zero. */
    if (expA == 0x7FFF || expB == 0x7FFF) {
        bool otherZero = (expA == 0x7FFF) ? (!expB && !fracB) : (!expA && !fracA);
        if (otherZero) {
            /* inf * 0 is invalid even with a quiet NaN addend; a signalling
             * addend is checked as well. */
            softfloat_raiseFlags(softfloat_flag_invalid);
            return softfloat_propagateNaNF128(defaultNaNF128UI64, defaultNaNF128UI0, uiC64, uiC0);
        }
        /* A finite addend is absorbed by the infinite product and a NaN addend propagates. An
           infinity of equal sign is returned; one of opposite sign is inf - inf and invalid. */
        uint_fast64_t infZ64 = packToF128UI64(signProd, 0x7FFF, 0);
        if (expC != 0x7FFF) return softfloat_packF128(infZ64, 0);
        if (fracC) return softfloat_propagateNaNF128(infZ64, 0, uiC64, uiC0);
        if (signProd == signC) return softfloat_packF128(infZ64, 0);
        return invalidF128();
    }
    /* Here the product is finite, so an infinite addend decides the result. */
    if (expC == 0x7FFF) {
        if (fracC) return softfloat_propagateNaNF128(0, 0, uiC64, uiC0);
        return softfloat_packF128(packToF128UI64(signC, 0x7FFF, 0), 0);
    }
    bool zeroC = !expC && !fracC;
    /* A zero product returns the addend exactly, with its possibly negated sign. If the addend is
       also zero, equal signs keep that sign; opposite signs give +0, or -0 when rounding toward
       negative. */
    if ((!expA && !fracA) || (!expB && !fracB)) {
        if (zeroC) {
            bool sign = (signProd == signC) ? signC
                                            : (softfloat_roundingMode == softfloat_round_min);
            return softfloat_packF128(packToF128UI64(sign, 0, 0), 0);
        }
        /* The original expC is still valid here because normSig has not yet run on C. */
        return softfloat_packF128(packToF128UI64(signC, expC, fracF128UI64(uiC64)), uiC0);
    }

    u128 sigA = normSig(&expA, uiA64, uiA0), sigB = normSig(&expB, uiB64, uiB0);
    uint64_t prod[4];
    softfloat_mul128To256M((uint64_t) (sigA >> 64), (uint64_t) sigA, (uint64_t) (sigB >> 64),
                           (uint64_t) sigB, prod);
    /* The product is exact: value prod * 2^eP with its leading bit at 224
     * or 225. */
    int_fast32_t eP = expA + expB - 2 * F128_BIAS_SHIFT;
    /* A zero addend means the exact product is rounded directly, with no alignment. */
    if (zeroC) return softfloat_roundWideToF128(signProd, eP, prod);

    u128 sigC = normSig(&expC, uiC64, uiC0);
    int_fast32_t eC = expC - F128_BIAS_SHIFT;
    /* Bit 225 of the product is bit 33 of word 3, so this picks which of the two possible leading
       positions is set. */
    int_fast32_t topP = (prod[3] >> 33) ? 225 : 224;
    /* Exponent of the leading bit of each term; the larger goes to bit 253
     * of the frame, leaving room for the carry of the sum. */
    int_fast32_t tP = topP + eP, tC = 112 + eC;
    /* Example: tP = 10 and tC = 4 give frameLow = -243. The product's leading bit lands at 253 and
       the addend's at 247. A far smaller term gets a negative shift and is jammed. Bits 254 and
       255 stay free, so the sum stays below 2^255. */
    int_fast32_t frameLow = (tP > tC ? tP : tC) - 253;
    uint64_t p[4], c[4], z[4];
    place256(prod, eP - frameLow, p);
    place128(sigC, eC - frameLow, c);
    bool signZ = signProd;
    if (signProd == signC) {
        softfloat_add256M(p, c, z);
    } else {
        softfloat_sub256M(p, c, z);
        /* The subtraction runs before the compare. When p < c, z has wrapped modulo 2^256, and the
           negation below undoes that. */
        if (lt256(p, c)) {
            /* Negative difference: negate it and take the addend's sign. */
            softfloat_sub256M(zero256, z, z);
            signZ = signC;
        } else if (isZero256(z)) {
            return softfloat_packF128(
                packToF128UI64(softfloat_roundingMode == softfloat_round_min, 0, 0), 0);
        }
    }
    /* z * 2^frameLow is the exact sum, or a jammed one, and this is the operation's only rounding. */
    return softfloat_roundWideToF128(signZ, frameLow, z);
}

float128_t f128_mulAdd(float128_t a, float128_t b, float128_t c)
{
    return softfloat_mulAddF128(a.v[1], a.v[0], b.v[1], b.v[0], c.v[1], c.v[0], 0);
}

float128_t f128_div(float128_t a, float128_t b)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0], uiB64 = b.v[1], uiB0 = b.v[0];
    bool signZ = signF128UI64(uiA64) ^ signF128UI64(uiB64);
    int_fast32_t expA = expF128UI64(uiA64), expB = expF128UI64(uiB64);
    u128 fracA = fracF128(uiA64, uiA0), fracB = fracF128(uiB64, uiB0);
    /* NaN operands propagate first. inf / inf is invalid, and inf / finite is an infinity with the
       XOR sign. */
    if (expA == 0x7FFF) {
        if (fracA) return softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
        if (expB == 0x7FFF) {
            if (fracB) return softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
            return invalidF128();
        }
        return softfloat_packF128(packToF128UI64(signZ, 0x7FFF, 0), 0);
    }
    if (expB == 0x7FFF) {
        if (fracB) return softfloat_propagateNaNF128(uiA64, uiA0, uiB64, uiB0);
        /* A finite value divided by infinity gives a signed zero. */
        return softfloat_packF128(packToF128UI64(signZ, 0, 0), 0);
    }
    /* 0 / 0 is invalid. Any other finite dividend over zero raises the divide-by-zero (infinite)
       flag and gives a signed infinity. */
    if (!expB && !fracB) {
        if (!expA && !fracA) return invalidF128();
        softfloat_raiseFlags(softfloat_flag_infinite);
        return softfloat_packF128(packToF128UI64(signZ, 0x7FFF, 0), 0);
    }
    if (!expA && !fracA) return softfloat_packF128(packToF128UI64(signZ, 0, 0), 0);
    u128 sigA = normSig(&expA, uiA64, uiA0), sigB = normSig(&expB, uiB64, uiB0);
    /* The biases cancel, so A / B = (sigA / sigB) * 2^(expA - expB). */
    int_fast32_t e = expA - expB;
    /* Doubling a smaller dividend puts sigA / sigB in [1, 2), so the first quotient bit is 1. For
       example, 1.0 / 1.5 becomes 2.0 / 1.5 and e drops by 1. */
    if (sigA < sigB) {
        sigA <<= 1;
        --e;
    }
    /* Restoring division: 116 quotient bits, the first of them 1, and an
     * exact remainder for the sticky bit. */
    u128 q = 0, rem = sigA;
    /* Before each test rem < 2 * sigB < 2^114, so the shift never overflows. After 116 steps q =
       floor(sigA / sigB * 2^115). */
    for (int i = 0; i < 116; ++i) {
        q <<= 1;
        if (rem >= sigB) {
            rem -= sigB;
            q |= 1;
        }
        rem <<= 1;
    }
    /* m = 2q plus a sticky bit for any non-zero remainder. So m is about sigA / sigB * 2^116, and
       m * 2^(e - 116) is the quotient. */
    uint64_t m[4] = {(uint64_t) (q << 1) | (rem != 0), (uint64_t) (q >> 63), 0, 0};
    return softfloat_roundWideToF128(signZ, e - 116, m);
}

float128_t f128_sqrt(float128_t a)
{
    uint_fast64_t uiA64 = a.v[1], uiA0 = a.v[0];
    bool signA = signF128UI64(uiA64);
    int_fast32_t expA = expF128UI64(uiA64);
    u128 fracA = fracF128(uiA64, uiA0);
    /* A NaN propagates, sqrt(+inf) returns +inf, and sqrt(-inf) is invalid. */
    if (expA == 0x7FFF) {
        if (fracA) return softfloat_propagateNaNF128(uiA64, uiA0, 0, 0);
        if (!signA) return a;
        return invalidF128();
    }
    /* Both zeros return unchanged, so sqrt(-0) = -0. Any other value below zero is invalid. */
    if (!expA && !fracA) return a;
    if (signA) return invalidF128();
    u128 sig = normSig(&expA, uiA64, uiA0);
    /* value = sig * 2^E; make E even, then take the integer root of
     * sig * 2^118 (116 root bits) with an exact remainder. */
    int_fast32_t E = expA - F128_BIAS_SHIFT;
    /* Doubling sig makes an odd E even without loss; sig then leads at bit 112 or 113. */
    if (E & 1) {
        sig <<= 1;
        --E;
    }
    uint64_t rad[4];
    /* rad = sig * 2^118 < 2^232, so 116 bit pairs (bits 0 to 231) cover it, and its root lies in
       [2^115, 2^116). */
    place128(sig, 118, rad);
    u128 root = 0, rem = 0;
    /* This is the digit-by-digit root. Each step brings down the next pair and appends a 1 bit
       when rem >= 4*root + 1. rem stays at most 2*root, so it fits 128 bits even after the shift. */
    for (int i = 115; i >= 0; --i) {
        uint_fast32_t bit = (uint_fast32_t) (2 * i);
        uint64_t pair = (rad[bit >> 6] >> (bit & 63)) & 3;
        rem = (rem << 2) | pair;
        u128 trial = (root << 2) | 1;
        if (rem >= trial) {
            rem -= trial;
            root = (root << 1) | 1;
        } else {
            root <<= 1;
        }
    }
    uint64_t m[4] = {(uint64_t) (root << 1) | (rem != 0), (uint64_t) (root >> 63), 0, 0};
    /* Traced: sqrt(sig * 2^E) = sqrt(rad) * 2^((E - 118) / 2) = (m / 2) * 2^((E - 118) / 2). E -
       118 is even, so the division is exact. */
    return softfloat_roundWideToF128(false, (E - 118) / 2 - 1, m);
}

#endif
