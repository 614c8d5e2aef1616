/* The library's state: rounding mode, accrued flags and tininess rule. */
#include "softfloat.h"

THREAD_LOCAL uint8_t softfloat_roundingMode = softfloat_round_near_even;
THREAD_LOCAL uint8_t softfloat_exceptionFlags = 0;
THREAD_LOCAL uint8_t softfloat_detectTininess = softfloat_tininess_afterRounding;

void softfloat_raiseFlags(uint_fast8_t flags)
{
    softfloat_exceptionFlags |= flags;
}
