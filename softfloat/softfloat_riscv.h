/* RISC-V additions to the floating-point library: classification, minimum
 * and maximum, the 7-bit reciprocal and reciprocal-square-root estimates,
 * the saturating narrow conversions, bfloat16, the Zfa constants and the
 * modular conversion.
 *
 * Which variant carries which routine:
 *   both:          f16/f32/f64 classify, min, max and the narrow saturating
 *                  conversions;
 *   ISA simulator: f128_classify, the per-format estimates, bfloat16;
 *   interpreter:   maxm/minm, the width-generic estimate cores recip7 and
 *                  rsqrte7, extract64/make_mask64, fli, fcvtmod, neg. */
#ifndef SOFTFLOAT_RISCV_H
#define SOFTFLOAT_RISCV_H

#include "softfloat_types.h"

#define SOFTFLOAT_ISASIM_VARIANT (SOFTFLOAT_ROUND_ODD == 5)
#define SOFTFLOAT_INTERPRETER_VARIANT (SOFTFLOAT_ROUND_ODD == 6)

#ifdef __cplusplus
extern "C" {
#endif

/* Class mask: exactly one bit set. */
enum {
    softfloat_class_negInf       = 0x001,
    softfloat_class_negNormal    = 0x002,
    softfloat_class_negSubnormal = 0x004,
    softfloat_class_negZero      = 0x008,
    softfloat_class_posZero      = 0x010,
    softfloat_class_posSubnormal = 0x020,
    softfloat_class_posNormal    = 0x040,
    softfloat_class_posInf       = 0x080,
    softfloat_class_sigNaN       = 0x100,
    softfloat_class_quietNaN     = 0x200
};

uint_fast16_t f16_classify(float16_t a);
uint_fast16_t f32_classify(float32_t a);
uint_fast16_t f64_classify(float64_t a);

/* RISC-V minimum and maximum: one NaN operand gives the other operand, two
 * give the default NaN; -0 is below +0. */
float16_t f16_max(float16_t a, float16_t b);
float32_t f32_max(float32_t a, float32_t b);
float64_t f64_max(float64_t a, float64_t b);
float16_t f16_min(float16_t a, float16_t b);
float32_t f32_min(float32_t a, float32_t b);
float64_t f64_min(float64_t a, float64_t b);

/* Saturating narrow conversions: out of range (NaN included) gives the
 * nearer bound, with the flags found on entry plus invalid. */
int_fast8_t f16_to_i8(float16_t a, uint_fast8_t roundingMode, bool exact);
int_fast16_t f16_to_i16(float16_t a, uint_fast8_t roundingMode, bool exact);
uint_fast8_t f16_to_ui8(float16_t a, uint_fast8_t roundingMode, bool exact);
uint_fast16_t f16_to_ui16(float16_t a, uint_fast8_t roundingMode, bool exact);
int_fast16_t f32_to_i16(float32_t a, uint_fast8_t roundingMode, bool exact);
uint_fast16_t f32_to_ui16(float32_t a, uint_fast8_t roundingMode, bool exact);

#if SOFTFLOAT_ISASIM_VARIANT
uint_fast16_t f128_classify(float128_t a);

/* 7-bit estimates of the vector extension. */
float16_t f16_recip7(float16_t a);
float32_t f32_recip7(float32_t a);
float64_t f64_recip7(float64_t a);
float16_t f16_rsqrte7(float16_t a);
float32_t f32_rsqrte7(float32_t a);
float64_t f64_rsqrte7(float64_t a);

float32_t bf16_to_f32(bfloat16_t a);
bfloat16_t f32_to_bf16(float32_t a);
/* sig: hidden bit at bit 14, 7 round bits; exp one less than the biased
 * exponent of a normal result. */
bfloat16_t softfloat_roundPackToBF16(bool sign, int_fast16_t exp, uint_fast16_t sig);
#endif

#if SOFTFLOAT_INTERPRETER_VARIANT
/* Zfa minimum and maximum: any NaN operand gives the default NaN. */
float16_t f16_maxm(float16_t a, float16_t b);
float32_t f32_maxm(float32_t a, float32_t b);
float64_t f64_maxm(float64_t a, float64_t b);
float16_t f16_minm(float16_t a, float16_t b);
float32_t f32_minm(float32_t a, float32_t b);
float64_t f64_minm(float64_t a, float64_t b);

/* Width-generic estimate cores for a normal or subnormal operand of the
 * given exponent and fraction widths; the caller dispatches the other
 * classes and raises overflow and inexact when *overflowed is set. */
uint64_t recip7(uint64_t val, int expWidth, int fracWidth, int roundingMode, bool subnormal,
                bool *overflowed);
uint64_t rsqrte7(uint64_t val, int expWidth, int fracWidth, bool subnormal);

/* Bit fields of a 64-bit word; a field outside the word stops the process. */
uint64_t extract64(uint64_t value, int pos, int len);
uint64_t make_mask64(int pos, int len);

/* Zfa constants, index 0 to 31. */
float16_t f16_fli(unsigned index);
float32_t f32_fli(unsigned index);
float64_t f64_fli(unsigned index);

/* Zfa fcvtmod.w.d: truncation modulo 2^32, sign-extended. */
int64_t f64_fcvtmod(float64_t a);

float16_t f16_neg(float16_t a);
float32_t f32_neg(float32_t a);
float64_t f64_neg(float64_t a);
float16_t f16_neg_zero(void);
float32_t f32_neg_zero(void);
float64_t f64_neg_zero(void);
#endif

#ifdef __cplusplus
}
#endif

#endif
