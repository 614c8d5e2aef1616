/*
 * Computes reference results for the floating-point operations under test, as result bits plus
 * exception flags. The exact path first settles special operands by explicit rules. It then forms
 * each finite result exactly with MPFR or GMP and sends every non-zero one through roundExact.
 * roundExact rounds to the target format in any of the modes and detects tininess after rounding.
 * The host path runs the same operation on native types inside a HostEnv, which sets the rounding
 * mode and clears flags for that one call. modelToInt and modelRoundToInt derive integer results
 * by rounding the exact double value with host functions.
 */
#include "oracle.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <gmpxx.h>
#include <mpfr.h>

namespace oracle {

// The buffer fits a full 64-bit hex value and the two-digit flags.
std::string describe(const Result &r)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "bits 0x%llx flags 0x%02x",
                  static_cast<unsigned long long>(r.bits), r.flags);
    return buf;
}

const char *opName(Op op)
{
    switch (op) {
    case Op::Add: return "add";
    case Op::Sub: return "sub";
    case Op::Mul: return "mul";
    case Op::Div: return "div";
    case Op::Sqrt: return "sqrt";
    case Op::MulAdd: return "mulAdd";
    }
    // Values outside the enum fall through to "?".
    return "?";
}

namespace {

//----------------------------------------------------------------------------
// Exact rounder: rounds (-1)^sign * M * 2^E (M > 0) to the format.  When
// sticky is set the true magnitude lies strictly between M * 2^E and
// (M + 1) * 2^E, and M carries at least two bits below the format's last
// place, so the rounding is still exact.
//----------------------------------------------------------------------------
struct Rounded {
    // The rounded significand, counted in units of 2^q of the roundAt call that produced it.
    mpz_class n;
    // Set when the value was not exactly n units, including when only sticky marks a discarded
    // part.
    bool inexact;
};

// q is the exponent of the last kept place, so the result stands for n * 2^q. Example: M = 11
// (binary 1011), E = 0 and q = 2 give shift 2, n = 2 and rem = 3 against half = 2. So above holds,
// and mode 0 returns n = 3, that is 12.
Rounded roundAt(const mpz_class &M, long E, bool sticky, long q, bool sign, int mode)
{
    Rounded r;
    // When the last place is at or below E, M shifts left with no loss. A sticky bit here would
    // mean a part finer than the last place was dropped, which is rejected.
    if (E >= q) {
        if (sticky)
            throw std::logic_error("sticky bit at or above the last place");
        r.n = M << static_cast<unsigned long>(E - q);
        r.inexact = false;
        return r;
    }
    unsigned long shift = static_cast<unsigned long>(q - E);
    mpz_class rem;
    mpz_fdiv_q_2exp(r.n.get_mpz_t(), M.get_mpz_t(), shift);
    mpz_fdiv_r_2exp(rem.get_mpz_t(), M.get_mpz_t(), shift);
    // shift is at least 1 here, so half is 2^(shift-1), the weight of the first dropped bit.
    mpz_class half = mpz_class(1) << (shift - 1);
    bool above = rem > half || (rem == half && sticky);
    bool tie = rem == half && !sticky;
    r.inexact = rem != 0 || sticky;
    bool up = false;
    switch (mode) {
    // Mode 0 breaks ties to an even n and mode 4 breaks them upward in magnitude. Modes 2 and 3
    // step the magnitude up only when the sign makes that the mode's direction.
    case 0: up = above || (tie && mpz_odd_p(r.n.get_mpz_t())); break;
    case 4: up = above || tie; break;
    case 2: up = r.inexact && sign; break;
    case 3: up = r.inexact && !sign; break;
    // Round to odd keeps the truncated n and forces its low bit when anything was dropped, so n =
    // 2 with a remainder becomes 3, while n = 3 stays 3.
    case kOdd:
        if (r.inexact)
            r.n |= 1;
        break;
    default: break;  // toward zero
    }
    if (up)
        r.n += 1;
    return r;
}

// Lays out a rounded value in the format's fields and sets the flags. Example for a format with
// fracBits 23 and bias 127: M = 1 and E = 0 give e = 0 and q = -23, so n = 2^23, the hidden bit.
// Then biased = 127, and the bits are 127 << 23 with a zero fraction.
Result roundExact(const Format &f, bool sign, const mpz_class &M, long E, bool sticky, int mode)
{
    const long p = f.fracBits + 1;
    const long emin = 1 - f.bias;
    const long maxBiased = (1L << f.expBits) - 1;
    const uint64_t signBits = sign ? f.signBit() : 0;
    // e is the exponent of M's leading bit, floor(log2 M) + E.
    const long e = static_cast<long>(mpz_sizeinbase(M.get_mpz_t(), 2)) - 1 + E;

    Result res;
    // Tininess after rounding: round to p bits with an unbounded exponent.
    Rounded unbounded = roundAt(M, E, sticky, e - f.fracBits, sign, mode);
    // A carry out of p bits, as when all ones round up, lifts the exponent by one. Tininess is
    // judged on this rounded exponent, not on e.
    long eAfter = e + (static_cast<long>(mpz_sizeinbase(unbounded.n.get_mpz_t(), 2)) > p ? 1 : 0);
    bool tiny = eAfter < emin;

    // Below the normal range the last place is pinned at emin - fracBits, which leaves a subnormal
    // result with fewer bits of precision.
    long q = std::max(e - f.fracBits, emin - f.fracBits);
    Rounded r = roundAt(M, E, sticky, q, sign, mode);
    // A carry leaves n = 2^p, a power of two, so halving it and raising q loses nothing.
    if (static_cast<long>(mpz_sizeinbase(r.n.get_mpz_t(), 2)) > p && r.n != 0) {
        r.n >>= 1;
        ++q;
    }
    if (r.inexact)
        res.flags |= NX;
    // Underflow is raised only when the tiny result is also inexact; an exact subnormal raises
    // nothing.
    if (r.inexact && tiny)
        res.flags |= UF;
    if (r.n == 0) {
        res.bits = signBits;
        return res;
    }
    mpz_class hidden = mpz_class(1) << static_cast<unsigned long>(p - 1);
    // A subnormal that rounds up to 2^(p-1) also lands here. With q = emin - fracBits it gets
    // biased exponent 1, the smallest normal.
    if (r.n >= hidden) {
        long biased = q + f.fracBits + f.bias;
        if (biased >= maxBiased) {
            // The nearest modes overflow to infinity, as does the directed mode that moves away
            // from zero for this sign. All other modes, round to odd included, give the largest
            // finite value, expMask - 1. That value has an exponent field one below all ones and
            // an all-ones fraction.
            bool toInf = mode == 0 || mode == 4 || (mode == 3 && !sign) || (mode == 2 && sign);
            // The flags are replaced, not merged; UF cannot be set at this size.
            res.flags = OF | NX;
            res.bits = signBits | (toInf ? f.expMask() : f.expMask() - 1);
            return res;
        }
        mpz_class frac = r.n - hidden;
        res.bits = signBits | (static_cast<uint64_t>(biased) << f.fracBits) | mpz_get_ui(frac.get_mpz_t());
    } else {
        // Subnormal: n fits the fraction field and the exponent field stays zero.
        res.bits = signBits | mpz_get_ui(r.n.get_mpz_t());
    }
    return res;
}

// The finite non-zero value of an encoding as sig * 2^scale.
void finiteParts(const Format &f, uint64_t v, uint64_t &sig, long &scale)
{
    long exp = static_cast<long>((v & f.expMask()) >> f.fracBits);
    sig = v & f.fracMask();
    // Subnormals share the scale of exponent 1 but have no hidden bit. For fracBits 10 and bias 15
    // the smallest one is sig 1 with scale -24.
    if (exp == 0) {
        scale = 1 - f.bias - f.fracBits;
    } else {
        sig |= uint64_t(1) << f.fracBits;
        scale = exp - f.bias - f.fracBits;
    }
}

// Owns one MPFR variable of fixed precision for its lifetime. Copying is deleted so the variable
// is cleared exactly once.
struct Mpfr {
    mpfr_t x;
    explicit Mpfr(mpfr_prec_t prec) { mpfr_init2(x, prec); }
    ~Mpfr() { mpfr_clear(x); }
    Mpfr(const Mpfr &) = delete;
    Mpfr &operator=(const Mpfr &) = delete;
};

void setFinite(Mpfr &m, const Format &f, uint64_t v)
{
    uint64_t sig;
    long scale;
    finiteParts(f, v, sig, scale);
    // With 64-bit precision the significand is set exactly, so the rounding mode named here never
    // acts; the negation is exact too.
    mpfr_set_ui_2exp(m.x, sig, scale, MPFR_RNDN);
    if (f.sign(v))
        mpfr_neg(m.x, m.x, MPFR_RNDN);
}

// Reads the exact MPFR value as integer z times 2^E and passes its magnitude on. sticky tells
// roundExact that the true value lies just above that magnitude. Every caller here rules out a
// zero value before calling.
Result fromMpfr(const Format &f, Mpfr &m, bool sticky, int mode)
{
    mpz_class z;
    long E = mpfr_get_z_2exp(z.get_mpz_t(), m.x);
    bool sign = z < 0;
    mpz_class M = abs(z);
    return roundExact(f, sign, M, E, sticky, mode);
}

uint64_t infBits(const Format &f, bool sign) { return (sign ? f.signBit() : 0) | f.expMask(); }
uint64_t zeroBits(const Format &f, bool sign) { return sign ? f.signBit() : 0; }
// invalid decides whether NV comes with the default NaN; quiet NaN operands give it with no flags.
Result nan(const Format &f, bool invalid) { return Result{f.defaultNaN, static_cast<uint8_t>(invalid ? NV : 0)}; }

}  // namespace

Result exactArith(const Format &f, Op op, uint64_t a, uint64_t b, uint64_t c, int mode)
{
    // Subtraction is handled as addition with b's sign flipped, so sb is the sign b takes in the
    // sum.
    const bool sa = f.sign(a), sb = f.sign(b) ^ (op == Op::Sub), sc = f.sign(c);
    // An exact zero from operands of opposite sign is -0 only when rounding down (mode 2) and +0
    // otherwise.
    const bool exactZeroSign = mode == 2;
    const long p = f.fracBits + 1;
    switch (op) {
    case Op::Add:
    case Op::Sub: {
        if (f.isNaN(a) || f.isNaN(b))
            return nan(f, f.isSNaN(a) || f.isSNaN(b));
        if (f.isInf(a) && f.isInf(b))
            return sa == sb ? Result{infBits(f, sa), 0} : nan(f, true);
        if (f.isInf(a)) return {infBits(f, sa), 0};
        if (f.isInf(b)) return {infBits(f, sb), 0};
        if (f.isZero(a) && f.isZero(b))
            return {zeroBits(f, sa == sb ? sa : exactZeroSign), 0};
        // With a zero a, the result is b carrying its effective sign, so 0 - b gives -b.
        if (f.isZero(a)) return {(b & ~f.signBit()) | zeroBits(f, sb), 0};
        if (f.isZero(b)) return {a, 0};
        // 4500 bits exceed the span from the highest binary64 bit position to its lowest subnormal
        // bit, so the sum is exact and the add must report no rounding.
        Mpfr x(64), y(64), z(4500);
        setFinite(x, f, a);
        setFinite(y, f, b);
        int t = (op == Op::Add) ? mpfr_add(z.x, x.x, y.x, MPFR_RNDN) : mpfr_sub(z.x, x.x, y.x, MPFR_RNDN);
        if (t != 0)
            throw std::logic_error("inexact exact sum");
        if (mpfr_zero_p(z.x))
            return {zeroBits(f, exactZeroSign), 0};
        return fromMpfr(f, z, false, mode);
    }
    case Op::Mul: {
        if (f.isNaN(a) || f.isNaN(b))
            return nan(f, f.isSNaN(a) || f.isSNaN(b));
        bool s = sa ^ f.sign(b);
        if (f.isInf(a) || f.isInf(b))
            return (f.isZero(a) || f.isZero(b)) ? nan(f, true) : Result{infBits(f, s), 0};
        if (f.isZero(a) || f.isZero(b))
            return {zeroBits(f, s), 0};
        // A product of two significands of at most 64 bits fits in 128 bits, so 256 bits hold it
        // exactly.
        Mpfr x(64), y(64), z(256);
        setFinite(x, f, a);
        setFinite(y, f, b);
        if (mpfr_mul(z.x, x.x, y.x, MPFR_RNDN) != 0)
            throw std::logic_error("inexact exact product");
        return fromMpfr(f, z, false, mode);
    }
    case Op::Div: {
        if (f.isNaN(a) || f.isNaN(b))
            return nan(f, f.isSNaN(a) || f.isSNaN(b));
        bool s = sa ^ f.sign(b);
        if (f.isInf(a))
            return f.isInf(b) ? nan(f, true) : Result{infBits(f, s), 0};
        if (f.isInf(b))
            return {zeroBits(f, s), 0};
        if (f.isZero(b))
            return f.isZero(a) ? nan(f, true) : Result{infBits(f, s), DZ};
        if (f.isZero(a))
            return {zeroBits(f, s), 0};
        // The quotient is truncated to p + 64 bits, well over the two extra bits roundAt needs.
        // Any remainder shows up in the ternary value t and becomes the sticky bit.
        Mpfr x(64), y(64), z(p + 64);
        setFinite(x, f, a);
        setFinite(y, f, b);
        int t = mpfr_div(z.x, x.x, y.x, MPFR_RNDZ);
        return fromMpfr(f, z, t != 0, mode);
    }
    case Op::Sqrt: {
        if (f.isNaN(a))
            return nan(f, f.isSNaN(a));
        // The square root of -0 returns -0 before the sign test makes all other negatives invalid.
        if (f.isZero(a))
            return {a, 0};
        if (sa)
            return nan(f, true);
        // +inf, the only infinity left after the sign test, is its own root.
        if (f.isInf(a))
            return {a, 0};
        Mpfr x(64), z(p + 64);
        setFinite(x, f, a);
        int t = mpfr_sqrt(z.x, x.x, MPFR_RNDZ);
        return fromMpfr(f, z, t != 0, mode);
    }
    case Op::MulAdd: {
        bool sp = sa ^ f.sign(b);
        // A NaN in a or b gives the default NaN, and a signalling NaN in c still raises NV.
        if (f.isNaN(a) || f.isNaN(b))
            return nan(f, f.isSNaN(a) || f.isSNaN(b) || f.isSNaN(c));
        if (f.isInf(a) || f.isInf(b)) {
            // Infinity times zero is invalid even when c is a NaN.
            if (f.isZero(a) || f.isZero(b))
                return nan(f, true);
            if (f.isNaN(c))
                return nan(f, f.isSNaN(c));
            if (f.isInf(c) && sc != sp)
                return nan(f, true);
            return {infBits(f, sp), 0};
        }
        if (f.isNaN(c))
            return nan(f, f.isSNaN(c));
        if (f.isInf(c))
            return {c, 0};
        // With an exact zero product, a non-zero c passes through unchanged, and two zeros follow
        // the addition sign rule.
        if (f.isZero(a) || f.isZero(b)) {
            if (f.isZero(c))
                return {zeroBits(f, sp == sc ? sc : exactZeroSign), 0};
            return {c, 0};
        }
        Mpfr x(64), y(64), w(64), z(4500);
        setFinite(x, f, a);
        setFinite(y, f, b);
        // With a zero c the result is the product alone, so setFinite is never given a zero.
        if (f.isZero(c)) {
            if (mpfr_mul(z.x, x.x, y.x, MPFR_RNDN) != 0)
                throw std::logic_error("inexact exact product");
            return fromMpfr(f, z, false, mode);
        }
        setFinite(w, f, c);
        if (mpfr_fma(z.x, x.x, y.x, w.x, MPFR_RNDN) != 0)
            throw std::logic_error("inexact exact fused sum");
        if (mpfr_zero_p(z.x))
            return {zeroBits(f, exactZeroSign), 0};
        return fromMpfr(f, z, false, mode);
    }
    }
    // Reached only for an op outside the enum, giving an empty Result.
    return {};
}

// Every finite source value is exact as sig * 2^scale, so one rounding to the target gives the
// conversion. NaNs lose their payload.
Result exactConvert(const Format &from, const Format &to, uint64_t a, int mode)
{
    if (from.isNaN(a))
        return nan(to, from.isSNaN(a));
    if (from.isInf(a))
        return {infBits(to, from.sign(a)), 0};
    if (from.isZero(a))
        return {zeroBits(to, from.sign(a)), 0};
    uint64_t sig;
    long scale;
    finiteParts(from, a, sig, scale);
    mpz_class M;
    mpz_set_ui(M.get_mpz_t(), sig);
    return roundExact(to, from.sign(a), M, scale, false, mode);
}

Result exactFromInt(const Format &to, bool isSigned, uint64_t value, int mode)
{
    bool sign = isSigned && static_cast<int64_t>(value) < 0;
    // 0 - value negates in unsigned arithmetic, so the most negative 64-bit value gives magnitude
    // 2^63 without overflow.
    uint64_t mag = sign ? 0 - value : value;
    // Zero converts to +0 with no flags.
    if (mag == 0)
        return {0, 0};
    mpz_class M;
    mpz_set_ui(M.get_mpz_t(), mag);
    return roundExact(to, sign, M, 0, false, mode);
}

//----------------------------------------------------------------------------
// Host oracle.
//----------------------------------------------------------------------------
namespace {

// Mode 4 and round to odd have no host equivalent, so they raise invalid_argument here.
int hostMode(int mode)
{
    switch (mode) {
    case 0: return FE_TONEAREST;
    case 1: return FE_TOWARDZERO;
    case 2: return FE_DOWNWARD;
    case 3: return FE_UPWARD;
    }
    throw std::invalid_argument("the host has no such rounding mode");
}

// Sets the host rounding mode and clears every exception flag on construction. The destructor
// restores only the rounding mode, so flags must be read through flags() before the object goes
// out of scope.
class HostEnv {
public:
    explicit HostEnv(int mode)
    {
        saved_ = std::fegetround();
        std::fesetround(hostMode(mode));
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    ~HostEnv() { std::fesetround(saved_); }
    static uint8_t flags()
    {
        int e = std::fetestexcept(FE_ALL_EXCEPT);
        // Host exception bits are mapped one for one onto the flag bits used in Result.
        return static_cast<uint8_t>(((e & FE_INEXACT) ? NX : 0) | ((e & FE_UNDERFLOW) ? UF : 0)
                                    | ((e & FE_OVERFLOW) ? OF : 0) | ((e & FE_DIVBYZERO) ? DZ : 0)
                                    | ((e & FE_INVALID) ? NV : 0));
    }

private:
    int saved_;
};

template <class T, class U>
T fromBits(U u)
{
    T t;
    std::memcpy(&t, &u, sizeof t);
    return t;
}

// Returns the raw encoding of a 2-, 4- or 8-byte value, zero-extended to 64 bits.
template <class T>
uint64_t toBits(T t)
{
    if constexpr (sizeof(T) == 2) {
        uint16_t u;
        std::memcpy(&u, &t, 2);
        return u;
    } else if constexpr (sizeof(T) == 4) {
        uint32_t u;
        std::memcpy(&u, &t, 4);
        return u;
    } else {
        uint64_t u;
        std::memcpy(&u, &t, 8);
        return u;
    }
}

template <class T>
T load(const Format &, uint64_t v)
{
    // The Format is not read; v is cut to the type's width before its bytes are reused.
    if constexpr (sizeof(T) == 2)
        return fromBits<T>(static_cast<uint16_t>(v));
    else if constexpr (sizeof(T) == 4)
        return fromBits<T>(static_cast<uint32_t>(v));
    else
        return fromBits<T>(v);
}

template <class T>
Result finish(const Format &f, T r, uint8_t flags)
{
    Result res;
    res.bits = toBits(r);
    if (f.isNaN(res.bits))
        res.bits = f.defaultNaN;  // the host propagates payloads; RISC-V does not
    res.flags = flags;
    return res;
}

// The target attribute lets the builtin use the hardware fused multiply-add; hostHasFma reports
// whether the running CPU has it.
__attribute__((target("fma"))) double hostFmaD(double a, double b, double c)
{
    return __builtin_fma(a, b, c);
}

__attribute__((target("fma"))) float hostFmaF(float a, float b, float c)
{
    return __builtin_fmaf(a, b, c);
}

template <class T>
__attribute__((noinline)) Result hostArithT(const Format &f, Op op, uint64_t a, uint64_t b, uint64_t c, int mode)
{
    // Operands and result are volatile and the function is noinline. This keeps the operation
    // inside the HostEnv window, under its rounding mode and after its flag clear, rather than
    // folded at compile time or moved out.
    volatile T x = load<T>(f, a), y = load<T>(f, b), z = load<T>(f, c);
    volatile T r;
    uint8_t flags;
    {
        HostEnv env(mode);
        switch (op) {
        case Op::Add: r = x + y; break;
        case Op::Sub: r = x - y; break;
        case Op::Mul: r = x * y; break;
        case Op::Div: r = x / y; break;
        case Op::Sqrt:
            // The binary16 square root is taken in float and then narrowed to binary16 under the
            // same rounding mode.
            if constexpr (sizeof(T) == 2)
                r = static_cast<T>(std::sqrt(static_cast<float>(x)));
            else
                r = std::sqrt(x);
            break;
        case Op::MulAdd:
            if constexpr (sizeof(T) == 8)
                r = hostFmaD(x, y, z);
            else if constexpr (sizeof(T) == 4)
                r = hostFmaF(x, y, z);
            else
                throw std::invalid_argument("no host binary16 fused multiply-add");
            break;
        }
        // Flags are read inside the block, before env restores the rounding mode.
        flags = HostEnv::flags();
    }
    // RISC-V: infinity times zero is invalid even when the addend is a quiet NaN.
    if (op == Op::MulAdd && ((f.isInf(a) && f.isZero(b)) || (f.isZero(a) && f.isInf(b))))
        flags |= NV;
    return finish<T>(f, r, flags);
}

}  // namespace

bool hostHasFma()
{
    // Tests the CPU the program runs on, not the build target.
    return __builtin_cpu_supports("fma");
}

Result hostArith(const Format &f, Op op, uint64_t a, uint64_t b, uint64_t c, int mode)
{
    switch (f.width) {
    // Width 16 uses _Float16, and any width other than 16 or 32 uses double.
    case 16: return hostArithT<_Float16>(f, op, a, b, c, mode);
    case 32: return hostArithT<float>(f, op, a, b, c, mode);
    default: return hostArithT<double>(f, op, a, b, c, mode);
    }
}

namespace {

template <class From, class To>
__attribute__((noinline)) Result hostConvertT(const Format &from, const Format &to, uint64_t a, int mode)
{
    volatile From x = load<From>(from, a);
    volatile To r;
    uint8_t flags;
    {
        HostEnv env(mode);
        // The cast runs under the host mode, so narrowing rounds by it and widening is exact.
        r = static_cast<To>(x);
        flags = HostEnv::flags();
    }
    return finish<To>(to, r, flags);
}

template <class From>
Result hostConvertFrom(const Format &from, const Format &to, uint64_t a, int mode)
{
    switch (to.width) {
    case 16: return hostConvertT<From, _Float16>(from, to, a, mode);
    case 32: return hostConvertT<From, float>(from, to, a, mode);
    default: return hostConvertT<From, double>(from, to, a, mode);
    }
}

template <class I, class To>
__attribute__((noinline)) Result hostFromIntT(const Format &to, I value, int mode)
{
    volatile I x = value;
    volatile To r;
    uint8_t flags;
    {
        HostEnv env(mode);
        r = static_cast<To>(x);
        flags = HostEnv::flags();
    }
    return finish<To>(to, r, flags);
}

}  // namespace

Result hostConvert(const Format &from, const Format &to, uint64_t a, int mode)
{
    switch (from.width) {
    case 16: return hostConvertFrom<_Float16>(from, to, a, mode);
    case 32: return hostConvertFrom<float>(from, to, a, mode);
    default: return hostConvertFrom<double>(from, to, a, mode);
    }
}

// value is taken as a full 64-bit integer, signed or unsigned, and converted once under the host
// mode.
Result hostFromInt(const Format &to, bool isSigned, uint64_t value, int mode)
{
    if (to.width == 16)
        throw std::invalid_argument("integer to binary16 goes through the exact oracle");
    if (to.width == 32)
        return isSigned ? hostFromIntT<int64_t, float>(to, static_cast<int64_t>(value), mode)
                        : hostFromIntT<uint64_t, float>(to, value, mode);
    return isSigned ? hostFromIntT<int64_t, double>(to, static_cast<int64_t>(value), mode)
                    : hostFromIntT<uint64_t, double>(to, value, mode);
}

namespace {

// Exact widening to double, outside any flag window (NaNs are handled by
// the callers before this is used).
double toDouble(const Format &f, uint64_t a)
{
    switch (f.width) {
    case 16: return static_cast<double>(load<_Float16>(f, a));
    case 32: return static_cast<double>(load<float>(f, a));
    default: return load<double>(f, a);
    }
}

template <class T>
__attribute__((noinline)) uint8_t hostCompareT(T x, T y, Cmp cmp, bool signalling, bool &out)
{
    // Copied into volatiles so the comparison is evaluated inside the HostEnv window.
    volatile T vx = x, vy = y;
    volatile bool r;
    uint8_t flags;
    {
        HostEnv env(0);
        switch (cmp) {
        case Cmp::Eq: r = vx == vy; break;
        // The ordinary operators raise invalid for any NaN operand, while isless and islessequal
        // are the quiet forms. == is quiet in both cases.
        case Cmp::Lt: r = signalling ? vx < vy : __builtin_isless(vx, vy); break;
        case Cmp::Le: r = signalling ? vx <= vy : __builtin_islessequal(vx, vy); break;
        }
        flags = HostEnv::flags();
    }
    out = r;
    return flags;
}

}  // namespace

Result hostCompare(const Format &f, Cmp cmp, bool signalling, uint64_t a, uint64_t b)
{
    bool out = false;
    uint8_t flags;
    if (f.width == 16) {
        // Widened first (exactly), so the host never sees a binary16
        // signalling NaN; that case is added below.
        float x = f.isNaN(a) ? __builtin_nanf("") : static_cast<float>(toDouble(f, a));
        float y = f.isNaN(b) ? __builtin_nanf("") : static_cast<float>(toDouble(f, b));
        flags = hostCompareT<float>(x, y, cmp, signalling, out);
        if (f.isSNaN(a) || f.isSNaN(b))
            flags |= NV;
    } else if (f.width == 32) {
        flags = hostCompareT<float>(load<float>(f, a), load<float>(f, b), cmp, signalling, out);
    } else {
        flags = hostCompareT<double>(load<double>(f, a), load<double>(f, b), cmp, signalling, out);
    }
    // The boolean becomes bits 1 or 0.
    return {out ? 1u : 0u, flags};
}

namespace {

// The integral value of x under the mode, from host functions.
double roundIntegral(double x, int mode, bool oddToInteger)
{
    // Modes 0 to 3 use nearbyint under the matching host mode, which rounds without raising
    // inexact. The previous mode is restored afterwards.
    if (mode >= 0 && mode <= 3) {
        int saved = std::fegetround();
        std::fesetround(hostMode(mode));
        double r = std::nearbyint(x);
        std::fesetround(saved);
        return r;
    }
    // Mode 4 rounds ties away from zero, which is what std::round does.
    if (mode == 4)
        return std::round(x);
    // For round to odd on integers, a non-integral value whose truncation is even steps one away
    // from zero. So 2.5 gives 3, -2.5 gives -3, and 3.5 stays 3. Without oddToInteger, and for any
    // other mode, the result is plain truncation.
    double t = std::trunc(x);
    if (mode == kOdd && oddToInteger && t != x && std::fmod(t, 2.0) == 0.0)
        t += (x < 0) ? -1.0 : 1.0;
    return t;
}

}  // namespace

// Models float-to-integer conversion by rounding the exact double to an integer and checking it
// against the target range. NaNs, infinities and out-of-range values saturate with NV instead.
Result modelToInt(const Format &f, uint64_t a, IntTarget t, int mode, bool exact, bool oddToInteger)
{
    const bool isSigned = t == IntTarget::I32 || t == IntTarget::I64;
    const bool is32 = t == IntTarget::I32 || t == IntTarget::UI32;
    // Saturation gives the target's extreme on the side that negative selects. A signed 32-bit
    // minimum is sign-extended to 64 bits, 0xffffffff80000000.
    auto saturate = [&](bool negative) -> Result {
        uint64_t v;
        if (isSigned) {
            if (is32)
                v = negative ? static_cast<uint64_t>(int64_t(INT32_MIN)) : uint64_t(INT32_MAX);
            else
                v = negative ? uint64_t(1) << 63 : uint64_t(INT64_MAX);
        } else {
            v = negative ? 0 : (is32 ? uint64_t(UINT32_MAX) : UINT64_MAX);
        }
        return {v, NV};
    };
    if (f.isNaN(a))
        return saturate(false);
    double x = toDouble(f, a);
    double r = roundIntegral(x, mode, oddToInteger);
    double lo, hiExclusive;
    if (isSigned) {
        lo = is32 ? -2147483648.0 : -9223372036854775808.0;
        hiExclusive = is32 ? 2147483648.0 : 9223372036854775808.0;
    } else {
        lo = 0.0;
        hiExclusive = is32 ? 4294967296.0 : 18446744073709551616.0;
    }
    // The bounds are powers of two that double holds exactly. A negative value that rounds to -0
    // passes the test and gives 0: for an unsigned target, -0.3 toward zero is in range. By
    // contrast, -0.7 to nearest gives -1 and saturates to 0 with NV.
    if (!(r >= lo && r < hiExclusive))
        return saturate(x < 0);
    Result res;
    if (isSigned)
        res.bits = static_cast<uint64_t>(static_cast<int64_t>(r));
    else
        res.bits = static_cast<uint64_t>(r);
    // NX is reported only when exact asks for it, and never together with NV.
    if (exact && r != x)
        res.flags = NX;
    return res;
}

// Rounds a value to an integral value in its own format. Narrowing back is exact: a non-integral
// input is below 2^fracBits in magnitude, so its rounded value is at most 2^fracBits. Infinities
// pass through unchanged.
Result modelRoundToInt(const Format &f, uint64_t a, int mode, bool exact, bool oddToInteger)
{
    if (f.isNaN(a))
        return nan(f, f.isSNaN(a));
    double x = toDouble(f, a);
    double r = roundIntegral(x, mode, oddToInteger);
    Result res;
    switch (f.width) {
    case 16: res.bits = toBits(static_cast<_Float16>(r)); break;
    case 32: res.bits = toBits(static_cast<float>(r)); break;
    default: res.bits = toBits(r); break;
    }
    // As in modelToInt, inexactness is flagged only when exact is set.
    if (exact && r != x)
        res.flags = NX;
    return res;
}

}  // namespace oracle
