// Multiplication and division in XLEN bits, without host faults: a zero
// divisor and the one signed overflow are answered before dividing.
#pragma once

#include <cstdint>

#include "riscv/decode.h"

// The high XLEN bits of the 2*XLEN-bit product; each operand signed or not.
template <class C>
reg_t mul_high(reg_t a, bool a_signed, reg_t b, bool b_signed) {
  if constexpr (C::rv64) {
    const __int128 sa = a_signed ? __int128(sreg_t(a)) : __int128(a);
    const __int128 sb = b_signed ? __int128(sreg_t(b)) : __int128(b);
    // The product of a signed and an unsigned 64-bit value fits in 128
    // signed bits, except unsigned * unsigned, done unsigned.
    if (!a_signed && !b_signed) return reg_t((unsigned __int128)a * b >> 64);
    return reg_t((unsigned __int128)(sa * sb) >> 64);
  } else {
    const int64_t sa = a_signed ? int64_t(int32_t(a)) : int64_t(uint32_t(a));
    const int64_t sb = b_signed ? int64_t(int32_t(b)) : int64_t(uint32_t(b));
    if (!a_signed && !b_signed) return (uint64_t(uint32_t(a)) * uint32_t(b)) >> 32;
    return reg_t(sa * sb) >> 32;  // the caller keeps the low 32 bits, sign-extended
  }
}

// Signed quotient or remainder in XLEN bits.
template <class C>
reg_t div_signed(reg_t a, reg_t b, bool remainder) {
  if constexpr (C::rv64) {
    const sreg_t x = sreg_t(a), y = sreg_t(b);
    if (y == 0) return remainder ? a : ~reg_t(0);
    if (x == INT64_MIN && y == -1) return remainder ? 0 : a;
    return reg_t(remainder ? x % y : x / y);
  } else {
    // 32-bit operands as 64-bit numbers: no overflow is possible.
    const int64_t x = int32_t(a), y = int32_t(b);
    if (y == 0) return remainder ? reg_t(x) : ~reg_t(0);
    return reg_t(remainder ? x % y : x / y);
  }
}

template <class C>
reg_t div_unsigned(reg_t a, reg_t b, bool remainder) {
  const reg_t x = C::zext_xlen(a), y = C::zext_xlen(b);
  if (y == 0) return remainder ? a : ~reg_t(0);
  return remainder ? x % y : x / y;
}

// The W forms: the low words, signed or unsigned; the 32-bit result
// sign-extended.
inline reg_t divw(reg_t a, reg_t b, bool is_signed, bool remainder) {
  auto sext32 = [](uint64_t v) { return reg_t(int64_t(int32_t(uint32_t(v)))); };
  if (is_signed) {
    const int64_t x = int32_t(a), y = int32_t(b);
    if (y == 0) return remainder ? sext32(a) : ~reg_t(0);
    return sext32(uint64_t(remainder ? x % y : x / y));
  }
  const uint64_t x = uint32_t(a), y = uint32_t(b);
  if (y == 0) return remainder ? sext32(a) : ~reg_t(0);
  return sext32(remainder ? x % y : x / y);
}
