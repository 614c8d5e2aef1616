/* binary64 operations and the binary64 internal routines. */
#include "fp_generic.h"

/* Unlike the binary16 and binary32 forms, the caller supplies the result sign. */
float64_t softfloat_addMagsF64(uint_fast64_t uiA, uint_fast64_t uiB, bool signZ)
{
    float64_t z = { softfloat_core_addMags(&softfloat_core_formatF64, uiA, uiB, signZ) };
    return z;
}

/* signZ is the sign of A; B's magnitude enters with the opposite sign. */
float64_t softfloat_subMagsF64(uint_fast64_t uiA, uint_fast64_t uiB, bool signZ)
{
    float64_t z = { softfloat_core_subMags(&softfloat_core_formatF64, uiA, uiB, signZ) };
    return z;
}

float64_t softfloat_mulAddF64(uint_fast64_t uiA, uint_fast64_t uiB, uint_fast64_t uiC, uint_fast8_t op)
{
    float64_t z = { softfloat_core_mulAdd(&softfloat_core_formatF64, uiA, uiB, uiC, op) };
    return z;
}

#define FP_PREFIX f64
#define FP_TYPE float64_t
#define FP_FORMAT softfloat_core_formatF64
/* The binary64 routines take the sign explicitly, so the templates pass s through. */
#define FP_ADDMAGS(a, b, s) softfloat_addMagsF64(a, b, s)
#define FP_SUBMAGS(a, b, s) softfloat_subMagsF64(a, b, s)
#define FP_MULADD softfloat_mulAddF64
#include "fp_ops.inc"

/* Narrowing rounds once from the exact binary64 value. */
float16_t f64_to_f16(float64_t a)
{
    float16_t z = { (uint16_t) softfloat_core_convert(&softfloat_core_formatF64, &softfloat_core_formatF16, a.v) };
    return z;
}

float32_t f64_to_f32(float64_t a)
{
    float32_t z = { (uint32_t) softfloat_core_convert(&softfloat_core_formatF64, &softfloat_core_formatF32, a.v) };
    return z;
}
