/* binary16 operations and the binary16 internal routines. */
#include "fp_generic.h"

float16_t softfloat_addMagsF16(uint_fast16_t uiA, uint_fast16_t uiB)
{
    /* The result sign is taken from A; the core works on magnitudes. */
    float16_t z = { (uint16_t) softfloat_core_addMags(&softfloat_core_formatF16, uiA, uiB, signF16UI(uiA)) };
    return z;
}

float16_t softfloat_subMagsF16(uint_fast16_t uiA, uint_fast16_t uiB)
{
    /* The difference is formed with A's sign; the core flips it for B. */
    float16_t z = { (uint16_t) softfloat_core_subMags(&softfloat_core_formatF16, uiA, uiB, signF16UI(uiA)) };
    return z;
}

float16_t softfloat_mulAddF16(uint_fast16_t uiA, uint_fast16_t uiB, uint_fast16_t uiC, uint_fast8_t op)
{
    float16_t z = { (uint16_t) softfloat_core_mulAdd(&softfloat_core_formatF16, uiA, uiB, uiC, op) };
    return z;
}

/* These macros feed the operation templates in fp_ops.inc. FP_ADDMAGS and FP_SUBMAGS drop their
   sign argument because the binary16 routines read it from uiA. */
#define FP_PREFIX f16
#define FP_TYPE float16_t
#define FP_FORMAT softfloat_core_formatF16
#define FP_ADDMAGS(a, b, s) softfloat_addMagsF16(a, b)
#define FP_SUBMAGS(a, b, s) softfloat_subMagsF16(a, b)
#define FP_MULADD softfloat_mulAddF16
#include "fp_ops.inc"

/* Widening is exact, so only NaNs and flags can differ from the input. */
float32_t f16_to_f32(float16_t a)
{
    float32_t z = { (uint32_t) softfloat_core_convert(&softfloat_core_formatF16, &softfloat_core_formatF32, a.v) };
    return z;
}

float64_t f16_to_f64(float16_t a)
{
    float64_t z = { softfloat_core_convert(&softfloat_core_formatF16, &softfloat_core_formatF64, a.v) };
    return z;
}
