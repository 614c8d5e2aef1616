// Reference rounding model for the tests: rounds a binary value, exact or
// marked sticky, to a binary interchange format by the IEEE 754 rules with
// the RISC-V choices (tininess after rounding, round-to-odd), on GMP
// integers.  It shares no code with the library.
#pragma once

#include <gmpxx.h>
#include <mpfr.h>

#include <cassert>
#include <cstdint>

namespace rm {

enum Mode { RNE = 0, RTZ = 1, RDN = 2, RUP = 3, RMM = 4, ODD = 5 };
constexpr unsigned NX = 0x01, UF = 0x02, OF = 0x04, DZ = 0x08, NV = 0x10;

struct Format {
    int precision;  // significand bits, hidden bit included
    int expBits;
    long bias() const { return (1L << (expBits - 1)) - 1; }
    long emin() const { return 1 - bias(); }  // exponent of the smallest normal
    long emax() const { return bias(); }
    long maxExpField() const { return (1L << expBits) - 1; }
};

inline constexpr Format kBF16{8, 8};
inline constexpr Format kF16{11, 5};
inline constexpr Format kF32{24, 8};
inline constexpr Format kF64{53, 11};
inline constexpr Format kF128{113, 15};

struct Encoded {
    bool sign = false;
    long expField = 0;
    mpz_class frac;  // fraction field without the hidden bit
    unsigned flags = 0;
};

// Rounds M * 2^E (with the true magnitude slightly above it when sticky) to
// a multiple of 2^q.  Sets inexact; returns the rounded integer multiple.
inline mpz_class roundToGrid(bool sign, const mpz_class& M, long E, bool sticky, long q, int mode,
                             bool* inexact)
{
    long shift = q - E;
    mpz_class N, R;
    int cmpHalf;  // -1 below half, 0 exactly half, 1 above
    if (shift <= 0) {
        assert(!sticky);
        mpz_mul_2exp(N.get_mpz_t(), M.get_mpz_t(), (unsigned long) -shift);
        *inexact = false;
        cmpHalf = -1;
    } else {
        mpz_fdiv_q_2exp(N.get_mpz_t(), M.get_mpz_t(), (unsigned long) shift);
        mpz_fdiv_r_2exp(R.get_mpz_t(), M.get_mpz_t(), (unsigned long) shift);
        mpz_class half;
        mpz_setbit(half.get_mpz_t(), (unsigned long) (shift - 1));
        int c = cmp(R, half);
        if (c == 0 && sticky) c = 1;
        if (c == 0) assert(shift >= 1);
        cmpHalf = c < 0 ? -1 : (c > 0 ? 1 : 0);
        *inexact = (R != 0) || sticky;
        if (sticky) assert(shift >= 2);
    }
    if (!*inexact) return N;
    bool inc = false;
    switch (mode) {
    case RNE: inc = cmpHalf > 0 || (cmpHalf == 0 && mpz_odd_p(N.get_mpz_t())); break;
    case RMM: inc = cmpHalf >= 0; break;
    case RDN: inc = sign; break;
    case RUP: inc = !sign; break;
    case ODD: mpz_setbit(N.get_mpz_t(), 0); break;
    default: break;  // toward zero, and any unknown mode
    }
    if (inc) N += 1;
    return N;
}

inline long bitLength(const mpz_class& m) { return (long) mpz_sizeinbase(m.get_mpz_t(), 2); }

// value = (-1)^sign * M * 2^E, M > 0; sticky: the true magnitude lies
// strictly between M * 2^E and (M + 1) * 2^E (M must then carry at least
// two bits below the rounding position).
inline Encoded roundToFormat(bool sign, const mpz_class& M, long E, bool sticky, Format f, int mode)
{
    assert(M > 0);
    Encoded z;
    z.sign = sign;
    long p = f.precision;
    long eTop = bitLength(M) - 1 + E;
    long q = eTop - (p - 1);
    if (q < f.emin() - (p - 1)) q = f.emin() - (p - 1);
    bool inexact;
    mpz_class N = roundToGrid(sign, M, E, sticky, q, mode, &inexact);
    if (bitLength(N) > p) {  // carry out of the significand
        N >>= 1;
        q += 1;
    }
    if (inexact) z.flags |= NX;
    if (N != 0 && bitLength(N) - 1 + q > f.emax()) {
        z.flags |= OF | NX;
        bool toInf = mode == RNE || mode == RMM || (mode == RUP && !sign) || (mode == RDN && sign);
        if (toInf) {
            z.expField = f.maxExpField();
            z.frac = 0;
        } else {
            z.expField = f.maxExpField() - 1;
            z.frac = 0;
            mpz_class ones;
            mpz_setbit(ones.get_mpz_t(), (unsigned long) (p - 1));
            z.frac = ones - 1;
        }
        return z;
    }
    if (eTop < f.emin() && inexact) {
        // Tininess after rounding: round with an unbounded exponent range.
        bool dummy;
        long qu = eTop - (p - 1);
        mpz_class Nu = roundToGrid(sign, M, E, sticky, qu, mode, &dummy);
        long topU = bitLength(Nu) - 1 + qu;
        if (topU < f.emin()) z.flags |= UF;
    }
    if (N == 0) {
        z.expField = 0;
        z.frac = 0;
    } else if (bitLength(N) == p) {
        z.expField = q + (p - 1) + f.bias();
        mpz_class hidden;
        mpz_setbit(hidden.get_mpz_t(), (unsigned long) (p - 1));
        z.frac = N - hidden;
    } else {
        z.expField = 0;
        z.frac = N;
    }
    return z;
}

inline uint64_t pack64(const Encoded& z, Format f)
{
    return ((uint64_t) z.sign << (f.precision - 1 + f.expBits)) |
           ((uint64_t) z.expField << (f.precision - 1)) | (uint64_t) mpz_get_ui(z.frac.get_mpz_t());
}

// High and low words of a binary128 encoding.
inline void pack128(const Encoded& z, uint64_t* hi, uint64_t* lo)
{
    mpz_class low, high;
    mpz_fdiv_r_2exp(low.get_mpz_t(), z.frac.get_mpz_t(), 64);
    mpz_fdiv_q_2exp(high.get_mpz_t(), z.frac.get_mpz_t(), 64);
    *lo = mpz_get_ui(low.get_mpz_t());
    *hi = ((uint64_t) z.sign << 63) | ((uint64_t) z.expField << 48) | mpz_get_ui(high.get_mpz_t());
}

// Rounds a finite non-zero MPFR value (computed toward zero at a precision
// well above the format's, with ternary t) to the format.
inline Encoded roundMpfr(const mpfr_t x, int ternary, Format f, int mode)
{
    mpz_class M;
    long E = mpfr_get_z_2exp(M.get_mpz_t(), x);
    bool sign = M < 0;
    if (sign) M = -M;
    return roundToFormat(sign, M, E, ternary != 0, f, mode);
}

}  // namespace rm
