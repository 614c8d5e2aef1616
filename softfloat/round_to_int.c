/* Rounding of a magnitude with a fraction to a 32- or 64-bit integer, with
 * the range check and the RISC-V results of invalid conversions. */
#include "internals.h"

/* Round-to-odd applies to integer results in the interpreter variant only;
 * the ISA-simulator variant truncates under the round-to-odd value. */
#define ODD_TO_INTEGER (SOFTFLOAT_ROUND_ODD == 6)

/* Rounds integer part sig with fraction word extra (bit 63 weighs one half)
 * per mode.  Returns false when the rounded magnitude no longer fits 64 bits. */
static bool roundMagnitude(bool sign, uint64_t *sig, uint64_t extra, uint_fast8_t mode)
{
    bool up;
    if (mode == softfloat_round_near_even || mode == softfloat_round_near_maxMag)
        up = extra >= ((uint64_t) 1 << 63);
    else if (mode == (sign ? softfloat_round_min : softfloat_round_max))
        up = extra != 0;
    else
        up = false;
    if (up) {
        if (++*sig == 0)
            return false;
        if (mode == softfloat_round_near_even && extra == ((uint64_t) 1 << 63))
            *sig &= ~(uint64_t) 1;
    }
    if (ODD_TO_INTEGER && mode == softfloat_round_odd && extra)
        *sig |= 1;
    return true;
}

int_fast64_t softfloat_roundToI64(bool sign, uint_fast64_t sig, uint_fast64_t sigExtra,
                                  uint_fast8_t roundingMode, bool exact)
{
    uint64_t mag = sig;
    if (!roundMagnitude(sign, &mag, sigExtra, roundingMode))
        goto invalid;
    if (sign) {
        if (mag > ((uint64_t) 1 << 63))
            goto invalid;
    } else if (mag > (uint64_t) INT64_MAX) {
        goto invalid;
    }
    if (exact && sigExtra)
        softfloat_raiseFlags(softfloat_flag_inexact);
    return sign ? (int_fast64_t) (0 - mag) : (int_fast64_t) mag;
invalid:
    softfloat_raiseFlags(softfloat_flag_invalid);
    return sign ? i64_fromNegOverflow : i64_fromPosOverflow;
}

uint_fast64_t softfloat_roundToUI64(bool sign, uint_fast64_t sig, uint_fast64_t sigExtra,
                                    uint_fast8_t roundingMode, bool exact)
{
    uint64_t mag = sig;
    if (!roundMagnitude(sign, &mag, sigExtra, roundingMode) || (sign && mag))
        goto invalid;
    if (exact && sigExtra)
        softfloat_raiseFlags(softfloat_flag_inexact);
    return mag;
invalid:
    softfloat_raiseFlags(softfloat_flag_invalid);
    return sign ? ui64_fromNegOverflow : ui64_fromPosOverflow;
}

int_fast32_t softfloat_roundToI32(bool sign, uint_fast64_t sig, uint_fast8_t roundingMode, bool exact)
{
    uint64_t mag = sig >> 12;
    uint64_t extra = sig << 52;
    if (!roundMagnitude(sign, &mag, extra, roundingMode))
        goto invalid;
    if (sign) {
        if (mag > ((uint64_t) 1 << 31))
            goto invalid;
    } else if (mag > (uint64_t) INT32_MAX) {
        goto invalid;
    }
    if (exact && extra)
        softfloat_raiseFlags(softfloat_flag_inexact);
    return (int_fast32_t) (sign ? -(int64_t) mag : (int64_t) mag);
invalid:
    softfloat_raiseFlags(softfloat_flag_invalid);
    return sign ? i32_fromNegOverflow : i32_fromPosOverflow;
}

uint_fast32_t softfloat_roundToUI32(bool sign, uint_fast64_t sig, uint_fast8_t roundingMode, bool exact)
{
    uint64_t mag = sig >> 12;
    uint64_t extra = sig << 52;
    if (!roundMagnitude(sign, &mag, extra, roundingMode) || (sign && mag)
        || mag > UINT32_MAX)
        goto invalid;
    if (exact && extra)
        softfloat_raiseFlags(softfloat_flag_inexact);
    return (uint_fast32_t) mag;
invalid:
    softfloat_raiseFlags(softfloat_flag_invalid);
    return sign ? ui32_fromNegOverflow : ui32_fromPosOverflow;
}
