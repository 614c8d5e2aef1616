/* binary32 operations and the binary32 internal routines. */
#include "fp_generic.h"

float32_t softfloat_addMagsF32(uint_fast32_t uiA, uint_fast32_t uiB)
{
    /* The result sign is taken from A; the core works on magnitudes. */
    float32_t z = { (uint32_t) softfloat_core_addMags(&softfloat_core_formatF32, uiA, uiB, signF32UI(uiA)) };
    return z;
}

float32_t softfloat_subMagsF32(uint_fast32_t uiA, uint_fast32_t uiB)
{
    /* The difference is formed with A's sign; the core flips it for B. */
    float32_t z = { (uint32_t) softfloat_core_subMags(&softfloat_core_formatF32, uiA, uiB, signF32UI(uiA)) };
    return z;
}

float32_t softfloat_mulAddF32(uint_fast32_t uiA, uint_fast32_t uiB, uint_fast32_t uiC, uint_fast8_t op)
{
    float32_t z = { (uint32_t) softfloat_core_mulAdd(&softfloat_core_formatF32, uiA, uiB, uiC, op) };
    return z;
}

/* These macros feed fp_ops.inc. The sign argument is dropped because the binary32 routines take it
   from uiA. */
#define FP_PREFIX f32
#define FP_TYPE float32_t
#define FP_FORMAT softfloat_core_formatF32
#define FP_ADDMAGS(a, b, s) softfloat_addMagsF32(a, b)
#define FP_SUBMAGS(a, b, s) softfloat_subMagsF32(a, b)
#define FP_MULADD softfloat_mulAddF32
#include "fp_ops.inc"

/* Narrowing rounds in the current mode and may raise overflow, underflow or inexact. */
float16_t f32_to_f16(float32_t a)
{
    float16_t z = { (uint16_t) softfloat_core_convert(&softfloat_core_formatF32, &softfloat_core_formatF16, a.v) };
    return z;
}

float64_t f32_to_f64(float32_t a)
{
    float64_t z = { softfloat_core_convert(&softfloat_core_formatF32, &softfloat_core_formatF64, a.v) };
    return z;
}
