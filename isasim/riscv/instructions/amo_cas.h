// The compare-and-swap instructions: one register each for compare, swap
// and result, or register pairs of twice XLEN (amocas.q, and amocas.d at
// XLEN 32).
#pragma once

#include <type_traits>

#include "riscv/instructions/insn_ctx.h"
#include "riscv/mmu_access.h"

// rd = the old T at rs1 sign-extended; the low T of rs2 is stored when the
// old value equals the low T of rd.
template <typename T, class C>
reg_t amo_cas(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  const T old =
      mmu_access::amo_compare_and_swap<T>(c.p, c.x(c.rs1()), T(c.x(c.rd())), T(c.x(c.rs2())));
  c.set_x(c.rd(), reg_t(sreg_t(std::make_signed_t<T>(old))));
  return c.next();
}

// The pair forms: rd and rs2 must be even; x0 as a pair reads zero and
// takes no result.  Each half is XLEN bits.
template <class C>
reg_t amo_cas_pair(C& c) {
  const unsigned rd = c.rd(), rs2 = c.rs2();
  if ((rd & 1) || (rs2 & 1)) c.illegal();
  c.uses(USE_RD | USE_RS2 | USE_RS1);
  auto pair = [&c](unsigned r) -> mmu_access::u128_t {
    if (r == 0) return {0, 0};
    return {C::zext_xlen(c.x(r)), C::zext_xlen(c.x(r + 1))};
  };
  const mmu_access::u128_t cmp = pair(rd), swap = pair(rs2);
  const reg_t addr = c.x(c.rs1());
  reg_t lo, hi;
  if constexpr (C::rv64) {
    const mmu_access::u128_t old = mmu_access::amo_compare_and_swap128(c.p, addr, cmp, swap);
    lo = old.lo;
    hi = old.hi;
  } else {
    const uint64_t old = mmu_access::amo_compare_and_swap<uint64_t>(
        c.p, addr, cmp.lo | (cmp.hi << 32), swap.lo | (swap.hi << 32));
    lo = old & 0xffffffff;
    hi = old >> 32;
  }
  if (rd != 0) {
    c.set_x(rd, lo);
    c.set_x(rd + 1, hi);
  }
  return c.next();
}
