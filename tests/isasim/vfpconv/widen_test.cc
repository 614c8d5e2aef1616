// The widening arithmetic against the host's floating point: binary16
// operands widened to binary32 (the compiler's _Float16) and binary32 to
// binary64, each operation rounded once under the four IEEE modes, over
// random and special values, masked and unmasked, with tails and with
// scalars boxed or not; then the checks and their order.
#include <gtest/gtest.h>

#include <random>

#include "conv_model.h"

namespace {

using namespace vfc;

enum class form_t { vv, vf, wv, wf };

struct wop_case_t {
  const char* name;
  wop_t op;
  form_t form;
};

// The exact widening of an element, canonical for a NaN, invalid for a
// signalling one.
template <class N, class W>
W widen(uint64_t x, uint32_t& flags) {
  const val_t v = decode(sizeof(N) == 2 ? F16 : F32, x);
  if (v.nan) {
    if (v.snan) flags |= NV;
    return from_bits<W>(sizeof(W) == 4 ? 0x7fc00000 : 0x7ff8000000000000);
  }
  return W(from_bits<N>(x));
}

// Expected wide result of one element: a (vs2, narrow or wide), b (vs1 or
// scalar, narrow), z (old vd) under mode rm.
template <class N, class W>
res_t expect_wide(wop_t op, bool wide_vs2, uint64_t a_bits, uint64_t b_bits, uint64_t z_bits, unsigned rm) {
  uint32_t flags = 0;
  // volatile: the operations happen at run time, under the mode
  volatile W a = wide_vs2 ? from_bits<W>(a_bits) : widen<N, W>(a_bits, flags);
  volatile W b = widen<N, W>(b_bits, flags);
  volatile W z = from_bits<W>(z_bits);
  uint32_t fl = 0;
  W r;
  switch (op) {
    case W_ADD:
    case W_ADD_W: r = host(rm, fl, [&] { return W(a + b); }); break;
    case W_SUB:
    case W_SUB_W: r = host(rm, fl, [&] { return W(a - b); }); break;
    case W_MUL: r = host(rm, fl, [&] { return W(a * b); }); break;
    default: {
      const bool neg_b = op == W_NMACC || op == W_NMSAC, neg_z = op == W_NMACC || op == W_MSAC;
      volatile W bb = neg_b ? -b : b, zz = neg_z ? -z : z;
      r = host(rm, fl, [&] { return W(std::fma(bb, a, zz)); });
      // infinity times zero is invalid even when the addend is a quiet NaN
      if ((std::isinf(a) && b == 0) || (a == 0 && std::isinf(b))) fl |= NV;
      // a signalling addend
      if (decode(sizeof(W) == 4 ? F32 : F64, z_bits).snan) fl |= NV;
    }
  }
  if (wide_vs2 && decode(sizeof(W) == 4 ? F32 : F64, a_bits).snan) fl |= NV;
  return {canon(r), flags | fl};
}

template <class N, class W>
void run_widening(const wop_case_t& k, unsigned sew_field, std::mt19937_64& g) {
  fp_hart_t h("rv64gcv_zvfh");
  constexpr unsigned nb = sizeof(N), wb = sizeof(W);
  const bool wide_vs2 = k.form == form_t::wv || k.form == form_t::wf;
  const bool vf = k.form == form_t::vf || k.form == form_t::wf;
  const auto narrow = float_values(nb, g, 400), wide = float_values(wb, g, 400);
  auto pick = [&](const std::vector<uint64_t>& v) { return v[g() % v.size()]; };
  const unsigned vd = 16, vs2 = 8, vs1 = 4;
  for (int iter = 0; iter < 400; ++iter) {
    const unsigned rm = iter % 4;
    h.config(vtype_of(sew_field, 0), 1000);
    const reg_t vlmax = h.vu().vl->read();
    const reg_t vl = iter % 3 == 0 ? 1 : 1 + g() % vlmax;
    const bool masked = iter % 3 != 0 && (g() & 1);
    h.scramble(g);
    h.config(vtype_of(sew_field, 0, g() & 1, g() & 1), vl);  // either tail and mask policy
    for (reg_t i = 0; i < vlmax; ++i) {
      h.put(vs2, i, 8 * (wide_vs2 ? wb : nb), pick(wide_vs2 ? wide : narrow));
      h.put(vs1, i, 8 * nb, pick(narrow));
      h.put(vd, i, 8 * wb, pick(wide));
    }
    const uint64_t scalar = pick(narrow);
    const bool boxed = g() % 8 != 0;
    h.fimg(1, boxed ? (scalar | (~0ull << (8 * nb))) : scalar, ~0ull);
    const uint64_t b_scalar = boxed ? scalar : (nb == 2 ? 0x7e00 : 0x7fc00000);
    h.frm(rm);
    h.clear_fflags();
    const auto before = h.regfile();
    auto model = before;
    uint32_t flags = 0;
    const unsigned vlenb = unsigned(h.vu().vlenb);
    for (reg_t i = 0; i < vl; ++i) {
      if (masked && !h.mask_bit(i)) continue;
      uint64_t a = 0, b = 0, z = 0;
      memcpy(&a, before.data() + vs2 * vlenb + i * (wide_vs2 ? wb : nb), wide_vs2 ? wb : nb);
      memcpy(&b, before.data() + vs1 * vlenb + i * nb, nb);
      memcpy(&z, before.data() + vd * vlenb + i * wb, wb);
      const res_t e = expect_wide<N, W>(k.op, wide_vs2, a, vf ? b_scalar : b, z, rm);
      flags |= e.flags;
      memcpy(model.data() + vd * vlenb + i * wb, &e.bits, wb);
    }
    const uint32_t bits = enc_v(k.op, !masked, vs2, vf ? 1 : vs1, vf ? OPFVF : OPFVV, vd);
    ASSERT_FALSE(h.run(bits).has_value());
    if (h.regfile() != model || h.fflags() != flags) {
      for (reg_t i = 0; i < vl; ++i) {
        uint64_t got = 0, want = 0;
        memcpy(&got, h.vreg(vd) + i * wb, wb);
        memcpy(&want, model.data() + vd * vlenb + i * wb, wb);
        if (got != want) ADD_FAILURE() << k.name << " element " << i << std::hex << " got 0x" << got << " want 0x" << want;
      }
      FAIL() << k.name << " mode " << rm << " vl " << vl << " masked " << masked << std::hex << " fflags 0x" << h.fflags()
             << " want 0x" << flags;
    }
  }
}

TEST(vfpconv_widening, against_the_host_in_the_ieee_modes) {
  std::mt19937_64 g(21);
  const wop_case_t cases[] = {
      {"vfwadd.vv", W_ADD, form_t::vv},    {"vfwadd.vf", W_ADD, form_t::vf},    {"vfwadd.wv", W_ADD_W, form_t::wv},
      {"vfwadd.wf", W_ADD_W, form_t::wf},  {"vfwsub.vv", W_SUB, form_t::vv},    {"vfwsub.vf", W_SUB, form_t::vf},
      {"vfwsub.wv", W_SUB_W, form_t::wv},  {"vfwsub.wf", W_SUB_W, form_t::wf},  {"vfwmul.vv", W_MUL, form_t::vv},
      {"vfwmul.vf", W_MUL, form_t::vf},    {"vfwmacc.vv", W_MACC, form_t::vv},  {"vfwmacc.vf", W_MACC, form_t::vf},
      {"vfwnmacc.vv", W_NMACC, form_t::vv}, {"vfwnmacc.vf", W_NMACC, form_t::vf}, {"vfwmsac.vv", W_MSAC, form_t::vv},
      {"vfwmsac.vf", W_MSAC, form_t::vf},  {"vfwnmsac.vv", W_NMSAC, form_t::vv}, {"vfwnmsac.vf", W_NMSAC, form_t::vf},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    run_widening<_Float16, float>(k, 1, g);
    run_widening<float, double>(k, 2, g);
  }
}

TEST(vfpconv_widening, cases_worked_by_hand) {
  fp_hart_t h("rv64gcv_zvfh");
  // The largest binary16 value squared: exact in binary32, no flag.
  h.config(vtype_of(1, 0), 1);
  h.put(8, 0, 16, 0x7bff);
  h.put(4, 0, 16, 0x7bff);
  ASSERT_FALSE(h.run(enc_v(W_MUL, true, 8, 4, OPFVV, 16)).has_value());
  EXPECT_EQ(h.get(16, 0, 32), bits_of(65504.0f * 65504.0f));
  EXPECT_EQ(h.fflags(), 0u);
  // A signalling binary16 NaN in vs2: the canonical binary32 NaN, invalid.
  h.put(8, 0, 16, 0x7c01);
  ASSERT_FALSE(h.run(enc_v(W_ADD, true, 8, 4, OPFVV, 16)).has_value());
  EXPECT_EQ(h.get(16, 0, 32), 0x7fc00000u);
  EXPECT_EQ(h.fflags(), NV);
  // vfwmul.vf with a binary32 value in f1 (not boxed as binary16): 0x7e00,
  // so the canonical NaN and no flag.
  h.clear_fflags();
  h.put(8, 0, 16, 0x3c00);
  h.fimg(1, 0xffffffff3f800000, ~0ull);
  ASSERT_FALSE(h.run(enc_v(W_MUL, true, 8, 1, OPFVF, 16)).has_value());
  EXPECT_EQ(h.get(16, 0, 32), 0x7fc00000u);
  EXPECT_EQ(h.fflags(), 0u);
  // vfwadd.wv in place (vs2 = vd): 1.0 + 2^-24 in binary32 needs no rounding
  // of the binary16 addend: 1.0 + 0x0001 (2^-24) rounds to even, inexact.
  h.put(16, 0, 32, 0x3f800000);
  h.put(4, 0, 16, 0x0001);
  ASSERT_FALSE(h.run(enc_v(W_ADD_W, true, 16, 4, OPFVV, 16)).has_value());
  EXPECT_EQ(h.get(16, 0, 32), 0x3f800000u);
  EXPECT_EQ(h.fflags(), NX);
}

TEST(vfpconv_widening, checks_and_their_order) {
  struct c_t {
    const char* what;
    const char* isa;
    wop_t op;
    bool vf;
    unsigned sew_field, lmul_field, vd, vs2, vs1;
    bool vm = true;
    unsigned frm = 0;
    bool fs_off = false;
    bool legal = true;
  };
  const char* V = "rv64gcv_zvfh";
  const c_t cases[] = {
      {"m1 vs2 upper half", V, W_ADD, false, 1, 0, 2, 3, 8},
      {"m1 vs2 = vd", V, W_ADD, false, 1, 0, 2, 2, 8, true, 0, false, false},
      {"m1 vs2 disjoint", V, W_ADD, false, 1, 0, 2, 4, 8},
      {"m2 vs2 upper half", V, W_ADD, false, 1, 1, 4, 6, 8},
      {"m2 vs2 = vd", V, W_ADD, false, 1, 1, 4, 4, 8, true, 0, false, false},
      {"m2 vs2 below", V, W_ADD, false, 1, 1, 4, 2, 8},
      {"m2 vs1 = vd", V, W_MUL, false, 1, 1, 4, 8, 4, true, 0, false, false},
      {"m4 vd not a multiple of 8", V, W_ADD, false, 1, 2, 4, 16, 20, true, 0, false, false},
      {"m8", V, W_ADD, false, 1, 3, 0, 16, 24, true, 0, false, false},
      {"mf2 vs2 = vd", V, W_ADD, false, 1, 7, 4, 4, 8, true, 0, false, false},
      {"mf2 any other", V, W_ADD, false, 1, 7, 4, 5, 6},
      {".wv vs2 = vd", V, W_ADD_W, false, 1, 1, 4, 4, 6},
      {".wv vs2 misaligned", V, W_ADD_W, false, 1, 1, 4, 2, 8, true, 0, false, false},
      {".wv vs1 = vd", V, W_SUB_W, false, 1, 0, 4, 4, 4, true, 0, false, false},
      {".wf", V, W_SUB_W, true, 1, 0, 4, 4, 4},
      {"masked v0", V, W_ADD, false, 1, 0, 0, 8, 9, false, 0, false, false},
      {"unmasked v0", V, W_ADD, false, 1, 0, 0, 8, 9},
      {"e8", V, W_ADD, false, 0, 0, 4, 8, 9, true, 0, false, false},
      {"e64", V, W_ADD, false, 3, 0, 4, 8, 9, true, 0, false, false},
      {"e16 zvfhmin", "rv64gcv_zvfhmin", W_ADD, false, 1, 0, 4, 8, 9, true, 0, false, false},
      {"e32 with binary32-only vector fp", "rv64gc_zve64f_zvl128b", W_MACC, false, 2, 0, 4, 8, 9},
      {"fs off", V, W_MACC, false, 1, 0, 4, 8, 9, true, 0, true, false},
      {"frm 7", V, W_MACC, true, 1, 0, 4, 8, 9, true, 7, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fp_hart_t h(k.isa);
    h.config(vtype_of(k.sew_field, k.lmul_field), 3);
    h.fimg(1, 0xffffffff3f800000, ~0ull);
    if (k.fs_off) h.fs(0);
    h.frm(k.frm);
    h.vs(1);
    h.st().reg_write_log.clear();
    const auto before = h.regfile();
    const uint32_t bits = enc_v(k.op, k.vm, k.vs2, k.vf ? 1 : k.vs1, k.vf ? OPFVF : OPFVV, k.vd);
    const auto t = h.run(bits);
    ASSERT_EQ(!t.has_value(), k.legal);
    // Every check follows the configuration entry.
    EXPECT_EQ(h.vs(), 3u);
    EXPECT_TRUE(h.marker_logged());
    if (t) {
      EXPECT_EQ(t->cause, CAUSE_ILLEGAL);
      EXPECT_EQ(h.regfile(), before);
    }
  }
  // With vector floating point of binary32 only, SEW 32 writes binary64.
  fp_hart_t h("rv64gc_zve64f_zvl128b");
  h.config(vtype_of(2, 0), 1);
  h.put(8, 0, 32, 0x3f800000);
  h.put(9, 0, 32, 0x40000000);
  ASSERT_FALSE(h.run(enc_v(W_MUL, true, 8, 9, OPFVV, 4)).has_value());
  EXPECT_EQ(h.get(4, 0, 64), 0x4000000000000000u);
}

}  // namespace
