// Randomised differential test of the vector integer arithmetic, compares,
// carry/borrow, merge, zero and sign extension, widening arithmetic and
// narrowing shifts against a small model written here from the vector ISA:
// per SEW, LMUL, vl, tail and mask policy bits, masks and register choices
// (legal and illegal, narrow groups overlapping wide ones included), at VLEN
// 128 and 512 (and 32).
// Fixed seeds.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "vector_fixture.h"

namespace {

// How an entry's result is placed and checked: same_width writes SEW-bit elements, mask_dest one
// bit per element, carry_elem and merge take v0 as an operand instead of a mask, zext reads
// narrower source elements, widen writes 2*SEW-bit elements and narrow reads them. The kind picks
// the legality rules in model_legal and the path through the element loop.
enum class kind_t { same_width, mask_dest, carry_elem, merge, zext, widen, narrow };
// Where the second operand comes from: vv from register vs1, vx from x[rs1], vi from the 5-bit
// immediate held in the vs1 field.
enum class form_t { vv, vx, vi };

// One instruction: encoding, kind, forms and the element rule.  a = vs2[i],
// o = the second operand cut to SEW bits, d = old vd[i], c = v0 bit i
// (carry/borrow-in or selector), all zero-extended SEW-bit values; for the
// widening kind d (and a, in the .w forms) are 2*SEW-bit values and the
// result is cut to 2*SEW bits by the test; for the narrowing kind a is the
// 2*SEW-bit vs2[i].
struct minsn_t {
  const char* name;
  // Goes into the encoding with the operand form; one value can serve two entries that differ in
  // `opm` (0x25 is vsll and vmul), and the extensions reuse vsbc's 0x12.
  uint32_t funct6;
  bool opm;  // OPMVV/OPMVX encodings
  std::vector<form_t> forms;
  kind_t kind;
  // Returns the element result for (a, o, d, c, sew); for mask destinations only bit 0 of the
  // result is stored.
  uint64_t (*fn)(uint64_t a, uint64_t o, uint64_t d, bool c, unsigned sew);
  bool shift = false;  // .vi takes the five bits unsigned
  unsigned zext = 0;   // vzext factor (vs1 field code in `funct6`'s place)
  bool wide_vs2 = false;  // widening .wv / .wx: vs2 holds 2*SEW-bit elements
  bool sext = false;      // the extension is vsext (vs1 field code one above vzext's)
};

// Low `sew` bits set, e.g. 8 gives 0xff; 64 is special-cased because shifting a 64-bit value by 64
// is undefined.
uint64_t ones(unsigned sew) { return sew == 64 ? ~0ull : (1ull << sew) - 1; }
// Sign-extends the low `sew` bits by moving them to the top and shifting back arithmetically, e.g.
// sx(0x80, 8) is -128.
int64_t sx(uint64_t v, unsigned sew) { return sew == 64 ? int64_t(v) : int64_t(v << (64 - sew)) >> (64 - sew); }
// Signed 128-bit operands let the high-half multiplies keep the full product of two 64-bit
// elements.
__int128 sx128(uint64_t v, unsigned sew) { return __int128(sx(v, sew)); }

// Signed divide or remainder with the vector ISA's special cases. Division by zero gives an
// all-ones quotient and returns the dividend as remainder; the most negative value divided by -1
// gives the dividend and remainder 0. For example, with SEW 8, a = 0x80 and o = 0xff give 0x80 and
// 0.
uint64_t divs(uint64_t a, uint64_t o, unsigned sew, bool rem) {
  const int64_t sa = sx(a, sew), so = sx(o, sew);
  if (so == 0) return rem ? a : ones(sew);
  // Without this case INT64_MIN / -1 at SEW 64 would overflow in C++. Narrower widths get the same
  // pattern from the rule.
  if (so == -1 && a == (1ull << (sew - 1))) return rem ? 0 : a;  // most negative / -1
  // C++ gives a negative quotient or remainder as a negative int64, so its sign bits are masked
  // back to SEW bits.
  return uint64_t(rem ? sa % so : sa / so) & ones(sew);
}

using V = form_t;
// Built once on first call as a function-local static. The .vi form appears only in OPI entries,
// and the zext entries use `zext` and `sext` to choose the code placed in the vs1 field.
const std::vector<minsn_t>& insns() {
  static const std::vector<minsn_t> v = {
      {"vadd", 0x00, false, {V::vv, V::vx, V::vi}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return (a + o) & ones(s); }},
      {"vsub", 0x02, false, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return (a - o) & ones(s); }},
      {"vrsub", 0x03, false, {V::vx, V::vi}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return (o - a) & ones(s); }},
      {"vminu", 0x04, false, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return std::min(a, o); }},
      {"vmin", 0x05, false, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return sx(a, s) < sx(o, s) ? a : o; }},
      {"vmaxu", 0x06, false, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return std::max(a, o); }},
      {"vmax", 0x07, false, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return sx(a, s) > sx(o, s) ? a : o; }},
      {"vand", 0x09, false, {V::vv, V::vx, V::vi}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return a & o; }},
      {"vor", 0x0a, false, {V::vv, V::vx, V::vi}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return a | o; }},
      {"vxor", 0x0b, false, {V::vv, V::vx, V::vi}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return a ^ o; }},
      {"vsll", 0x25, false, {V::vv, V::vx, V::vi}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return (a << (o % s)) & ones(s); }, true},
      {"vsrl", 0x28, false, {V::vv, V::vx, V::vi}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return a >> (o % s); }, true},
      {"vsra", 0x29, false, {V::vv, V::vx, V::vi}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t(sx(a, s) >> (o % s)) & ones(s); }, true},
      {"vdivu", 0x20, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return o ? a / o : ones(s); }},
      {"vdiv", 0x21, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return divs(a, o, s, false); }},
      {"vremu", 0x22, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return o ? a % o : a; }},
      {"vrem", 0x23, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return divs(a, o, s, true); }},
      {"vmulhu", 0x24, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t(((unsigned __int128)a * o) >> s) & ones(s); }},
      {"vmul", 0x25, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return (a * o) & ones(s); }},
      {"vmulhsu", 0x26, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t((sx128(a, s) * __int128(o)) >> s) & ones(s); }},
      {"vmulh", 0x27, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t((sx128(a, s) * sx128(o, s)) >> s) & ones(s); }},
      {"vmadd", 0x29, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t d, bool, unsigned s) { return (d * o + a) & ones(s); }},
      {"vnmsub", 0x2b, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t d, bool, unsigned s) { return (a - d * o) & ones(s); }},
      {"vmacc", 0x2d, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t d, bool, unsigned s) { return (d + o * a) & ones(s); }},
      {"vnmsac", 0x2f, true, {V::vv, V::vx}, kind_t::same_width, [](uint64_t a, uint64_t o, uint64_t d, bool, unsigned s) { return (d - o * a) & ones(s); }},
      {"vmseq", 0x18, false, {V::vv, V::vx, V::vi}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) -> uint64_t { return a == o; }},
      {"vmsne", 0x19, false, {V::vv, V::vx, V::vi}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) -> uint64_t { return a != o; }},
      {"vmsltu", 0x1a, false, {V::vv, V::vx}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) -> uint64_t { return a < o; }},
      {"vmslt", 0x1b, false, {V::vv, V::vx}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) -> uint64_t { return sx(a, s) < sx(o, s); }},
      {"vmsleu", 0x1c, false, {V::vv, V::vx, V::vi}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) -> uint64_t { return a <= o; }},
      {"vmsle", 0x1d, false, {V::vv, V::vx, V::vi}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) -> uint64_t { return sx(a, s) <= sx(o, s); }},
      {"vmsgtu", 0x1e, false, {V::vx, V::vi}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) -> uint64_t { return a > o; }},
      {"vmsgt", 0x1f, false, {V::vx, V::vi}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) -> uint64_t { return sx(a, s) > sx(o, s); }},
      // carry-in is v0 bit i only in the masked encodings (vm = 0)
      {"vmadc", 0x11, false, {V::vv, V::vx, V::vi}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool c, unsigned s) -> uint64_t { return ((unsigned __int128)a + o + c) >> s; }},
      {"vmsbc", 0x13, false, {V::vv, V::vx}, kind_t::mask_dest, [](uint64_t a, uint64_t o, uint64_t, bool c, unsigned) -> uint64_t { return (unsigned __int128)a < (unsigned __int128)o + c; }},
      {"vadc", 0x10, false, {V::vv, V::vx, V::vi}, kind_t::carry_elem, [](uint64_t a, uint64_t o, uint64_t, bool c, unsigned s) { return (a + o + c) & ones(s); }},
      {"vsbc", 0x12, false, {V::vv, V::vx}, kind_t::carry_elem, [](uint64_t a, uint64_t o, uint64_t, bool c, unsigned s) { return (a - o - c) & ones(s); }},
      {"vmerge", 0x17, false, {V::vv, V::vx, V::vi}, kind_t::merge, [](uint64_t a, uint64_t o, uint64_t, bool c, unsigned) { return c ? o : a; }},
      {"vzext.vf2", 0x12, true, {V::vv}, kind_t::zext, [](uint64_t a, uint64_t, uint64_t, bool, unsigned) { return a; }, false, 2},
      {"vzext.vf4", 0x12, true, {V::vv}, kind_t::zext, [](uint64_t a, uint64_t, uint64_t, bool, unsigned) { return a; }, false, 4},
      {"vzext.vf8", 0x12, true, {V::vv}, kind_t::zext, [](uint64_t a, uint64_t, uint64_t, bool, unsigned) { return a; }, false, 8},
      {"vsext.vf2", 0x12, true, {V::vv}, kind_t::zext, [](uint64_t a, uint64_t, uint64_t, bool, unsigned s) { return uint64_t(sx(a, s / 2)) & ones(s); }, false, 2, false, true},
      {"vsext.vf4", 0x12, true, {V::vv}, kind_t::zext, [](uint64_t a, uint64_t, uint64_t, bool, unsigned s) { return uint64_t(sx(a, s / 4)) & ones(s); }, false, 4, false, true},
      {"vsext.vf8", 0x12, true, {V::vv}, kind_t::zext, [](uint64_t a, uint64_t, uint64_t, bool, unsigned s) { return uint64_t(sx(a, s / 8)) & ones(s); }, false, 8, false, true},
      // narrowing shifts: a is the 2*SEW-bit vs2[i], the amount o mod 2*SEW
      {"vnsrl", 0x2c, false, {V::vv, V::vx, V::vi}, kind_t::narrow, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return (a >> (o % (2 * s))) & ones(s); }, true},
      {"vnsra", 0x2d, false, {V::vv, V::vx, V::vi}, kind_t::narrow, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t(sx(a, 2 * s) >> (o % (2 * s))) & ones(s); }, true},
      // widening: .vv/.vx below, the .wv/.wx forms with a 2*SEW-bit vs2 (a)
      {"vwaddu", 0x30, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return a + o; }},
      {"vwadd", 0x31, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t(sx(a, s) + sx(o, s)); }},
      {"vwsubu", 0x32, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return a - o; }},
      {"vwsub", 0x33, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t(sx(a, s) - sx(o, s)); }},
      {"vwaddu.w", 0x34, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return a + o; }, false, 0, true},
      {"vwadd.w", 0x35, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return a + uint64_t(sx(o, s)); }, false, 0, true},
      {"vwsubu.w", 0x36, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return a - o; }, false, 0, true},
      {"vwsub.w", 0x37, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return a - uint64_t(sx(o, s)); }, false, 0, true},
      {"vwmulu", 0x38, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned) { return a * o; }},
      {"vwmulsu", 0x3a, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t(sx(a, s) * int64_t(o)); }},
      {"vwmul", 0x3b, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t, bool, unsigned s) { return uint64_t(sx(a, s) * sx(o, s)); }},
      {"vwmaccu", 0x3c, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t d, bool, unsigned) { return d + o * a; }},
      {"vwmacc", 0x3d, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t d, bool, unsigned s) { return d + uint64_t(sx(o, s) * sx(a, s)); }},
      {"vwmaccus", 0x3e, true, {V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t d, bool, unsigned s) { return d + uint64_t(int64_t(o) * sx(a, s)); }},
      {"vwmaccsu", 0x3f, true, {V::vv, V::vx}, kind_t::widen, [](uint64_t a, uint64_t o, uint64_t d, bool, unsigned s) { return d + uint64_t(sx(o, s) * int64_t(a)); }},
  };
  return v;
}

// vmadc and vmsbc are the only mask-destination entries that read v0 as a carry or borrow input,
// and only in the masked encoding. This decides how vm is drawn, whether inactive elements are
// skipped, and the value of c.
bool has_carry_in(const minsn_t& m) { return !strcmp(m.name, "vmadc") || !strcmp(m.name, "vmsbc"); }

// One drawn case: SEW in bits, the raw vlmul field, register numbers, the x register for .vx, the
// vm bit as encoded (false means masked) and vl.
struct vcase_t {
  unsigned sew, lmul_field, vd, vs1, vs2, rs1;
  bool vm;
  reg_t vl;
};

// The model's verdict on legality, from the register-group rules.
bool model_legal(const minsn_t& m, form_t f, const vcase_t& k, unsigned elen) {
  // Maps the field to log2 LMUL: 0..3 stay 0..3, and 5, 6, 7 become -3, -2, -1 (field 5 gives 1 ^
  // 4 = 1, minus 4 is -3, LMUL 1/8).
  const int l = int((k.lmul_field ^ 4)) - 4;  // log2 LMUL
  // A fractional LMUL still occupies one whole register.
  const unsigned g = l > 0 ? 1u << l : 1;     // registers per group
  auto aligned = [&](unsigned r, unsigned n) { return r % n == 0; };
  const bool vv = f == form_t::vv;
  switch (m.kind) {
    case kind_t::same_width:
    case kind_t::carry_elem:
    case kind_t::merge:
      // A masked form may not overwrite v0; vadc, vsbc and vmerge are always drawn masked, so vd 0
      // is always illegal for them.
      if (!k.vm && k.vd == 0) return false;
      return aligned(k.vd, g) && aligned(k.vs2, g) && (!vv || aligned(k.vs1, g));
    case kind_t::mask_dest: {
      // The one-register mask destination may sit on a source group's first register or outside
      // it, but not strictly inside it. With g 4 and vs2 8, vd 8 is legal and vd 9..11 are not.
      auto src_ok = [&](unsigned s) { return aligned(s, g) && !(k.vd > s && k.vd < s + g); };
      return src_ok(k.vs2) && (!vv || src_ok(k.vs1));
    }
    case kind_t::zext: {
      const unsigned n = m.zext;
      // The source EEW SEW/n must be at least 8; for example SEW 16 with vf4 would give 4 and is
      // rejected.
      if (k.vd == k.vs2 || (!k.vm && k.vd == 0) || k.sew / n < 8) return false;
      // Source EMUL is LMUL divided by the factor, so its log is reduced by 1, 2 or 3.
      const int el = l - (n == 2 ? 1 : n == 4 ? 2 : 3);  // log2 EMUL
      if (el < -3) return false;
      const unsigned sg = el > 0 ? 1u << el : 1;
      if (!aligned(k.vd, g) || !aligned(k.vs2, sg)) return false;
      // Overlap is allowed only when the source group ends exactly where the destination group
      // ends, with EMUL at least 1. With LMUL 4 and vf2 (sg 2), vd 8 and vs2 10 pass because 10 +
      // 2 == 8 + 4.
      const bool overlap = k.vs2 < k.vd + g && k.vd < k.vs2 + sg;
      return !overlap || (el >= 0 && k.vs2 + sg == k.vd + g);
    }
    case kind_t::widen: {
      // EEW 2*SEW within ELEN, EMUL 2*LMUL at most 8; a narrow source may
      // overlap the destination only as its upper half (never below LMUL 1).
      if (l == 3 || 2 * k.sew > elen) return false;
      // The wide group needs 2*LMUL registers; at fractional LMUL it still fits in one, so dg is
      // 1.
      const unsigned dg = l >= 0 ? 2u << l : 1;
      if (!aligned(k.vd, dg) || (!k.vm && k.vd == 0)) return false;
      auto narrow_ok = [&](unsigned s) {
        if (!aligned(s, g)) return false;
        const bool overlap = s < k.vd + dg && k.vd < s + g;
        // With LMUL 2 (g 2, dg 4) and vd 4, a narrow source at 6 is allowed and one at 4 is not.
        return !overlap || (l >= 0 && s == k.vd + g);
      };
      // In the .w forms the wide vs2 only has to be aligned like the destination; its overlap with
      // vd is not checked here.
      if (m.wide_vs2 ? !aligned(k.vs2, dg) : !narrow_ok(k.vs2)) return false;
      return !vv || narrow_ok(k.vs1);
    }
    case kind_t::narrow: {
      // EEW 2*SEW within ELEN, EMUL 2*LMUL at most 8; the destination may
      // overlap the wide source only as its lowest part (vd = vs2).
      if (l == 3 || 2 * k.sew > elen) return false;
      const unsigned sg = l >= 0 ? 2u << l : 1;
      if (!aligned(k.vs2, sg) || !aligned(k.vd, g) || (!k.vm && k.vd == 0)) return false;
      // With g 2 and vs2 8 (sg 4), vd 8 passes, vd 10 lands inside the wide group and fails, and
      // vd 6 lies outside it.
      if (k.vd != k.vs2 && k.vd < k.vs2 + sg && k.vs2 < k.vd + g) return false;
      return !vv || aligned(k.vs1, g);
    }
  }
  // Reached only if the kind holds a value outside the enumerators.
  return false;
}

// The parameter is the ISA string each fixture is built from.
class arith_model_test : public ::testing::TestWithParam<const char*> {};

TEST_P(arith_model_test, matches_the_model) {
  // Two hart fixtures, one logging commits; each draw picks one at random so logged register sets
  // and the empty log are both checked.
  vector_fixture_t plain(GetParam()), logged(GetParam());
  logged.hart->enable_log_commits();
  const unsigned vlenb = unsigned(plain.vu().vlenb);
  const unsigned elen = unsigned(plain.vu().ELEN);
  // The seed depends on VLEN, so each configuration gets its own fixed sequence.
  std::mt19937_64 rng(0x5eed0000 + vlenb);
  // Yields 0..n-1; every caller passes a nonzero n.
  auto rnd = [&](uint64_t n) { return uint64_t(rng() % n); };
  unsigned legal_runs = 0, illegal_runs = 0;

  for (const minsn_t& m : insns()) {
    for (form_t form : m.forms) {
      // 60 random cases for each instruction and form.
      for (int iter = 0; iter < 60; ++iter) {
        vcase_t k{};
        const bool logging = rnd(2);
        vector_fixture_t& f = logging ? logged : plain;
        // SEW of 8, 16, 32 or 64, redrawn while above ELEN; at ELEN 32 this excludes 64.
        do k.sew = 8u << rnd(4);
        while (k.sew > elen);
        // LMUL 1/8 .. 8 with SEW <= ELEN * LMUL
        do k.lmul_field = unsigned(rnd(8));
        while (k.lmul_field == 4 || (k.lmul_field > 4 && k.sew > (elen >> (8 - k.lmul_field))));
        const int l = int(k.lmul_field ^ 4) - 4;
        const unsigned g = l > 0 ? 1u << l : 1;
        // VLMAX is VLEN/SEW scaled by LMUL. For example, VLEN 128, SEW 32 and LMUL 1/2 give 4 >> 1
        // = 2.
        const reg_t vlmax = l >= 0 ? (vlenb * 8 / k.sew) << l : (vlenb * 8 / k.sew) >> -l;
        // registers: mostly at group starts, sometimes anywhere
        auto reg = [&](unsigned group) { return rnd(4) ? unsigned(rnd(32 / group)) * group : unsigned(rnd(32 / group * group)); };
        k.vd = reg(g);
        k.vs2 = reg(g);
        k.vs1 = reg(g);
        // One mask-destination case in three places vd inside vs2's group, capped so it stays at
        // or below v31.
        if (m.kind == kind_t::mask_dest && rnd(3) == 0) k.vd = k.vs2 + unsigned(rnd(std::min(g, 32 - k.vs2)));
        if (m.kind == kind_t::widen) {  // sources on either half of the wide destination
          // Half the time vd starts at a multiple of 2*LMUL, aligned for the wide group.
          if (rnd(2)) k.vd = unsigned(rnd(16 / g)) * 2 * g;
          // Sources land on the low or upper half of the wide destination; masking with 31 keeps
          // the number valid when vd itself was drawn misaligned near v31.
          if (rnd(3) == 0) k.vs2 = (k.vd + (rnd(2) ? g : 0)) & 31;
          if (rnd(3) == 0) k.vs1 = (k.vd + (rnd(2) ? g : 0)) & 31;
        }
        if (m.kind == kind_t::narrow) {  // the destination on either half of the wide source
          if (rnd(2)) k.vs2 = unsigned(rnd(16 / g)) * 2 * g;
          if (rnd(3) == 0) k.vd = (k.vs2 + (rnd(2) ? g : 0)) & 31;
        }
        // Never x0, whose value would stay zero after the write below.
        k.rs1 = 1 + unsigned(rnd(31));
        // vm is random for kinds that can be masked and for vmadc/vmsbc, where it selects the
        // carry input; every other entry, including the compares, is encoded masked.
        k.vm = m.kind == kind_t::same_width || m.kind == kind_t::zext || m.kind == kind_t::widen || m.kind == kind_t::narrow
                   ? bool(rnd(2))
               : has_carry_in(m)                                        ? bool(rnd(2))
                                                                        : false;
        // The model keeps every tail and inactive element from the old state, so both agnostic
        // settings are expected to leave them undisturbed.
        const bool vta = rnd(2), vma = rnd(2);
        // One case in three uses vl = VLMAX, otherwise 0..VLMAX, so vl 0 is drawn too.
        k.vl = rnd(3) == 0 ? vlmax : rnd(vlmax + 1);

        // state
        for (unsigned i = 0; i < 32 * vlenb; ++i) f.vreg(0)[i] = uint8_t(rng());
        // One scalar in four is small, below 512.
        const uint64_t xval = rnd(4) == 0 ? uint64_t(rnd(512)) : rng();
        f.x(k.rs1) = xval;
        // The SEW code is log2(SEW) - 3, so SEW 8 gives 0.
        f.config(vtype_of(unsigned(__builtin_ctz(k.sew) - 3), k.lmul_field, vta, vma), k.vl);
        ASSERT_FALSE(f.vu().vill);
        ASSERT_EQ(f.vu().vl->read(), k.vl);
        // a non-zero vstart is never allowed: the instruction traps and keeps it
        const reg_t vstart = rnd(10) == 0 ? 1 + rnd(vlenb * 8 - 1) : 0;
        f.vu().vstart->write_raw(vstart);
        // Leaving VS at 1 lets the checks tell whether the instruction set it to 3. Clearing the
        // log leaves only this instruction's register writes.
        f.vs(1);
        f.st().reg_write_log.clear();
        const unsigned simm = unsigned(rnd(32));

        uint32_t bits;
        if (m.kind == kind_t::zext) {
          // vf8, vf4 and vf2 use codes 2, 4 and 6, plus 1 for the sign-extending variants.
          const unsigned code = (m.zext == 2 ? 6 : m.zext == 4 ? 4 : 2) + m.sext;
          bits = enc_v(m.funct6, k.vm, k.vs2, code, OPMVV, k.vd);
        } else {
          // No OPM entry lists .vi, so the immediate form is always OPIVI.
          const uint32_t f3 = form == form_t::vv ? (m.opm ? OPMVV : OPIVV)
                              : form == form_t::vx ? (m.opm ? OPMVX : OPIVX)
                                                   : OPIVI;
          // The vs1 field carries a vector register, an x register number or the 5-bit immediate,
          // depending on the form.
          bits = enc_v(m.funct6, k.vm, k.vs2, form == form_t::vv ? k.vs1 : form == form_t::vx ? k.rs1 : simm, f3, k.vd);
        }
        // Bits 15..19 of the encoding are the vs1/rs1/immediate field, printed so a failing case
        // can be rebuilt.
        SCOPED_TRACE(::testing::Message() << m.name << " form " << int(form) << " sew " << k.sew << " lmul_field "
                                          << k.lmul_field << " vd " << k.vd << " vs2 " << k.vs2 << " vs1/rs1/imm "
                                          << ((bits >> 15) & 31) << " vm " << k.vm << " vl " << k.vl << " vstart " << vstart << " bits 0x"
                                          << std::hex << bits);

        const std::vector<uint8_t> before = f.regfile();
        // vstart must be 0 in addition to the model's register-group rules.
        const bool legal = model_legal(m, form, k, elen) && vstart == 0;
        // Runs one instruction; the result holds a trap when it did not complete.
        const auto trap = f.run(bits);
        if (!legal) {
          ASSERT_TRUE(trap.has_value());
          EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
          // The trap value is the instruction bits themselves.
          EXPECT_EQ(trap->tval, bits);
          // An illegal instruction must leave every vector register unchanged.
          EXPECT_EQ(f.regfile(), before);
          // The widening and narrowing checks follow a first configuration
          // entry (VS Dirty, the marker made) unless vstart already failed.
          const bool entry_first = (m.kind == kind_t::widen || m.kind == kind_t::narrow) && vstart == 0;
          EXPECT_EQ(f.vs(), entry_first ? 3u : 1u);
          EXPECT_EQ(f.marker_logged(), entry_first);
          EXPECT_EQ(f.vu().vstart->read(), vstart);
          EXPECT_EQ(f.vu().vl->read(), k.vl);
          // The scalar source is never written either.
          EXPECT_EQ(f.x(k.rs1), xval);
          ++illegal_runs;
          continue;
        }
        ASSERT_FALSE(trap.has_value());
        ++legal_runs;
        // Execution ran from VRAM, and the pc advances by one 4-byte instruction.
        EXPECT_EQ(f.next_pc, VRAM + 4);

        // model
        std::vector<uint8_t> model = before;
        // An element past v31 (an operand the instruction does not use, such
        // as the old value under a single-register destination) reads 0
        // rather than beyond the copy.
        auto rd = [&](const std::vector<uint8_t>& rf, unsigned r, reg_t n, unsigned w) {
          uint64_t v = 0;
          // Register r's first byte plus element n at w/8 bytes each; elements of a group run on
          // into the following registers.
          const size_t at = r * vlenb + n * (w / 8);
          if (at + w / 8 <= rf.size()) memcpy(&v, rf.data() + at, w / 8);
          return v;
        };
        auto wr = [&](unsigned r, reg_t n, unsigned w, uint64_t v) { memcpy(model.data() + r * vlenb + n * (w / 8), &v, w / 8); };
        // Mask bit i of register r, least significant bit first within each byte.
        auto bit = [&](const std::vector<uint8_t>& rf, unsigned r, reg_t i) { return bool((rf[r * vlenb + i / 8] >> (i % 8)) & 1); };
        // Registers the commit log is expected to name.
        std::set<unsigned> written;
        const unsigned s = k.sew;
        for (reg_t i = 0; i < k.vl; ++i) {
          const bool v0 = bit(before, 0, i);
          // In these kinds the masked encoding skips elements whose v0 bit is clear. vadc, vsbc,
          // vmerge and the carry forms of vmadc/vmsbc use that bit as an operand instead, so they
          // compute every element below vl.
          const bool masked_kind = m.kind == kind_t::same_width || m.kind == kind_t::zext || m.kind == kind_t::widen ||
                                   m.kind == kind_t::narrow ||
                                   (m.kind == kind_t::mask_dest && !has_carry_in(m));
          if (masked_kind && !k.vm && !v0) continue;
          const bool wide_a = m.wide_vs2 || m.kind == kind_t::narrow;
          // The zero and sign extensions read narrower elements, e.g. vzext.vf4 at SEW 32 reads
          // 8-bit ones. The .w forms and the narrowing shifts read 2*SEW-bit vs2 elements.
          const uint64_t a = m.kind == kind_t::zext ? rd(before, k.vs2, i, s / m.zext)
                             : wide_a               ? rd(before, k.vs2, i, 2 * s)
                                                    : rd(before, k.vs2, i, s);
          uint64_t o = 0;
          if (form == form_t::vv) o = rd(before, k.vs1, i, s);
          else if (form == form_t::vx) o = xval & ones(s);
          else o = (m.shift ? uint64_t(simm) : uint64_t(sx(simm, 5))) & ones(s);
          // Carry forms use v0 only when encoded masked; for the rest c is the plain v0 bit, a
          // selector or carry that the other kinds ignore.
          const bool c = has_carry_in(m) ? (v0 && !k.vm) : v0;
          if (m.kind == kind_t::widen) {
            // Every source element is read from the state before the
            // instruction; the narrow element's register is logged too.
            wr(k.vd, i, 2 * s, m.fn(a, o, rd(before, k.vd, i, 2 * s), c, s) & ones(2 * s));
            // With VLEN 128, SEW 16 and i 5, the wide element sits at byte 20 (vd + 1), and the
            // narrow element at byte 10 (vd + 0).
            written.insert(k.vd + unsigned(i * 2 * s / 8 / vlenb));
            written.insert(k.vd + unsigned(i * s / 8 / vlenb));
            continue;
          }
          const uint64_t r = m.fn(a, o, rd(before, k.vd, i, s), c, s);
          if (m.kind == kind_t::mask_dest) {
            uint8_t& byte = model[k.vd * vlenb + i / 8];
            // Only bit i of the mask destination changes; the other bits in that byte keep their
            // old values.
            byte = uint8_t((byte & ~(1u << (i % 8))) | (unsigned(r & 1) << (i % 8)));
            written.insert(k.vd);
          } else {
            wr(k.vd, i, s, r);
            // The register of the group that holds element i.
            written.insert(k.vd + unsigned(i * s / 8 / vlenb));
          }
        }
        // The whole register file, tail and inactive elements included, must equal the model.
        ASSERT_EQ(f.regfile(), model);
        // A completed instruction marks VS Dirty, is logged, and resets vstart to 0.
        EXPECT_EQ(f.vs(), 3u);
        EXPECT_TRUE(f.marker_logged());
        EXPECT_EQ(f.vu().vstart->read(), 0u);
        const auto vregs = f.logged_vregs();
        // Only the logging fixture reports vector registers, and it reports exactly those the
        // model wrote.
        if (logging)
          EXPECT_EQ(std::set<unsigned>(vregs.begin(), vregs.end()), written);
        else
          EXPECT_TRUE(vregs.empty());
      }
    }
  }
  // Keeps the random draw from producing mostly traps, which would skip the element checks.
  EXPECT_GT(legal_runs, illegal_runs / 4) << "the draw reaches the element loops";
}

// VLEN 128 and 512 with ELEN 64; VLEN 32 with ELEN 32, where mask bits are
// read and written byte-wise.
std::string vlen_name(const ::testing::TestParamInfo<const char*>& info) {
  // Names follow the order of the Values list below.
  return info.index == 0 ? "vlen128" : info.index == 1 ? "vlen512" : "vlen32";
}
// VLEN 128 and 512 with ELEN 64, and VLEN 32 with ELEN 32 through the Zve32x extension.
INSTANTIATE_TEST_SUITE_P(vlen, arith_model_test,
                         ::testing::Values("rv64gcv", "rv64gcv_zvl512b", "rv64imac_zve32x_zvl32b"), vlen_name);

}  // namespace
