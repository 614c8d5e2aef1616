// Independent oracles of the floating-point tests:
//  - the host CPU (binary32/64) and the compiler's _Float16 (binary16) in the
//    four directed-or-nearest modes, with the host flags, corrected for the
//    RISC-V rules the host does not follow;
//  - an exact rounder on MPFR/GMP values for every mode, ties-to-max-magnitude
//    and round-to-odd included.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace oracle {

struct Format {
    const char *name;
    int fracBits;
    int expBits;
    int bias;
    int width;
    uint64_t defaultNaN;

    uint64_t signBit() const { return uint64_t(1) << (width - 1); }
    uint64_t expMask() const { return ((uint64_t(1) << expBits) - 1) << fracBits; }
    uint64_t fracMask() const { return (uint64_t(1) << fracBits) - 1; }
    uint64_t mask() const { return width == 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1; }
    bool isNaN(uint64_t v) const { return (v & expMask()) == expMask() && (v & fracMask()); }
    bool isSNaN(uint64_t v) const { return isNaN(v) && !((v >> (fracBits - 1)) & 1); }
    bool isInf(uint64_t v) const { return (v & ~signBit() & mask()) == expMask(); }
    bool isZero(uint64_t v) const { return (v & ~signBit() & mask()) == 0; }
    bool sign(uint64_t v) const { return (v >> (width - 1)) & 1; }
};

inline constexpr Format kF16{"f16", 10, 5, 15, 16, 0x7E00};
inline constexpr Format kF32{"f32", 23, 8, 127, 32, 0x7FC00000};
inline constexpr Format kF64{"f64", 52, 11, 1023, 64, 0x7FF8000000000000};

// RISC-V flag bits.
enum : uint8_t { NX = 0x01, UF = 0x02, OF = 0x04, DZ = 0x08, NV = 0x10 };

// Modes: 0 RNE, 1 RTZ, 2 RDN, 3 RUP, 4 RMM, kOdd round to odd.
inline constexpr int kOdd = 100;

struct Result {
    uint64_t bits = 0;
    uint8_t flags = 0;
    bool operator==(const Result &o) const { return bits == o.bits && flags == o.flags; }
};

std::string describe(const Result &r);
inline void PrintTo(const Result &r, std::ostream *os) { *os << describe(r); }

enum class Op { Add, Sub, Mul, Div, Sqrt, MulAdd };
const char *opName(Op op);

// Exact oracle: every mode (0-4 and kOdd).
Result exactArith(const Format &f, Op op, uint64_t a, uint64_t b, uint64_t c, int mode);
Result exactConvert(const Format &from, const Format &to, uint64_t a, int mode);
Result exactFromInt(const Format &to, bool isSigned, uint64_t value, int mode);

// Host oracle: modes 0-3.  MulAdd on binary16 is not available from the host.
bool hostHasFma();
Result hostArith(const Format &f, Op op, uint64_t a, uint64_t b, uint64_t c, int mode);
Result hostConvert(const Format &from, const Format &to, uint64_t a, int mode);
Result hostFromInt(const Format &to, bool isSigned, uint64_t value, int mode);
// Quiet (signalling = false) or signalling comparisons from host compares.
enum class Cmp { Eq, Lt, Le };
Result hostCompare(const Format &f, Cmp cmp, bool signalling, uint64_t a, uint64_t b);

// Integer results: the rounded integral value comes from the host (rint
// under modes 0-3, round() for mode 4, trunc and a last-bit fix for odd);
// range and invalid rules follow the RISC-V conversion table.
enum class IntTarget { I32, UI32, I64, UI64 };
Result modelToInt(const Format &f, uint64_t a, IntTarget t, int mode, bool exact, bool oddToInteger);
Result modelRoundToInt(const Format &f, uint64_t a, int mode, bool exact, bool oddToInteger);

}  // namespace oracle
