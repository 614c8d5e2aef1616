// The hart fixture of the integer core tests, with the published encodings
// taken from the instruction table and runners for the register forms.
#pragma once

#include <cstdint>

#include "intcore_fixture.h"

// INSN_<name>: the match value of a table row or published form (register
// fields zero).
enum : uint32_t {
#define DEFINE_INSN(name, match, mask, ext, form, family) INSN_##name = (match),
#define DEFINE_INSN_FORM(name, match, mask, ext, form) INSN_##name = (match),
#include "riscv/insn_list.h"
#undef DEFINE_INSN
#undef DEFINE_INSN_FORM
};

inline uint32_t with_regs(uint32_t match, unsigned rd, unsigned rs1, unsigned rs2 = 0) {
  return match | (rd << 7) | (rs1 << 15) | (rs2 << 20);
}
inline reg_t sext32(reg_t v) { return reg_t(int64_t(int32_t(uint32_t(v)))); }

// A register value as a hart of that XLEN holds it.
inline reg_t held(unsigned xlen, reg_t v) { return xlen == 32 ? sext32(v) : v; }

// Runs bits (rd = x12, rs1 = x10, rs2 = x11 already placed by the caller or
// added here) at the first pc with x10 = a, x11 = b; answers x12.
inline reg_t run_rr(intcore_fixture_t& f, uint32_t match, reg_t a, reg_t b = 0, bool add_rs2 = true) {
  const unsigned xlen = f.hart->get_xlen();
  f.st().pc = f.start;
  f.x(10) = held(xlen, a);
  f.x(11) = held(xlen, b);
  f.x(12) = 0x5a5a5a5a;
  f.exec(with_regs(match, 12, 10, add_rs2 ? 11 : 0));
  EXPECT_EQ(f.st().pc, f.start + 4);
  return f.x(12);
}
