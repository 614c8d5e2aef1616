// Expected per-element results of the vector floating-point instructions,
// computed with the host's floating point (_Float16, float, double) and the
// RISC-V NaN rules (every NaN result is the canonical NaN; minimum and
// maximum return the non-NaN operand and order -0 below +0).  Writes a C
// source with the operand and result tables for the RISC-V program.
#include <cfenv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vfp_ops.h"

namespace {

// Copies the bytes of v into an integer of the same size through memcpy; the static_assert turns a
// width mismatch, such as a _Float16 paired with uint32_t, into a compile error.
template <class T, class U>
U bits_of(T v) {
  static_assert(sizeof(T) == sizeof(U));
  U u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
// The reverse of bits_of, with no size check, so callers must pair T with the U of Fmt<T>.
template <class T, class U>
T from_bits(U u) {
  T v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// Only these three specializations exist, so inputs, canon and minmax compile only for _Float16,
// float and double.
template <class T> struct Fmt;
template <> struct Fmt<_Float16> { using U = uint16_t; static constexpr U kNaN = 0x7e00; static constexpr int kBits = 16; };
template <> struct Fmt<float> { using U = uint32_t; static constexpr U kNaN = 0x7fc00000u; static constexpr int kBits = 32; };
template <> struct Fmt<double> { using U = uint64_t; static constexpr U kNaN = 0x7ff8000000000000ull; static constexpr int kBits = 64; };

// Any NaN, whatever its sign or payload, becomes kNaN; every other value keeps its exact bits, so
// -0 and +0 stay distinct.
template <class T>
typename Fmt<T>::U canon(T v) {
  if (std::isnan((double)v)) return Fmt<T>::kNaN;
  return bits_of<T, typename Fmt<T>::U>(v);
}

// Equal non-zero operands give identical bits whichever one is returned, so the sign test only
// decides between +0 and -0, e.g. min(+0, -0) returns b = -0 and max(-0, +0) returns b = +0.
template <class T>
typename Fmt<T>::U minmax(T a, T b, bool is_max) {
  // A single NaN operand, quiet or signalling, yields the other operand; only two NaNs give the
  // canonical NaN.
  const bool an = std::isnan((double)a), bn = std::isnan((double)b);
  if (an && bn) return Fmt<T>::kNaN;
  if (an) return canon(b);
  if (bn) return canon(a);
  if (a == b) {  // the zeros: -0 is the smaller
    const bool aneg = std::signbit((double)a);
    return canon(is_max ? (aneg ? b : a) : (aneg ? a : b));
  }
  return canon(is_max ? (a > b ? a : b) : (a < b ? a : b));
}

// Operand values of one format: zeros, infinities, both NaN kinds,
// subnormals, ordinary values and pseudo-random bit patterns.
template <class T>
std::vector<typename Fmt<T>::U> inputs(unsigned salt) {
  using U = typename Fmt<T>::U;
  std::vector<U> v;
  const double plain[] = {0.0, -0.0, 1.0, -1.0, 3.0, 0.1, -2.5, 1e4, 6.5e4, 1e-3, 0.3333, 7.0};
  for (double d : plain) v.push_back(bits_of<T, U>((T)d));
  v.push_back(bits_of<T, U>((T)INFINITY));
  v.push_back(bits_of<T, U>((T)-INFINITY));
  v.push_back(Fmt<T>::kNaN);                              // quiet NaN
  // Signalling NaN: quiet bit clear, lowest fraction bit set.
  const int quiet_bit = Fmt<T>::kBits == 16 ? 9 : Fmt<T>::kBits == 32 ? 22 : 51;
  // Clearing the quiet bit leaves an all-ones exponent with a zero fraction, which is infinity;
  // setting bit 0 makes it a NaN again, e.g. float 0x7fc00000 becomes 0x7f800001.
  v.push_back((U)((Fmt<T>::kNaN & ~((U)1 << quiet_bit)) | 1));
  // Exponent field zero and only the lowest fraction bit set.
  v.push_back((U)1);                                      // smallest subnormal
  // Sign bit plus fraction 3 with a zero exponent, e.g. 0x80000003 for float.
  v.push_back((U)((U)1 << (Fmt<T>::kBits - 1)) | (U)3);   // negative subnormal
  // The salt changes the seed, so each call gets its own random tail; the +1 keeps a salt of 0
  // from a zero state, which the xorshift steps would never leave.
  uint64_t x = 0x9e3779b97f4a7c15ull * (salt + 1);
  // The fixed entries number 18 (12 plain, two infinities, two NaNs, two subnormals), so 14 random
  // values fill the table to 32.
  while (v.size() < 32) {
    x ^= x << 13; x ^= x >> 7; x ^= x << 17;
    // The top 53 bits scaled by 2^-53 give a mantissa in [1, 2); the exponent is -6 to 6 and bit 0
    // picks the sign, so magnitudes lie between 2^-6 and 2^7.
    const double mant = 1.0 + (double)(x >> 11) * 0x1p-53;
    const int exp = (int)((x >> 3) % 13) - 6;
    const double d = std::ldexp(x & 1 ? -mant : mant, exp);
    // The cast rounds with the host mode that main sets to nearest.
    v.push_back(bits_of<T, U>((T)d));
  }
  return v;
}

// Each array call writes one table named t0, t1 and so on; the case initializers are kept in cases
// and written after all tables, since C needs a table declared before the case list names it.
struct Writer {
  FILE *f;
  std::vector<std::string> cases;
  int id = 0;

  template <class U>
  std::string array(const std::vector<U> &v) {
    std::string name = "t" + std::to_string(id++);
    fprintf(f, "static const uint%d_t %s[] = {", (int)sizeof(U) * 8, name.c_str());
    // Every width goes through uint64_t so a single hex format prints all element types.
    for (size_t i = 0; i < v.size(); i++) fprintf(f, "%s0x%" PRIx64, i ? ", " : "", (uint64_t)v[i]);
    fprintf(f, "};\n");
    return name;
  }
  template <class UA, class UR>
  void add(int op, int sew, const std::vector<UA> &a, const std::vector<UA> &b,
           const std::vector<UR> &c, const std::vector<UR> &expect) {
    // The initializer follows the field order of struct vfp_case (op, sew, n, pad, a, b, c,
    // expect), with n taken from the expected table and pad written as 0.
    const std::string na = array(a), nb = array(b), nc = array(c), ne = array(expect);
    cases.push_back("{" + std::to_string(op) + ", " + std::to_string(sew) + ", " +
                    std::to_string(expect.size()) + ", 0, " + na + ", " + nb + ", " + nc + ", " + ne + "}");
  }
};

// Single-width cases of format T: every a against a rotated b.
template <class T>
void single_width(Writer &w, int sew) {
  using U = typename Fmt<T>::U;
  const std::vector<U> a = inputs<T>(sew), bsrc = inputs<T>(sew + 7);
  std::vector<U> b(a.size()), c(a.size());
  for (size_t i = 0; i < a.size(); i++) {
    // Strides 7 and 5 are odd, hence coprime with the 32 entries, so b and c are each a
    // permutation of bsrc; for i = 0, b takes bsrc[3] and c takes bsrc[1].
    b[i] = bsrc[(i * 7 + 3) % bsrc.size()];
    c[i] = bsrc[(i * 5 + 1) % bsrc.size()];
  }
  auto F = [](U u) { return from_bits<T, U>(u); };
  const int ops[] = {VFP_ADD, VFP_SUB, VFP_MUL, VFP_DIV, VFP_MIN, VFP_MAX, VFP_SQRT, VFP_MACC, VFP_RSUB_VF};
  for (int op : ops) {
    if (op == VFP_MACC && sew == 16) continue;  // no exactly rounded host reference
    std::vector<U> e(a.size());
    for (size_t i = 0; i < a.size(); i++) {
      const T x = F(a[i]), y = F(b[i]);
      switch (op) {
        case VFP_ADD: e[i] = canon((T)(x + y)); break;
        case VFP_SUB: e[i] = canon((T)(x - y)); break;
        case VFP_MUL: e[i] = canon((T)(x * y)); break;
        case VFP_DIV: e[i] = canon((T)(x / y)); break;
        case VFP_MIN: e[i] = minmax(x, y, false); break;
        case VFP_MAX: e[i] = minmax(x, y, true); break;
        case VFP_SQRT:
          // The _Float16 operand is widened to float for the square root and the cast rounds the
          // result back to half precision.
          if constexpr (sizeof(T) == 2) e[i] = canon((T)sqrtf((float)x));
          else e[i] = canon((T)std::sqrt(x));
          break;
        case VFP_MACC:
          // vfmacc vd, vs1, vs2: vd = vs1 * vs2 + vd, with vs1 = b, vs2 = a.
          if constexpr (sizeof(T) == 4) e[i] = canon(fmaf(y, x, F(c[i])));
          else if constexpr (sizeof(T) == 8) e[i] = canon(std::fma(y, x, F(c[i])));
          break;
        // Every element uses b[0] of the whole case, the same scalar the RISC-V side loads through
        // b0, and subtracts the element from it.
        case VFP_RSUB_VF: e[i] = canon((T)(F(b[0]) - x)); break;
      }
    }
    w.add(op, sew, a, b, c, e);
  }
  if constexpr (sizeof(T) == 4) {
    // Conversions to and from 32-bit integers, round to nearest even.
    std::vector<U> e(a.size()), ints(a.size()), e2(a.size());
    for (size_t i = 0; i < a.size(); i++) {
      const float x = F(a[i]);
      int32_t r;
      // NaN and values of 2^31 or more saturate to INT32_MAX and values below -2^31 to INT32_MIN;
      // the rest round to nearest even, so -2.5 becomes -2.
      if (std::isnan(x)) r = INT32_MAX;
      else if (x >= 2147483648.0f) r = INT32_MAX;
      else if (x < -2147483648.0f) r = INT32_MIN;
      else r = (int32_t)std::nearbyint(x);
      e[i] = (uint32_t)r;
      // Each byte of the float bits is XORed with the index, e.g. i = 2 flips with 0x02020202, so
      // the integer inputs differ from the float patterns except at i = 0.
      ints[i] = a[i] ^ (uint32_t)(i * 0x01010101u);
      e2[i] = bits_of<float, uint32_t>((float)(int32_t)ints[i]);
    }
    // The conversions read only the first operand; b and c just fill the case's fields.
    w.add(VFP_CVT_X_F, 32, a, b, c, e);
    w.add(VFP_CVT_F_X, 32, ints, b, c, e2);
  }
}

}  // namespace

// The two header paths are copied into the #include lines of the output; the exit status is 2 for
// bad usage and 1 when the output cannot be opened or closed.
int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s OUTPUT.c CHECK_H VFP_OPS_H\n", argv[0]);
    return 2;
  }
  // Casts, arithmetic and nearbyint on the host then all round to nearest even.
  fesetround(FE_TONEAREST);
  Writer w{fopen(argv[1], "w"), {}};
  if (!w.f) {
    perror(argv[1]);
    return 1;
  }
  fprintf(w.f, "/* Generated on the host: expected vector floating-point results. */\n");
  fprintf(w.f, "#include \"%s\"\n#include \"%s\"\n\n", argv[2], argv[3]);
  // Tables and cases are numbered in the order they are added, and the case index is what the
  // RISC-V check encodes in its error numbers.
  single_width<_Float16>(w, 16);
  single_width<float>(w, 32);
  single_width<double>(w, 64);

  // Widening and narrowing between half and single precision.
  {
    const std::vector<uint16_t> a = inputs<_Float16>(3), bs = inputs<_Float16>(11);
    std::vector<uint16_t> b(a.size());
    std::vector<uint32_t> wadd(a.size()), wcvt(a.size());
    for (size_t i = 0; i < a.size(); i++) {
      b[i] = bs[(i * 3 + 5) % bs.size()];
      const float x = (float)from_bits<_Float16, uint16_t>(a[i]);
      const float y = (float)from_bits<_Float16, uint16_t>(b[i]);
      wadd[i] = canon(x + y);
      wcvt[i] = canon(x);
    }
    // The widening run reads no third operand, so the expected table also fills the c field.
    w.add(VFP_WADD, 16, a, b, wadd, wadd);
    w.add(VFP_WCVT_F_F, 16, a, b, wcvt, wcvt);
    // The cast to _Float16 rounds to nearest, and values beyond the half range become infinities.
    const std::vector<uint32_t> s = inputs<float>(5);
    std::vector<uint16_t> narrow(s.size()), dummy(s.size());
    for (size_t i = 0; i < s.size(); i++)
      narrow[i] = canon((_Float16)from_bits<float, uint32_t>(s[i]));
    w.add(VFP_NCVT_F_F, 32, s, s, narrow, narrow);
  }

  fprintf(w.f, "\nconst struct vfp_case vfp_cases[] = {\n");
  for (const std::string &c : w.cases) fprintf(w.f, "  %s,\n", c.c_str());
  fprintf(w.f, "};\nconst unsigned vfp_case_count = %zu;\n", w.cases.size());
  // Checking fclose makes a failed final write fail the run.
  return fclose(w.f) == 0 ? 0 : 1;
}
