/* Format-independent cores of the binary16, binary32 and binary64
 * operations.  Every finite operand is unpacked to sign * sig * 2^scale;
 * an operation forms its exact result (or the exact result truncated with a
 * sticky bit far below the last place) in a 128-bit integer and rounds it
 * once through softfloat_roundPackGeneric. */
#include "fp_generic.h"

/* The values read as fraction width, sign position, all-ones exponent, bias and default NaN,
   matching how unpack and the helpers use them. */
const struct softfloat_core_format softfloat_core_formatF16 = { 10, 15, 0x1F, 15, defaultNaNF16UI };
const struct softfloat_core_format softfloat_core_formatF32 = { 23, 31, 0xFF, 127, defaultNaNF32UI };
const struct softfloat_core_format softfloat_core_formatF64 = { 52, 63, 0x7FF, 1023, defaultNaNF64UI };

/* Round-to-odd is honoured by roundToInt only when SOFTFLOAT_ROUND_ODD equals 6. */
#define ODD_TO_INTEGER (SOFTFLOAT_ROUND_ODD == 6)

enum softfloat_core_class { CLS_ZERO, CLS_FINITE, CLS_INF, CLS_NAN };

struct softfloat_core_value {
    enum softfloat_core_class cls;
    bool sign;
    bool signalling;     /* signalling NaN */
    int_fast32_t scale;  /* finite: value = sig * 2^scale */
    uint64_t sig;
};

typedef softfloat_u128 u128;

/* Subnormals get the same scale as exponent 1, but without the hidden bit. Example binary32 with
   exponent 0x81 and fraction 0: sig = 2^23 and scale = 129 - 127 - 23 = -21, so the value is 4. */
static struct softfloat_core_value unpack(const struct softfloat_core_format *f, uint64_t ui)
{
    struct softfloat_core_value v;
    const uint64_t fracMask = ((uint64_t) 1 << f->fracBits) - 1;
    const int_fast32_t exp = (int_fast32_t) ((ui >> f->fracBits) & (uint64_t) f->maxExp);
    const uint64_t frac = ui & fracMask;
    v.sign = (ui >> f->signPos) & 1;
    v.signalling = false;
    v.scale = 0;
    v.sig = 0;
    if (exp == f->maxExp) {
        v.cls = frac ? CLS_NAN : CLS_INF;
        /* A NaN is signalling when the top fraction bit is clear. */
        v.signalling = frac && !(frac >> (f->fracBits - 1));
    } else if (exp == 0) {
        v.cls = frac ? CLS_FINITE : CLS_ZERO;
        v.sig = frac;
        v.scale = 1 - f->bias - (int_fast32_t) f->fracBits;
    } else {
        v.cls = CLS_FINITE;
        v.sig = frac | ((uint64_t) 1 << f->fracBits);
        v.scale = exp - f->bias - (int_fast32_t) f->fracBits;
    }
    return v;
}

static uint64_t signBit(const struct softfloat_core_format *f, bool sign)
{
    return (uint64_t) sign << f->signPos;
}

static uint64_t magMask(const struct softfloat_core_format *f)
{
    return ((uint64_t) 1 << f->signPos) - 1;
}

static uint64_t zeroUI(const struct softfloat_core_format *f, bool sign)
{
    return signBit(f, sign);
}

static uint64_t infUI(const struct softfloat_core_format *f, bool sign)
{
    return signBit(f, sign) | ((uint64_t) f->maxExp << f->fracBits);
}

/* The sum of x and -x: +0 except in round_min. */
static uint64_t exactZeroUI(const struct softfloat_core_format *f)
{
    return zeroUI(f, softfloat_roundingMode == softfloat_round_min);
}

static uint64_t invalidUI(const struct softfloat_core_format *f)
{
    softfloat_raiseFlags(softfloat_flag_invalid);
    return f->defaultNaN;
}

/* Returns the default NaN, never an operand's payload. Invalid is raised only for a signalling
   operand. */
static uint64_t nanUI(const struct softfloat_core_format *f, bool anySignalling)
{
    if (anySignalling)
        softfloat_raiseFlags(softfloat_flag_invalid);
    return f->defaultNaN;
}

static int msb64(uint64_t a)
{
    return 63 - softfloat_countLeadingZeros64(a);
}

/* The input must be non-zero. */
static int msb128(u128 a)
{
    uint64_t hi = (uint64_t) (a >> 64);
    return hi ? 64 + msb64(hi) : msb64((uint64_t) a);
}

static u128 shiftRightJam(u128 a, int_fast32_t dist)
{
    struct uint128 z = softfloat_shiftRightJam128((uint64_t) (a >> 64), (uint64_t) a,
                                                  (uint_fast32_t) dist);
    return softfloat_u128From(z);
}

/* Rounds sign * mag * 2^scale (mag non-zero) to the format. */
static uint64_t roundMag(const struct softfloat_core_format *f, bool sign, int_fast32_t scale, u128 mag)
{
    int m = msb128(mag);
    uint64_t sig = (m > 62) ? (uint64_t) shiftRightJam(mag, m - 62) : (uint64_t) mag << (62 - m);
    /* The exponent passed is one below the biased exponent of the leading bit. Example: mag 1 at
       scale 0 in binary32 passes 126. */
    return softfloat_roundPackGeneric(sign, scale + m + f->bias - 1, sig, f->fracBits, f->maxExp);
}

/* Rounded sum of two non-zero signed magnitudes magA * 2^scaleA and
 * magB * 2^scaleB, each of at most 120 significant bits.  Both are aligned
 * with their leading bit at bit 125; the smaller is shifted right with a
 * sticky bit, which stays far below the result's last place. */
static uint64_t addCore(const struct softfloat_core_format *f, bool signA, int_fast32_t scaleA, u128 magA,
                        bool signB, int_fast32_t scaleB, u128 magB)
{
    int shiftA = 125 - msb128(magA), shiftB = 125 - msb128(magB);
    magA <<= shiftA;
    scaleA -= shiftA;
    magB <<= shiftB;
    scaleB -= shiftB;
    /* After alignment both leading bits are at 125, so the larger scale also means the magnitude
       that is larger or equal. It becomes A. */
    if (scaleA < scaleB) {
        bool s = signA;
        signA = signB;
        signB = s;
        int_fast32_t e = scaleA;
        scaleA = scaleB;
        scaleB = e;
        u128 m = magA;
        magA = magB;
        magB = m;
    }
    /* The distance can be large; jamming keeps a sticky bit so rounding still sees the lost part. */
    magB = shiftRightJam(magB, scaleA - scaleB);
    if (signA == signB)
        return roundMag(f, signA, scaleA, magA + magB);
    /* Exact cancellation gives the mode-dependent zero, not a rounded value. */
    if (magA == magB)
        return exactZeroUI(f);
    if (magA > magB)
        return roundMag(f, signA, scaleA, magA - magB);
    return roundMag(f, signB, scaleA, magB - magA);
}

/* Operand signs are ignored and signZ is the result sign. A zero operand returns the other
   unchanged with signZ, and two zeros give zero with signZ. */
uint64_t softfloat_core_addMags(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool signZ)
{
    struct softfloat_core_value a = unpack(f, uiA), b = unpack(f, uiB);
    if (a.cls == CLS_NAN || b.cls == CLS_NAN)
        return nanUI(f, a.signalling || b.signalling);
    if (a.cls == CLS_INF || b.cls == CLS_INF)
        return infUI(f, signZ);
    if (a.cls == CLS_ZERO)
        return (uiB & magMask(f)) | signBit(f, signZ);
    if (b.cls == CLS_ZERO)
        return (uiA & magMask(f)) | signBit(f, signZ);
    return addCore(f, signZ, a.scale, a.sig, signZ, b.scale, b.sig);
}

/* Computes |A| - |B| with A taken as signZ. Infinity minus infinity is invalid. */
uint64_t softfloat_core_subMags(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool signZ)
{
    struct softfloat_core_value a = unpack(f, uiA), b = unpack(f, uiB);
    if (a.cls == CLS_NAN || b.cls == CLS_NAN)
        return nanUI(f, a.signalling || b.signalling);
    if (a.cls == CLS_INF)
        return (b.cls == CLS_INF) ? invalidUI(f) : infUI(f, signZ);
    if (b.cls == CLS_INF)
        return infUI(f, !signZ);
    if (a.cls == CLS_ZERO && b.cls == CLS_ZERO)
        return exactZeroUI(f);
    /* 0 - B returns B's magnitude with the sign opposite to signZ. */
    if (a.cls == CLS_ZERO)
        return (uiB & magMask(f)) | signBit(f, !signZ);
    if (b.cls == CLS_ZERO)
        return (uiA & magMask(f)) | signBit(f, signZ);
    return addCore(f, signZ, a.scale, a.sig, !signZ, b.scale, b.sig);
}

/* subtract flips B's sign first. Example: 3 - (-2) gives equal signs and goes to addMags with sign
   0. */
uint64_t softfloat_core_add(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool subtract)
{
    bool signA = (uiA >> f->signPos) & 1;
    bool signB = ((uiB >> f->signPos) & 1) ^ subtract;
    return (signA == signB) ? softfloat_core_addMags(f, uiA, uiB, signA) : softfloat_core_subMags(f, uiA, uiB, signA);
}

uint64_t softfloat_core_mul(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB)
{
    struct softfloat_core_value a = unpack(f, uiA), b = unpack(f, uiB);
    bool sign = a.sign ^ b.sign;
    if (a.cls == CLS_NAN || b.cls == CLS_NAN)
        return nanUI(f, a.signalling || b.signalling);
    if (a.cls == CLS_INF || b.cls == CLS_INF)
        return (a.cls == CLS_ZERO || b.cls == CLS_ZERO) ? invalidUI(f) : infUI(f, sign);
    if (a.cls == CLS_ZERO || b.cls == CLS_ZERO)
        return zeroUI(f, sign);
    /* Significands of at most 53 bits give a product of at most 106 bits, which is exact in 128
       bits. */
    return roundMag(f, sign, a.scale + b.scale, (u128) a.sig * b.sig);
}

uint64_t softfloat_core_mulAdd(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, uint64_t uiC,
                   uint_fast8_t op)
{
    struct softfloat_core_value a = unpack(f, uiA), b = unpack(f, uiB), c = unpack(f, uiC);
    /* subProd negates the product and subC negates the addend. */
    bool signProd = a.sign ^ b.sign ^ (op == softfloat_mulAdd_subProd);
    bool signC = c.sign ^ (op == softfloat_mulAdd_subC);
    /* The product's operands first, then the addend: a signalling addend
     * raises invalid even when the product is already a NaN. */
    if (a.cls == CLS_NAN || b.cls == CLS_NAN)
        return nanUI(f, a.signalling || b.signalling || c.signalling);
    if (a.cls == CLS_INF || b.cls == CLS_INF) {
        /* Infinity times zero is invalid whatever the addend. */
        if (a.cls == CLS_ZERO || b.cls == CLS_ZERO)
            return invalidUI(f);
        if (c.cls == CLS_NAN)
            return nanUI(f, c.signalling);
        if (c.cls == CLS_INF && signC != signProd)
            return invalidUI(f);
        return infUI(f, signProd);
    }
    if (c.cls == CLS_NAN)
        return nanUI(f, c.signalling);
    if (c.cls == CLS_INF)
        return infUI(f, signC);
    /* With a zero product, two zero terms of equal sign keep that sign; opposite signs give the
       mode-dependent zero. */
    if (a.cls == CLS_ZERO || b.cls == CLS_ZERO) {
        if (c.cls == CLS_ZERO)
            return (signProd == signC) ? zeroUI(f, signC) : exactZeroUI(f);
        return (uiC & magMask(f)) | signBit(f, signC);
    }
    u128 product = (u128) a.sig * b.sig;
    int_fast32_t scaleProd = a.scale + b.scale;
    if (c.cls == CLS_ZERO)
        return roundMag(f, signProd, scaleProd, product);
    /* The product has at most 106 bits, within addCore's 120-bit limit. */
    return addCore(f, signProd, scaleProd, product, signC, c.scale, c.sig);
}

uint64_t softfloat_core_div(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB)
{
    struct softfloat_core_value a = unpack(f, uiA), b = unpack(f, uiB);
    bool sign = a.sign ^ b.sign;
    if (a.cls == CLS_NAN || b.cls == CLS_NAN)
        return nanUI(f, a.signalling || b.signalling);
    if (a.cls == CLS_INF)
        return (b.cls == CLS_INF) ? invalidUI(f) : infUI(f, sign);
    if (b.cls == CLS_INF)
        return zeroUI(f, sign);
    if (b.cls == CLS_ZERO) {
        if (a.cls == CLS_ZERO)
            return invalidUI(f);
        softfloat_raiseFlags(softfloat_flag_infinite);
        return infUI(f, sign);
    }
    if (a.cls == CLS_ZERO)
        return zeroUI(f, sign);
    /* Both significands with their leading bit at bit 63: the quotient of
     * a * 2^64 by b has 64 or 65 bits; a non-zero remainder is sticky. */
    int shiftA = 63 - msb64(a.sig), shiftB = 63 - msb64(b.sig);
    uint64_t sigA = a.sig << shiftA, sigB = b.sig << shiftB;
    u128 num = (u128) sigA << 64;
    /* sigA / sigB lies in (1/2, 2), so q lies in (2^63, 2^65) and fits. */
    u128 q = num / sigB;
    u128 r = num - q * sigB;
    /* The sticky bit in bit 0 is far below the last place of any of these formats. */
    q |= (r != 0);
    return roundMag(f, sign, (a.scale - shiftA) - (b.scale - shiftB) - 64, q);
}

/* floor(sqrt(n)) for n with its leading bit at bit 123 or 124; *rem is
 * n - root^2.  The reciprocal square root estimate of the top 32 bits gives
 * the root to about 31 bits; one Newton step with an exact division brings
 * it within a few units, and the remainder settles the last ones. */
static uint64_t isqrt128(u128 n, u128 *rem)
{
    const int m = msb128(n);
    const int k = m - 31;
    const uint32_t top = (uint32_t) (n >> k);
    /* n = A * 2^(k + s) with A = top / 2^s, s = 30 (A in [2, 4)) or 31
     * (A in [1, 2)) so that k + s is even; sqrt(n) = n / sqrt(A) / 2^t. */
    const unsigned oddExp = k & 1;
    const int t = (k + (oddExp ? 31 : 30)) / 2;
    const uint64_t r = softfloat_approxRecipSqrt32_1(oddExp, top);  /* 2^32 / sqrt(A) */
    const uint64_t n64 = (uint64_t) (n >> 61);
    /* Scales the reciprocal estimate by the top bits of n to get a first root of about 31 correct
       bits. */
    uint64_t x = (uint64_t) (((u128) n64 * r) >> (t - 29));
    /* One Newton step, x = (x + n/x) / 2. */
    x = (uint64_t) (((u128) x + n / x) >> 1);
    /* These loops fix the last units so that x = floor(sqrt(n)) exactly. */
    while ((u128) x * x > n)
        --x;
    while ((u128) (x + 1) * (x + 1) <= n)
        ++x;
    *rem = n - (u128) x * x;
    return x;
}

uint64_t softfloat_core_sqrt(const struct softfloat_core_format *f, uint64_t uiA)
{
    struct softfloat_core_value a = unpack(f, uiA);
    if (a.cls == CLS_NAN)
        return nanUI(f, a.signalling);
    /* ±0 is returned as is, keeping -0. */
    if (a.cls == CLS_ZERO)
        return uiA;
    if (a.sign)
        return invalidUI(f);
    /* Only +infinity reaches here; its root is itself. */
    if (a.cls == CLS_INF)
        return uiA;
    uint64_t sig = a.sig;
    int_fast32_t scale = a.scale;
    /* An even scale makes halving it exact. Example: scale -21 becomes sig << 1 at scale -22. */
    if (scale & 1) {
        sig <<= 1;
        --scale;
    }
    /* An even shift that puts the leading bit at bit 123 or 124, so the
     * root has 62 or 63 bits. */
    int shift = (124 - msb64(sig)) & ~1;
    u128 rem;
    uint64_t root = isqrt128((u128) sig << shift, &rem);
    /* A non-zero remainder sets a sticky bit. */
    root |= (rem != 0);
    /* scale and shift are both even, so the halving is exact. */
    return roundMag(f, false, (scale - shift) / 2, root);
}

uint64_t softfloat_core_roundToInt(const struct softfloat_core_format *f, uint64_t uiA, uint_fast8_t mode, bool exact)
{
    const int_fast32_t exp = (int_fast32_t) ((uiA >> f->fracBits) & (uint64_t) f->maxExp);
    const uint64_t fracMask = ((uint64_t) 1 << f->fracBits) - 1;
    const bool sign = (uiA >> f->signPos) & 1;
    const bool odd = ODD_TO_INTEGER && mode == softfloat_round_odd;

    if (exp == f->maxExp) {
        struct softfloat_core_value a = unpack(f, uiA);
        /* Infinity is already integral and is returned unchanged. */
        return (a.cls == CLS_NAN) ? nanUI(f, a.signalling) : uiA;
    }
    /* From exponent bias + fracBits up, no fraction bits remain; zeros are integral too. */
    if (exp >= f->bias + (int_fast32_t) f->fracBits || !(uiA & magMask(f)))
        return uiA;
    if (exp < f->bias) {
        /* Non-zero magnitude below 1. */
        const uint64_t one = (uint64_t) f->bias << f->fracBits;
        uint64_t z = 0;
        /* A non-zero magnitude below 1 is never an integer, so the result is always inexact. */
        if (exact)
            softfloat_raiseFlags(softfloat_flag_inexact);
        if (mode == softfloat_round_near_even) {
            /* exp of bias - 1 means [0.5, 1). Exactly 0.5 ties to 0 (even); anything above goes to
               1. */
            if (exp == f->bias - 1 && (uiA & fracMask))
                z = one;
        } else if (mode == softfloat_round_near_maxMag) {
            if (exp == f->bias - 1)
                z = one;
        } else if (mode == softfloat_round_min) {
            z = sign ? one : 0;
        } else if (mode == softfloat_round_max) {
            z = sign ? 0 : one;
        } else if (odd) {
            z = one;
        }
        return signBit(f, sign) | z;
    }
    /* lastBit is the encoding's units place. Example binary32 2.5 (0x40200000): lastBit = 1 << 22.
       near_even adds 1 << 21, giving 0x40400000; the cleared low bits mark a tie, so lastBit is
       dropped, giving 0x40000000 = 2.0. */
    const uint64_t lastBit = (uint64_t) 1 << (f->bias + (int_fast32_t) f->fracBits - exp);
    const uint64_t roundMask = lastBit - 1;
    uint64_t z = uiA;
    if (mode == softfloat_round_near_maxMag) {
        z += lastBit >> 1;
    } else if (mode == softfloat_round_near_even) {
        z += lastBit >> 1;
        if (!(z & roundMask))
            z &= ~lastBit;
    } else if (mode == (sign ? softfloat_round_min : softfloat_round_max)) {
        /* Rounding away from zero in the value's own direction adds just under one unit before
           truncation. A carry into the exponent gives the next power of two. */
        z += roundMask;
    }
    z &= ~roundMask;
    /* Round-to-odd sets the units bit whenever any fraction bit was lost. */
    if (odd && (uiA & roundMask))
        z |= lastBit;
    if (exact && z != uiA)
        softfloat_raiseFlags(softfloat_flag_inexact);
    return z;
}

uint64_t softfloat_core_convert(const struct softfloat_core_format *from, const struct softfloat_core_format *to, uint64_t uiA)
{
    struct softfloat_core_value a = unpack(from, uiA);
    switch (a.cls) {
    case CLS_NAN:
        return nanUI(to, a.signalling);
    case CLS_INF:
        return infUI(to, a.sign);
    case CLS_ZERO:
        return zeroUI(to, a.sign);
    default:
        /* roundMag rounds when narrowing; widening is exact. */
        return roundMag(to, a.sign, a.scale, a.sig);
    }
}

uint64_t softfloat_core_fromInt(const struct softfloat_core_format *f, bool sign, uint64_t magnitude)
{
    /* Zero always converts to +0, whatever the sign. */
    if (!magnitude)
        return zeroUI(f, false);
    return roundMag(f, sign, 0, magnitude);
}

static int64_t overflowResult(enum softfloat_core_intTarget target, bool sign)
{
    /* Every out-of-range case raises invalid before returning the target's saturation value. */
    softfloat_raiseFlags(softfloat_flag_invalid);
    switch (target) {
    case softfloat_core_toI32:
        return sign ? i32_fromNegOverflow : i32_fromPosOverflow;
    case softfloat_core_toUI32:
        return sign ? ui32_fromNegOverflow : ui32_fromPosOverflow;
    case softfloat_core_toI64:
        return sign ? i64_fromNegOverflow : i64_fromPosOverflow;
    default:
        return (int64_t) (sign ? ui64_fromNegOverflow : ui64_fromPosOverflow);
    }
}

int64_t softfloat_core_toInt(const struct softfloat_core_format *f, uint64_t uiA, enum softfloat_core_intTarget target,
                 uint_fast8_t mode, bool exact)
{
    struct softfloat_core_value a = unpack(f, uiA);
    if (a.cls == CLS_NAN)
        return overflowResult(target, false);  /* the NaN results equal these */
    if (a.cls == CLS_INF)
        return overflowResult(target, a.sign);
    if (a.cls == CLS_ZERO)
        return 0;
    uint64_t intPart, extra;
    if (a.scale >= 0) {
        /* A leading bit at 64 or above means |x| ≥ 2^64, which fits no 64-bit target. */
        if (msb64(a.sig) + a.scale >= 64)
            return overflowResult(target, a.sign);
        intPart = a.sig << a.scale;
        extra = 0;
    } else {
        /* The integer part lands in the high word and the fraction in the low word, jammed, with
           the half bit at bit 63. */
        u128 x = shiftRightJam((u128) a.sig << 64, -a.scale);
        intPart = (uint64_t) (x >> 64);
        extra = (uint64_t) x;
    }
    switch (target) {
    case softfloat_core_toI64:
        return softfloat_roundToI64(a.sign, intPart, extra, mode, exact);
    case softfloat_core_toUI64:
        return (int64_t) softfloat_roundToUI64(a.sign, intPart, extra, mode, exact);
    default: {
        /* 12 fraction bits, jammed; any integer part of 2^50 or more is out
         * of range for 32 bits and stays so after clamping. */
        uint64_t sig12 = (intPart >= ((uint64_t) 1 << 50))
                             ? (uint64_t) 1 << 62
                             : intPart << 12 | extra >> 52
                                   | ((extra & (((uint64_t) 1 << 52) - 1)) != 0);
        if (target == softfloat_core_toI32)
            return softfloat_roundToI32(a.sign, sig12, mode, exact);
        return (int64_t) softfloat_roundToUI32(a.sign, sig12, mode, exact);
    }
    }
}

bool softfloat_core_eq(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB)
{
    struct softfloat_core_value a = unpack(f, uiA), b = unpack(f, uiB);
    if (a.cls == CLS_NAN || b.cls == CLS_NAN) {
        /* Used only to raise invalid for signalling NaNs; the NaN it returns is discarded. */
        nanUI(f, a.signalling || b.signalling);
        return false;
    }
    /* Apart from identical encodings, +0 and -0 compare equal. */
    return uiA == uiB || !((uiA | uiB) & magMask(f));
}

bool softfloat_core_lt(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool signalling)
{
    struct softfloat_core_value a = unpack(f, uiA), b = unpack(f, uiB);
    if (a.cls == CLS_NAN || b.cls == CLS_NAN) {
        /* signalling makes quiet NaNs raise invalid too. */
        nanUI(f, signalling || a.signalling || b.signalling);
        return false;
    }
    if (a.sign != b.sign)
        return a.sign && ((uiA | uiB) & magMask(f));
    /* With equal signs the encodings order by magnitude; for negatives the XOR reverses that
       order. */
    return uiA != uiB && (a.sign ^ (uiA < uiB));
}

bool softfloat_core_le(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool signalling)
{
    struct softfloat_core_value a = unpack(f, uiA), b = unpack(f, uiB);
    if (a.cls == CLS_NAN || b.cls == CLS_NAN) {
        nanUI(f, signalling || a.signalling || b.signalling);
        return false;
    }
    if (a.sign != b.sign)
        return a.sign || !((uiA | uiB) & magMask(f));
    return uiA == uiB || (a.sign ^ (uiA < uiB));
}
