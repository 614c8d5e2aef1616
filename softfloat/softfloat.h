/* Public interface of the floating-point library: IEEE 754 binary16, 32, 64
 * and 128 arithmetic with the RISC-V rules for NaNs, flags and saturation.
 *
 * The library is built in two variants from one source; the variant target a
 * program links against defines SOFTFLOAT_ROUND_ODD and THREAD_LOCAL for every
 * file that includes this header:
 *   interpreter variant: plain globals, round-to-odd is mode 6 and also
 *                        applies when rounding to an integer;
 *   ISA-simulator variant: per-thread state, round-to-odd is mode 5 and
 *                        rounds toward zero when rounding to an integer.
 */
#ifndef SOFTFLOAT_H
#define SOFTFLOAT_H

#include "softfloat_types.h"

#if !defined(SOFTFLOAT_ROUND_ODD) || !defined(THREAD_LOCAL)
#error "link one of the softfloat variant targets (softfloat_interpreter, softfloat_isasim)"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*----------------------------------------------------------------------------
| State.  Callers store the rounding mode before an operation and read and
| reset the flags after it; the library only ORs flags in.
*----------------------------------------------------------------------------*/
extern THREAD_LOCAL uint8_t softfloat_roundingMode;
/* The shown routines add flags through softfloat_raiseFlags, except the saturating narrow
   conversions, which assign this directly to restore an earlier value. */
extern THREAD_LOCAL uint8_t softfloat_exceptionFlags;
/* softfloat_roundPackGeneric reads this only for results with a negative exponent, where it
   chooses the underflow test. */
extern THREAD_LOCAL uint8_t softfloat_detectTininess;

enum {
    /* Every result below the normal range counts as tiny, so an inexact subnormal always raises
       underflow. */
    softfloat_tininess_beforeRounding = 0,
    /* A result whose rounding carries up to the smallest normal is not tiny and raises only
       inexact. */
    softfloat_tininess_afterRounding  = 1
};

enum {
    /* Ties go to even by adding half and then clearing bit 0. */
    softfloat_round_near_even   = 0,
    /* This adds no increment, so overflow gives the largest finite number instead of infinity. */
    softfloat_round_minMag      = 1,
    /* This rounds away from zero only for negative values; positive overflow gives the largest
       finite value. */
    softfloat_round_min         = 2,
    /* This rounds away from zero only for positive values; negative overflow gives the most
       negative finite value. */
    softfloat_round_max         = 3,
    /* This adds half like near_even but keeps the carry, so ties go away from zero. */
    softfloat_round_near_maxMag = 4,
    /* The value is 5 in the ISA-simulator variant and 6 in the interpreter variant.
       softfloat_riscv.h derives its variant macros from it, so the two targets must define it
       differently. */
    softfloat_round_odd         = SOFTFLOAT_ROUND_ODD
};

enum {
    /* The flags are distinct powers of two and combine by OR; the overflow path of
       roundPackGeneric raises 0x04 | 0x01 = 0x05. */
    softfloat_flag_inexact   = 0x01,
    softfloat_flag_underflow = 0x02,
    softfloat_flag_overflow  = 0x04,
    softfloat_flag_infinite  = 0x08,
    /* Raised by f64_fcvtmod for NaN, infinity and out-of-range input, and by the saturating
       clamps. */
    softfloat_flag_invalid   = 0x10
};

/* The shown rounding and conversion paths report through this call, with the saturating clamps as
   the exception. */
void softfloat_raiseFlags(uint_fast8_t flags);

/*----------------------------------------------------------------------------
| Integer to floating point.
*----------------------------------------------------------------------------*/
float16_t ui32_to_f16(uint32_t a);
float32_t ui32_to_f32(uint32_t a);
float64_t ui32_to_f64(uint32_t a);
float128_t ui32_to_f128(uint32_t a);
float16_t ui64_to_f16(uint64_t a);
float32_t ui64_to_f32(uint64_t a);
float64_t ui64_to_f64(uint64_t a);
float128_t ui64_to_f128(uint64_t a);
float16_t i32_to_f16(int32_t a);
float32_t i32_to_f32(int32_t a);
float64_t i32_to_f64(int32_t a);
float128_t i32_to_f128(int32_t a);
float16_t i64_to_f16(int64_t a);
float32_t i64_to_f32(int64_t a);
float64_t i64_to_f64(int64_t a);
float128_t i64_to_f128(int64_t a);

/*----------------------------------------------------------------------------
| binary16.
*----------------------------------------------------------------------------*/
uint_fast32_t f16_to_ui32(float16_t a, uint_fast8_t roundingMode, bool exact);
uint_fast64_t f16_to_ui64(float16_t a, uint_fast8_t roundingMode, bool exact);
/* f16_to_i8 and f16_to_i16 call this with their roundingMode and exact unchanged, then clamp its
   32-bit result. */
int_fast32_t f16_to_i32(float16_t a, uint_fast8_t roundingMode, bool exact);
int_fast64_t f16_to_i64(float16_t a, uint_fast8_t roundingMode, bool exact);
float32_t f16_to_f32(float16_t a);
float64_t f16_to_f64(float16_t a);
float128_t f16_to_f128(float16_t a);
float16_t f16_roundToInt(float16_t a, uint_fast8_t roundingMode, bool exact);
float16_t f16_add(float16_t a, float16_t b);
float16_t f16_sub(float16_t a, float16_t b);
float16_t f16_mul(float16_t a, float16_t b);
float16_t f16_mulAdd(float16_t a, float16_t b, float16_t c);
float16_t f16_div(float16_t a, float16_t b);
float16_t f16_sqrt(float16_t a);
/* f16_min and f16_max call this only after f16_lt_quiet returns false, to spot equal operands such
   as +0 and -0. */
bool f16_eq(float16_t a, float16_t b);
bool f16_le(float16_t a, float16_t b);
bool f16_lt(float16_t a, float16_t b);
bool f16_le_quiet(float16_t a, float16_t b);
/* The minimum and maximum routines call this first, so a signalling NaN operand raises invalid
   there, and their NaN handling leaves that flag in place. */
bool f16_lt_quiet(float16_t a, float16_t b);

/*----------------------------------------------------------------------------
| binary32.
*----------------------------------------------------------------------------*/
uint_fast32_t f32_to_ui32(float32_t a, uint_fast8_t roundingMode, bool exact);
uint_fast64_t f32_to_ui64(float32_t a, uint_fast8_t roundingMode, bool exact);
/* f32_to_i16 calls this and clamps the result to -0x8000..0x7FFF. */
int_fast32_t f32_to_i32(float32_t a, uint_fast8_t roundingMode, bool exact);
int_fast64_t f32_to_i64(float32_t a, uint_fast8_t roundingMode, bool exact);
float16_t f32_to_f16(float32_t a);
float64_t f32_to_f64(float32_t a);
float128_t f32_to_f128(float32_t a);
float32_t f32_roundToInt(float32_t a, uint_fast8_t roundingMode, bool exact);
float32_t f32_add(float32_t a, float32_t b);
float32_t f32_sub(float32_t a, float32_t b);
float32_t f32_mul(float32_t a, float32_t b);
float32_t f32_mulAdd(float32_t a, float32_t b, float32_t c);
float32_t f32_div(float32_t a, float32_t b);
float32_t f32_sqrt(float32_t a);
/* f32_min and f32_max combine this with f32_lt_quiet to order equal operands by sign. */
bool f32_eq(float32_t a, float32_t b);
bool f32_le(float32_t a, float32_t b);
bool f32_lt(float32_t a, float32_t b);
bool f32_le_quiet(float32_t a, float32_t b);
bool f32_lt_quiet(float32_t a, float32_t b);

/*----------------------------------------------------------------------------
| binary64.
*----------------------------------------------------------------------------*/
uint_fast32_t f64_to_ui32(float64_t a, uint_fast8_t roundingMode, bool exact);
uint_fast64_t f64_to_ui64(float64_t a, uint_fast8_t roundingMode, bool exact);
int_fast32_t f64_to_i32(float64_t a, uint_fast8_t roundingMode, bool exact);
int_fast64_t f64_to_i64(float64_t a, uint_fast8_t roundingMode, bool exact);
float16_t f64_to_f16(float64_t a);
float32_t f64_to_f32(float64_t a);
float128_t f64_to_f128(float64_t a);
float64_t f64_roundToInt(float64_t a, uint_fast8_t roundingMode, bool exact);
float64_t f64_add(float64_t a, float64_t b);
float64_t f64_sub(float64_t a, float64_t b);
float64_t f64_mul(float64_t a, float64_t b);
float64_t f64_mulAdd(float64_t a, float64_t b, float64_t c);
float64_t f64_div(float64_t a, float64_t b);
float64_t f64_sqrt(float64_t a);
/* Used by f64_min and f64_max in the same way, after f64_lt_quiet. */
bool f64_eq(float64_t a, float64_t b);
bool f64_le(float64_t a, float64_t b);
bool f64_lt(float64_t a, float64_t b);
bool f64_le_quiet(float64_t a, float64_t b);
bool f64_lt_quiet(float64_t a, float64_t b);

/*----------------------------------------------------------------------------
| binary128 (implemented in the f128_*.c files).
*----------------------------------------------------------------------------*/
uint_fast32_t f128_to_ui32(float128_t a, uint_fast8_t roundingMode, bool exact);
uint_fast64_t f128_to_ui64(float128_t a, uint_fast8_t roundingMode, bool exact);
/* softfloat_riscv.h adds no minimum, maximum or saturating narrow form for binary128; it declares
   only f128_classify, and only in the ISA-simulator variant. */
int_fast32_t f128_to_i32(float128_t a, uint_fast8_t roundingMode, bool exact);
int_fast64_t f128_to_i64(float128_t a, uint_fast8_t roundingMode, bool exact);
float16_t f128_to_f16(float128_t a);
float32_t f128_to_f32(float128_t a);
float64_t f128_to_f64(float128_t a);
float128_t f128_roundToInt(float128_t a, uint_fast8_t roundingMode, bool exact);
float128_t f128_add(float128_t a, float128_t b);
float128_t f128_sub(float128_t a, float128_t b);
float128_t f128_mul(float128_t a, float128_t b);
float128_t f128_mulAdd(float128_t a, float128_t b, float128_t c);
float128_t f128_div(float128_t a, float128_t b);
float128_t f128_sqrt(float128_t a);
bool f128_eq(float128_t a, float128_t b);
bool f128_le(float128_t a, float128_t b);
bool f128_lt(float128_t a, float128_t b);
bool f128_le_quiet(float128_t a, float128_t b);
bool f128_lt_quiet(float128_t a, float128_t b);

#ifdef __cplusplus
}
#endif

/* The RISC-V additions (classification, minimum and maximum, estimates,
 * narrow saturating conversions, bfloat16, constants) are declared in
 * softfloat_riscv.h when present. */
#if defined(__has_include)
#if __has_include("softfloat_riscv.h")
#include "softfloat_riscv.h"
#endif
#endif

#endif
