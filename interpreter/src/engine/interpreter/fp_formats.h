// The three formats of the engines behind one interface, so that every
// operation is written once for binary16, binary32 and binary64.
#pragma once

#include "fp_engine.h"

// The binary16 adapter that the templates call as F::add, F::to_i32 and so on; every member is
// static, so no object is ever made. The width constants feed fneg and the vector engine's
// sign-injection and estimate code.
struct FmtF16 {
  using T = float16_t;
  // The fraction plus exponent plus one sign bit fill the format: 10 + 5 + 1 = 16. For example,
  // the vector engine's all-ones-exponent value is ((1 << 5) - 1) << 10 = 0x7C00.
  static constexpr int kBits = 16, kExp = 5, kFrac = 10;
  // kSign is the top bit of the format, and kSign - 1 = 0x7FFF masks the magnitude.
  static constexpr uint64_t kSign = 0x8000;
  // make keeps only the low 16 bits of the cell and does no NaN-box check, so callers unbox the
  // cell or mask it first.
  static T make(uint64_t v) { return T{(uint16_t)v}; }
  // raw zero-extends the result into 64 bits, so a value stored straight from it has clear upper
  // bits.
  static uint64_t raw(T v) { return v.v; }
  static T add(T a, T b) { return f16_add(a, b); }
  static T sub(T a, T b) { return f16_sub(a, b); }
  static T mul(T a, T b) { return f16_mul(a, b); }
  static T div(T a, T b) { return f16_div(a, b); }
  static T sqrt(T a) { return f16_sqrt(a); }
  static T mulAdd(T a, T b, T c) { return f16_mulAdd(a, b, c); }
  static T max(T a, T b) { return f16_max(a, b); }
  static T min(T a, T b) { return f16_min(a, b); }
  static T maxm(T a, T b) { return f16_maxm(a, b); }
  static T minm(T a, T b) { return f16_minm(a, b); }
  static bool le(T a, T b) { return f16_le(a, b); }
  static bool lt(T a, T b) { return f16_lt(a, b); }
  static bool eq(T a, T b) { return f16_eq(a, b); }
  static bool le_quiet(T a, T b) { return f16_le_quiet(a, b); }
  static bool lt_quiet(T a, T b) { return f16_lt_quiet(a, b); }
  // With exact set, a result that differs from the input also raises inexact; FROUNDNX passes true
  // and FROUND passes false.
  static T roundToInt(T a, uint8_t rm, bool exact) { return f16_roundToInt(a, rm, exact); }
  // The true argument is SoftFloat's exact flag, so a conversion that had to round also raises
  // inexact. The result is cast to the signed or unsigned type of the call.
  static int32_t to_i32(T a, uint8_t rm) { return (int32_t)f16_to_i32(a, rm, true); }
  static uint32_t to_ui32(T a, uint8_t rm) { return (uint32_t)f16_to_ui32(a, rm, true); }
  static int64_t to_i64(T a, uint8_t rm) { return (int64_t)f16_to_i64(a, rm, true); }
  static uint64_t to_ui64(T a, uint8_t rm) { return (uint64_t)f16_to_ui64(a, rm, true); }
  static T from_i32(int32_t v) { return i32_to_f16(v); }
  static T from_ui32(uint32_t v) { return ui32_to_f16(v); }
  static T from_i64(int64_t v) { return i64_to_f16(v); }
  static T from_ui64(uint64_t v) { return ui64_to_f16(v); }
  // The vector engine compares this class value against the softfloat_class_* constants, and
  // FPCALL_CLASS returns it as is.
  static uint64_t classify(T a) { return f16_classify(a); }
  // Masking to 5 bits means every index picks one of 32 entries; for example, 37 & 31 = 5.
  static T fli(unsigned i) { return f16_fli(i & 31); }
};

// The binary32 adapter has the same shape; only the type, the widths and the routine prefix
// differ.
struct FmtF32 {
  using T = float32_t;
  // 23 + 8 + 1 = 32, so the infinity pattern is ((1 << 8) - 1) << 23 = 0x7F800000, and the
  // magnitude mask is 0x7FFFFFFF.
  static constexpr int kBits = 32, kExp = 8, kFrac = 23;
  static constexpr uint64_t kSign = 0x80000000ULL;
  // The cast drops the upper 32 bits of the cell; any NaN box there is neither checked nor kept.
  static T make(uint64_t v) { return T{(uint32_t)v}; }
  static uint64_t raw(T v) { return v.v; }
  static T add(T a, T b) { return f32_add(a, b); }
  static T sub(T a, T b) { return f32_sub(a, b); }
  static T mul(T a, T b) { return f32_mul(a, b); }
  static T div(T a, T b) { return f32_div(a, b); }
  static T sqrt(T a) { return f32_sqrt(a); }
  static T mulAdd(T a, T b, T c) { return f32_mulAdd(a, b, c); }
  static T max(T a, T b) { return f32_max(a, b); }
  static T min(T a, T b) { return f32_min(a, b); }
  static T maxm(T a, T b) { return f32_maxm(a, b); }
  static T minm(T a, T b) { return f32_minm(a, b); }
  static bool le(T a, T b) { return f32_le(a, b); }
  static bool lt(T a, T b) { return f32_lt(a, b); }
  static bool eq(T a, T b) { return f32_eq(a, b); }
  static bool le_quiet(T a, T b) { return f32_le_quiet(a, b); }
  static bool lt_quiet(T a, T b) { return f32_lt_quiet(a, b); }
  static T roundToInt(T a, uint8_t rm, bool exact) { return f32_roundToInt(a, rm, exact); }
  static int32_t to_i32(T a, uint8_t rm) { return (int32_t)f32_to_i32(a, rm, true); }
  static uint32_t to_ui32(T a, uint8_t rm) { return (uint32_t)f32_to_ui32(a, rm, true); }
  static int64_t to_i64(T a, uint8_t rm) { return (int64_t)f32_to_i64(a, rm, true); }
  static uint64_t to_ui64(T a, uint8_t rm) { return (uint64_t)f32_to_ui64(a, rm, true); }
  static T from_i32(int32_t v) { return i32_to_f32(v); }
  static T from_ui32(uint32_t v) { return ui32_to_f32(v); }
  static T from_i64(int64_t v) { return i64_to_f32(v); }
  static T from_ui64(uint64_t v) { return ui64_to_f32(v); }
  static uint64_t classify(T a) { return f32_classify(a); }
  static T fli(unsigned i) { return f32_fli(i & 31); }
};

// The binary64 adapter: the value fills the whole cell, so make and raw pass the 64 bits through
// unchanged.
struct FmtF64 {
  using T = float64_t;
  // 52 + 11 + 1 = 64, so kSign is bit 63 and kSign - 1 masks the other 63 bits.
  static constexpr int kBits = 64, kExp = 11, kFrac = 52;
  static constexpr uint64_t kSign = 0x8000000000000000ULL;
  static T make(uint64_t v) { return T{v}; }
  static uint64_t raw(T v) { return v.v; }
  static T add(T a, T b) { return f64_add(a, b); }
  static T sub(T a, T b) { return f64_sub(a, b); }
  static T mul(T a, T b) { return f64_mul(a, b); }
  static T div(T a, T b) { return f64_div(a, b); }
  static T sqrt(T a) { return f64_sqrt(a); }
  static T mulAdd(T a, T b, T c) { return f64_mulAdd(a, b, c); }
  static T max(T a, T b) { return f64_max(a, b); }
  static T min(T a, T b) { return f64_min(a, b); }
  static T maxm(T a, T b) { return f64_maxm(a, b); }
  static T minm(T a, T b) { return f64_minm(a, b); }
  static bool le(T a, T b) { return f64_le(a, b); }
  static bool lt(T a, T b) { return f64_lt(a, b); }
  static bool eq(T a, T b) { return f64_eq(a, b); }
  static bool le_quiet(T a, T b) { return f64_le_quiet(a, b); }
  static bool lt_quiet(T a, T b) { return f64_lt_quiet(a, b); }
  static T roundToInt(T a, uint8_t rm, bool exact) { return f64_roundToInt(a, rm, exact); }
  static int32_t to_i32(T a, uint8_t rm) { return (int32_t)f64_to_i32(a, rm, true); }
  static uint32_t to_ui32(T a, uint8_t rm) { return (uint32_t)f64_to_ui32(a, rm, true); }
  static int64_t to_i64(T a, uint8_t rm) { return (int64_t)f64_to_i64(a, rm, true); }
  static uint64_t to_ui64(T a, uint8_t rm) { return (uint64_t)f64_to_ui64(a, rm, true); }
  static T from_i32(int32_t v) { return i32_to_f64(v); }
  static T from_ui32(uint32_t v) { return ui32_to_f64(v); }
  static T from_i64(int64_t v) { return i64_to_f64(v); }
  static T from_ui64(uint64_t v) { return ui64_to_f64(v); }
  static uint64_t classify(T a) { return f64_classify(a); }
  static T fli(unsigned i) { return f64_fli(i & 31); }
};

// Sign negation of a raw value of format F (NaNs included).
template <class F>
static inline typename F::T fneg(typename F::T a) {
  // The XOR touches only the sign bit and calls no library routine, so it raises no flag and keeps
  // NaN payloads. For example, binary16 0x3C00 becomes 0xBC00. The fused vector forms use it to
  // negate operands before their single mulAdd rounding.
  return F::make(F::raw(a) ^ F::kSign);
}
