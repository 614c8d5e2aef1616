// Writes the case table of the floating-point check program (fp_run.S).
//
// Expected results come from the host: binary32 and binary64 operations
// with the host's floating point under each of the four rounding modes
// the host has (RNE, RTZ, RDN, RUP), binary16 through the compiler's
// _Float16 (an operation on binary16 values done in binary64 and then
// rounded once more to binary16 gives the correctly rounded result in each
// of these modes), integer conversions through __float128.  The ISA rules
// the host does not share are modelled here: a NaN result is the canonical
// NaN, conversions to integers saturate, min/max/compare/class follow the
// RISC-V definitions.
//
// Each case is seven doublewords: routine, three operand cells (boxed for
// their format), frm, expected cell or integer result, expected fflags.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>



namespace {

enum Fmt { H, S, D };
const char *const kSuffix[] = {"h", "s", "d"};
const int kBits[] = {16, 32, 64};
const int kMant[] = {10, 23, 52};

uint64_t mask(Fmt f) { return f == D ? ~0ull : (1ull << kBits[f]) - 1; }
uint64_t box(Fmt f, uint64_t raw) { return (raw & mask(f)) | ~mask(f); }
uint64_t inf_of(Fmt f) { return ((1ull << (kBits[f] - kMant[f] - 1)) - 1) << kMant[f]; }
uint64_t canonical_nan(Fmt f) { return inf_of(f) | (1ull << (kMant[f] - 1)); }

bool is_nan(Fmt f, uint64_t r) {
  uint64_t e = (r >> kMant[f]) & ((1ull << (kBits[f] - kMant[f] - 1)) - 1);
  return e == (1ull << (kBits[f] - kMant[f] - 1)) - 1 && (r & ((1ull << kMant[f]) - 1)) != 0;
}
bool is_snan(Fmt f, uint64_t r) { return is_nan(f, r) && !((r >> (kMant[f] - 1)) & 1); }

double to_double(Fmt f, uint64_t r) {
  switch (f) {
    case H: { _Float16 h; uint16_t v = r; memcpy(&h, &v, 2); return (double)h; }
    case S: { float x; uint32_t v = r; memcpy(&x, &v, 4); return x; }
    default: { double x; memcpy(&x, &r, 8); return x; }
  }
}

// Rounds under the current mode.
uint64_t from_double(Fmt f, double d) {
  switch (f) {
    case H: { volatile _Float16 h = (_Float16)d; _Float16 hh = h; uint16_t v; memcpy(&v, &hh, 2); return v; }
    case S: { volatile float x = (float)d; float xx = x; uint32_t v; memcpy(&v, &xx, 4); return v; }
    default: { uint64_t v; memcpy(&v, &d, 8); return v; }
  }
}

uint64_t from_f128(Fmt f, __float128 q) {
  switch (f) {
    case H: { volatile _Float16 h = (_Float16)q; _Float16 hh = h; uint16_t v; memcpy(&v, &hh, 2); return v; }
    case S: { volatile float x = (float)q; float xx = x; uint32_t v; memcpy(&v, &xx, 4); return v; }
    default: { volatile double x = (double)q; double xx = x; uint64_t v; memcpy(&v, &xx, 8); return v; }
  }
}

uint32_t host_flags() {
  int e = fetestexcept(FE_ALL_EXCEPT);
  return (e & FE_INEXACT ? 1 : 0) | (e & FE_UNDERFLOW ? 2 : 0) | (e & FE_OVERFLOW ? 4 : 0) |
         (e & FE_DIVBYZERO ? 8 : 0) | (e & FE_INVALID ? 16 : 0);
}

const int kHostModes[] = {FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD};
const int kRiscvModes[] = {0, 1, 2, 3};

struct Case {
  std::string routine;
  uint64_t a, b, c;
  int frm;
  uint64_t expect;
  uint32_t flags;
};
std::vector<Case> g_cases;

void add(const std::string &r, uint64_t a, uint64_t b, uint64_t c, int frm, uint64_t e, uint32_t fl) {
  g_cases.push_back({r, a, b, c, frm, e, fl});
}

// Operand values of each format: the special values, the boundaries and a
// spread of ordinary ones.
std::vector<uint64_t> values(Fmt f) {
  const int m = kMant[f];
  const uint64_t sign = 1ull << (kBits[f] - 1);
  const uint64_t exp_one = (((1ull << (kBits[f] - m - 2)) - 1)) << m;  // 1.0
  const uint64_t inf = ((1ull << (kBits[f] - m - 1)) - 1) << m;
  std::vector<uint64_t> v = {
      0, sign, exp_one, exp_one | sign, exp_one + 1,       // 0, -0, 1, -1, 1+ulp
      exp_one + (1ull << m) + (1ull << (m - 1)),           // 3
      1, (1ull << m) - 1, 1ull << m, (1ull << m) | sign,   // subnormals, min normal
      inf - 1, (inf - 1) | sign, inf, inf | sign,          // max, inf
      inf | (1ull << (m - 1)), inf | 1,                    // qNaN, sNaN
      (1ull << m) + 5, exp_one - 3, (exp_one + (7ull << (m - 3))) | sign,
  };
  // Pseudo-random values around 1 and across the range.
  uint64_t x = 0x9E3779B97F4A7C15ull + f;
  for (int i = 0; i < 8; i++) {
    x ^= x << 13; x ^= x >> 7; x ^= x << 17;
    uint64_t r = x & mask(f);
    if (i < 4) r = (r & ((1ull << m) - 1)) | (exp_one + ((uint64_t)(i - 2) << m)) | (r & sign);
    if (!is_nan(f, r)) v.push_back(r);
  }
  return v;
}

bool is_inf_times_zero(Fmt f, uint64_t a, uint64_t b) {
  const uint64_t mag = mask(f) >> 1;
  auto inf = [&](uint64_t r) { return (r & mag) == inf_of(f); };
  auto zero = [&](uint64_t r) { return (r & mag) == 0; };
  return (inf(a) && zero(b)) || (zero(a) && inf(b));
}

uint64_t result_of(Fmt f, uint64_t raw) { return is_nan(f, raw) ? canonical_nan(f) : raw; }

template <class Op>
void gen_arith(Fmt f, const char *name, int arity, Op op) {
  const std::vector<uint64_t> v = values(f);
  std::vector<uint64_t> third = arity == 3 ? std::vector<uint64_t>{1ull << (kBits[f] - 1), v[2], v[6], v[12], v[14], v.back()} : std::vector<uint64_t>{0};
  std::vector<uint64_t> firsts = v, seconds = arity >= 2 ? v : std::vector<uint64_t>{0};
  if (arity == 3) {  // keep the cube small
    firsts = {v[0], v[2], v[3], v[4], v[5], v[6], v[9], v[12], v[14], v[15], v[18], v.back()};
    seconds = {v[1], v[2], v[4], v[5], v[6], v[8], v[10], v[13], v[16], v[v.size() - 2]};
  }
  for (int mi = 0; mi < 4; mi++) {
    for (uint64_t a : firsts)
      for (uint64_t b : seconds)
        for (uint64_t c : third) {
          fesetround(kHostModes[mi]);
          feclearexcept(FE_ALL_EXCEPT);
          uint64_t r = op(a, b, c);
          uint32_t fl = host_flags();
          fesetround(FE_TONEAREST);
          // RISC-V: infinity times zero is invalid even with a quiet NaN
          // addend (the host leaves this case to the NaN).
          if (arity == 3 && is_inf_times_zero(f, a, b)) fl |= 16;
          add(std::string("r_") + name + "_" + kSuffix[f], box(f, a), box(f, b), box(f, c),
              kRiscvModes[mi], box(f, result_of(f, r)), fl);
        }
  }
}

// Binary64 arithmetic on the converted operands, then one rounding to the
// format.  Exact for binary64 itself; for the narrow formats the binary64
// result is exact or its second rounding is innocuous.
template <class Op>
auto via_double(Fmt f, Op op) {
  return [f, op](uint64_t a, uint64_t b, uint64_t c) {
    volatile double x = to_double(f, a), y = to_double(f, b), z = to_double(f, c);
    volatile double r = op(x, y, z);
    return from_double(f, r);
  };
}

// binary32 arithmetic in binary32 (one rounding).
template <class Op>
auto in_float(Op op) {
  return [op](uint64_t a, uint64_t b, uint64_t c) {
    float x, y, z;
    uint32_t ua = a, ub = b, uc = c;
    memcpy(&x, &ua, 4); memcpy(&y, &ub, 4); memcpy(&z, &uc, 4);
    volatile float vx = x, vy = y, vz = z;
    volatile float r = op(vx, vy, vz);
    float rr = r;
    uint32_t out; memcpy(&out, &rr, 4);
    return (uint64_t)out;
  };
}

void gen_arith_all(Fmt f) {
  auto addf = [](auto x, auto y, auto) { return x + y; };
  auto subf = [](auto x, auto y, auto) { return x - y; };
  auto mulf = [](auto x, auto y, auto) { return x * y; };
  auto divf = [](auto x, auto y, auto) { return x / y; };
  auto sqrtf_ = [](auto x, auto, auto) { return std::sqrt(x); };
  auto madd = [](auto x, auto y, auto z) { return std::fma(x, y, z); };
  auto msub = [](auto x, auto y, auto z) { return std::fma(x, y, -z); };
  auto nmsub = [](auto x, auto y, auto z) { return std::fma(-x, y, z); };
  auto nmadd = [](auto x, auto y, auto z) { return std::fma(-x, y, -z); };
  // binary16 fused multiply-add: the binary64 product is exact and the
  // binary64 sum is exact wherever the result can be a binary16 subnormal.
  auto hmadd = [](double x, double y, double z) { return x * y + z; };
  auto hmsub = [](double x, double y, double z) { return x * y - z; };
  auto hnmsub = [](double x, double y, double z) { return -(x * y) + z; };
  auto hnmadd = [](double x, double y, double z) { return -(x * y) - z; };
  if (f == S) {
    gen_arith(f, "fadd", 2, in_float(addf));
    gen_arith(f, "fsub", 2, in_float(subf));
    gen_arith(f, "fmul", 2, in_float(mulf));
    gen_arith(f, "fdiv", 2, in_float(divf));
    gen_arith(f, "fsqrt", 1, in_float(sqrtf_));
    gen_arith(f, "fmadd", 3, in_float(madd));
    gen_arith(f, "fmsub", 3, in_float(msub));
    gen_arith(f, "fnmsub", 3, in_float(nmsub));
    gen_arith(f, "fnmadd", 3, in_float(nmadd));
    return;
  }
  gen_arith(f, "fadd", 2, via_double(f, addf));
  gen_arith(f, "fsub", 2, via_double(f, subf));
  gen_arith(f, "fmul", 2, via_double(f, mulf));
  gen_arith(f, "fdiv", 2, via_double(f, divf));
  gen_arith(f, "fsqrt", 1, via_double(f, sqrtf_));
  if (f == D) {
    gen_arith(f, "fmadd", 3, via_double(f, madd));
    gen_arith(f, "fmsub", 3, via_double(f, msub));
    gen_arith(f, "fnmsub", 3, via_double(f, nmsub));
    gen_arith(f, "fnmadd", 3, via_double(f, nmadd));
  } else {
    gen_arith(f, "fmadd", 3, via_double(f, hmadd));
    gen_arith(f, "fmsub", 3, via_double(f, hmsub));
    gen_arith(f, "fnmsub", 3, via_double(f, hnmsub));
    gen_arith(f, "fnmadd", 3, via_double(f, hnmadd));
  }
}

// Conversions to integers: the host rounds, the ISA rule saturates.
void gen_to_int(Fmt f) {
  struct Target { const char *name; bool is_signed; int bits; };
  const Target targets[] = {{"fcvt_w", true, 32}, {"fcvt_wu", false, 32},
                            {"fcvt_l", true, 64}, {"fcvt_lu", false, 64}};
  std::vector<uint64_t> v = values(f);
  // Values near the integer limits, where they exist in the format.
  for (double d : {2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 4294967295.0,
                   4294967296.0, 9223372036854775808.0, -9223372036854775808.0,
                   18446744073709551616.0, -0.5, -0.75, 2.5, -2.5, 3.0e9, 65504.0, 0.5})
    v.push_back(from_double(f, d));
  for (const Target &t : targets)
    for (int mi = 0; mi < 4; mi++)
      for (uint64_t a : v) {
        fesetround(kHostModes[mi]);
        double x = to_double(f, a);
        double r = std::nearbyint(x);
        fesetround(FE_TONEAREST);
        const double lo = t.is_signed ? -std::ldexp(1.0, t.bits - 1) : 0.0;
        const double hi = t.is_signed ? std::ldexp(1.0, t.bits - 1) : std::ldexp(1.0, t.bits);
        uint64_t res;
        uint32_t fl = 0;
        const uint64_t maxv = t.is_signed ? (1ull << (t.bits - 1)) - 1 : mask(t.bits == 32 ? S : D);
        const uint64_t minv = t.is_signed ? (uint64_t)(-(__int128)1 << (t.bits - 1)) : 0;
        if (std::isnan(x)) {
          res = maxv; fl = 16;
        } else if (r < lo) {
          res = minv; fl = 16;
        } else if (r >= hi) {
          res = maxv; fl = 16;
        } else {
          res = t.is_signed ? (uint64_t)(int64_t)r : (uint64_t)r;
          if (r != x) fl = 1;
        }
        if (t.bits == 32) res = (uint64_t)(int64_t)(int32_t)(uint32_t)res;
        add(std::string("r_") + t.name + "_" + kSuffix[f], box(f, a), 0, 0, kRiscvModes[mi], res, fl);
      }
}

// Conversions from integers, rounded once from the exact __float128 value.
void gen_from_int(Fmt f) {
  struct Source { const char *name; bool is_signed; int bits; };
  const Source sources[] = {{"fcvt_w", true, 32}, {"fcvt_wu", false, 32},
                            {"fcvt_l", true, 64}, {"fcvt_lu", false, 64}};
  const uint64_t ints[] = {0, 1, ~0ull, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 65504, 65505, 65520,
                           0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, 16777217, 16777219,
                           0x20000000000001ull, 0x20000000000003ull, 0xFFFFFFFF00000001ull,
                           2049, 2051, (uint64_t)-2049, 123456789};
  for (const Source &src : sources)
    for (int mi = 0; mi < 4; mi++)
      for (uint64_t x : ints) {
        __float128 q;
        if (src.bits == 32) q = src.is_signed ? (__float128)(int32_t)x : (__float128)(uint32_t)x;
        else q = src.is_signed ? (__float128)(int64_t)x : (__float128)x;
        fesetround(kHostModes[mi]);
        feclearexcept(FE_ALL_EXCEPT);
        uint64_t r = from_f128(f, q);
        uint32_t fl = host_flags();
        fesetround(FE_TONEAREST);
        // The name reads destination first: fcvt.<f>.<int>.
        std::string n = std::string("r_fcvt_") + kSuffix[f] + (src.name + 4);
        add(n, x, 0, 0, kRiscvModes[mi], box(f, r), fl);
      }
}

// Conversions between the formats.
void gen_between(Fmt from, Fmt to) {
  for (int mi = 0; mi < 4; mi++)
    for (uint64_t a : values(from)) {
      fesetround(kHostModes[mi]);
      feclearexcept(FE_ALL_EXCEPT);
      volatile double x = to_double(from, a);  // exact widening (may signal)
      uint64_t r = from_double(to, x);
      uint32_t fl = host_flags();
      fesetround(FE_TONEAREST);
      add(std::string("r_fcvt_") + kSuffix[to] + "_" + kSuffix[from], box(from, a), 0, 0,
          kRiscvModes[mi], box(to, result_of(to, r)), fl);
    }
}

// min, max, the comparisons and the class: the ISA rules on the values.
void gen_rules(Fmt f) {
  const std::vector<uint64_t> v = values(f);
  const uint64_t sign = 1ull << (kBits[f] - 1);
  for (uint64_t a : v)
    for (uint64_t b : v) {
      const double x = to_double(f, a), y = to_double(f, b);
      const bool an = is_nan(f, a), bn = is_nan(f, b);
      const uint32_t snan = (is_snan(f, a) || is_snan(f, b)) ? 16 : 0;
      uint64_t mn, mx;
      if (an && bn) mn = mx = canonical_nan(f);
      else if (an) mn = mx = b;
      else if (bn) mn = mx = a;
      else if (x == y) {  // equal values: only the zeros differ, by sign
        mn = (a & sign) ? a : b;
        mx = (a & sign) ? b : a;
      } else {
        mn = x < y ? a : b;
        mx = x < y ? b : a;
      }
      // frm 6 is reserved: these instructions must not look at it.
      add(std::string("r_fmin_") + kSuffix[f], box(f, a), box(f, b), 0, 6, box(f, mn), snan);
      add(std::string("r_fmax_") + kSuffix[f], box(f, a), box(f, b), 0, 6, box(f, mx), snan);
      const bool any_nan = an || bn;
      add(std::string("r_feq_") + kSuffix[f], box(f, a), box(f, b), 0, 0, !any_nan && x == y, snan);
      add(std::string("r_flt_") + kSuffix[f], box(f, a), box(f, b), 0, 0, !any_nan && x < y, any_nan ? 16 : 0);
      add(std::string("r_fle_") + kSuffix[f], box(f, a), box(f, b), 0, 0, !any_nan && x <= y, any_nan ? 16 : 0);
    }
  for (uint64_t a : v) {
    const double x = to_double(f, a);
    const bool neg = (a & sign) != 0;
    const uint64_t mag = a & ~sign;
    int bit;
    if (is_nan(f, a)) bit = is_snan(f, a) ? 8 : 9;
    else if (std::isinf(x)) bit = neg ? 0 : 7;
    else if (mag == 0) bit = neg ? 3 : 4;
    else if (mag < (1ull << kMant[f])) bit = neg ? 2 : 5;
    else bit = neg ? 1 : 6;
    add(std::string("r_fclass_") + kSuffix[f], box(f, a), 0, 0, 0, 1ull << bit, 0);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <output.S>\n", argv[0]);
    return 2;
  }
  for (Fmt f : {H, S, D}) {
    gen_arith_all(f);
    gen_to_int(f);
    gen_from_int(f);
    gen_rules(f);
  }
  gen_between(S, D); gen_between(D, S);
  gen_between(H, S); gen_between(S, H);
  gen_between(H, D); gen_between(D, H);

  FILE *out = fopen(argv[1], "w");
  if (!out) {
    perror(argv[1]);
    return 1;
  }
  fprintf(out, "/* Generated by fp_gen: %zu cases. */\n  .section .rodata\n  .balign 8\n"
               "  .globl fp_cases\nfp_cases:\n", g_cases.size());
  for (const Case &c : g_cases)
    fprintf(out, "  .dword %s, 0x%llx, 0x%llx, 0x%llx, %d, 0x%llx, %u\n", c.routine.c_str(),
            (unsigned long long)c.a, (unsigned long long)c.b, (unsigned long long)c.c, c.frm,
            (unsigned long long)c.expect, c.flags);
  fprintf(out, "  .globl fp_cases_end\nfp_cases_end:\n");
  return fclose(out) == 0 ? 0 : 1;
}
