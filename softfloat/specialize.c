/* NaN propagation with the RISC-V rule: the result is always the default
 * NaN; a signalling operand raises invalid. */
#include "specialize.h"

uint_fast16_t softfloat_propagateNaNF16UI(uint_fast16_t uiA, uint_fast16_t uiB)
{
    /* A quiet NaN or a non-NaN operand raises nothing; the 0 passed by unary calls masks to 0, not
       0x7C00, so it never counts as signalling. */
    if (softfloat_isSigNaNF16UI(uiA) || softfloat_isSigNaNF16UI(uiB))
        softfloat_raiseFlags(softfloat_flag_invalid);
    /* Sign and payload of both inputs are dropped: quiet NaNs 0xFE01 and 0x7E05 both give 0x7E00
       with no flag. */
    return defaultNaNF16UI;
}

uint_fast32_t softfloat_propagateNaNF32UI(uint_fast32_t uiA, uint_fast32_t uiB)
{
    if (softfloat_isSigNaNF32UI(uiA) || softfloat_isSigNaNF32UI(uiB))
        softfloat_raiseFlags(softfloat_flag_invalid);
    return defaultNaNF32UI;
}

uint_fast64_t softfloat_propagateNaNF64UI(uint_fast64_t uiA, uint_fast64_t uiB)
{
    if (softfloat_isSigNaNF64UI(uiA) || softfloat_isSigNaNF64UI(uiB))
        softfloat_raiseFlags(softfloat_flag_invalid);
    return defaultNaNF64UI;
}

struct uint128 softfloat_propagateNaNF128UI(uint_fast64_t uiA64, uint_fast64_t uiA0,
                                            uint_fast64_t uiB64, uint_fast64_t uiB0)
{
    struct uint128 z;
    /* Each operand comes as high word then low word; a signalling NaN may carry its nonzero
       fraction only in the low word, which the test also checks. */
    if (softfloat_isSigNaNF128UI(uiA64, uiA0) || softfloat_isSigNaNF128UI(uiB64, uiB0))
        softfloat_raiseFlags(softfloat_flag_invalid);
    /* The quiet default NaN has a zero low word, so both halves are always set here. */
    z.v64 = defaultNaNF128UI64;
    z.v0 = defaultNaNF128UI0;
    return z;
}
