/* RISC-V specialisation: default NaNs, NaN tests and propagation, and the
 * integer results of invalid conversions. */
#ifndef SOFTFLOAT_SPECIALIZE_H
#define SOFTFLOAT_SPECIALIZE_H

#include "softfloat.h"
#include "primitive_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Integer results of invalid conversions.  A NaN converts like a positive
 * overflow whatever its sign. */
#define ui8_fromPosOverflow  0xFF
#define ui8_fromNegOverflow  0
#define ui8_fromNaN          0xFF
#define i8_fromPosOverflow   0x7F
#define i8_fromNegOverflow   (-0x7F - 1)
#define i8_fromNaN           0x7F
#define ui16_fromPosOverflow 0xFFFF
#define ui16_fromNegOverflow 0
#define ui16_fromNaN         0xFFFF
#define i16_fromPosOverflow  0x7FFF
#define i16_fromNegOverflow  (-0x7FFF - 1)
#define i16_fromNaN          0x7FFF
#define ui32_fromPosOverflow 0xFFFFFFFF
#define ui32_fromNegOverflow 0
#define ui32_fromNaN         0xFFFFFFFF
#define i32_fromPosOverflow  0x7FFFFFFF
#define i32_fromNegOverflow  (-0x7FFFFFFF - 1)
#define i32_fromNaN          0x7FFFFFFF
#define ui64_fromPosOverflow UINT64_C(0xFFFFFFFFFFFFFFFF)
#define ui64_fromNegOverflow 0
#define ui64_fromNaN         UINT64_C(0xFFFFFFFFFFFFFFFF)
#define i64_fromPosOverflow  INT64_C(0x7FFFFFFFFFFFFFFF)
#define i64_fromNegOverflow  (-INT64_C(0x7FFFFFFFFFFFFFFF) - 1)
#define i64_fromNaN          INT64_C(0x7FFFFFFFFFFFFFFF)

/* Default NaNs: every NaN the library returns is the one of its format. */
#define defaultNaNF16UI    0x7E00
#define defaultNaNBF16UI   0x7FC0
#define defaultNaNF32UI    0x7FC00000
#define defaultNaNF64UI    UINT64_C(0x7FF8000000000000)
#define defaultNaNF128UI64 UINT64_C(0x7FFF800000000000)
#define defaultNaNF128UI0  UINT64_C(0)

/* Signalling NaN tests on raw encodings. */
#define softfloat_isSigNaNF16UI(ui) \
    ((((ui) & 0x7E00) == 0x7C00) && ((ui) & 0x01FF))
#define softfloat_isSigNaNBF16UI(ui) \
    ((((ui) & 0x7FC0) == 0x7F80) && ((ui) & 0x003F))
#define softfloat_isSigNaNF32UI(ui) \
    ((((ui) & 0x7FC00000) == 0x7F800000) && ((ui) & 0x003FFFFF))
#define softfloat_isSigNaNF64UI(ui) \
    ((((ui) & UINT64_C(0x7FF8000000000000)) == UINT64_C(0x7FF0000000000000)) \
     && ((ui) & UINT64_C(0x0007FFFFFFFFFFFF)))
#define softfloat_isSigNaNF128UI(uiA64, uiA0) \
    ((((uiA64) & UINT64_C(0x7FFF800000000000)) == UINT64_C(0x7FFF000000000000)) \
     && ((uiA0) || ((uiA64) & UINT64_C(0x00007FFFFFFFFFFF))))

/* Raise invalid when either operand is a signalling NaN and return the
 * default NaN.  Unary operations pass 0 as the second operand. */
uint_fast16_t softfloat_propagateNaNF16UI(uint_fast16_t uiA, uint_fast16_t uiB);
uint_fast32_t softfloat_propagateNaNF32UI(uint_fast32_t uiA, uint_fast32_t uiB);
uint_fast64_t softfloat_propagateNaNF64UI(uint_fast64_t uiA, uint_fast64_t uiB);
struct uint128 softfloat_propagateNaNF128UI(uint_fast64_t uiA64, uint_fast64_t uiA0,
                                        uint_fast64_t uiB64, uint_fast64_t uiB0);

#ifdef __cplusplus
}
#endif

#endif
