/* Format-independent cores of the binary16, binary32 and binary64
 * operations.  Each format is described by a small record; operands and
 * results are raw encodings in a 64-bit word.  Exact intermediate results
 * are formed in 128-bit integers and rounded once by
 * softfloat_roundPackGeneric. */
#ifndef SOFTFLOAT_FP_GENERIC_H
#define SOFTFLOAT_FP_GENERIC_H

#include "internals.h"

struct softfloat_core_format {
    unsigned fracBits;      /* 10, 23, 52 */
    unsigned signPos;       /* 15, 31, 63 */
    int_fast32_t maxExp;    /* all-ones exponent field */
    int_fast32_t bias;
    uint64_t defaultNaN;
};

extern const struct softfloat_core_format softfloat_core_formatF16, softfloat_core_formatF32, softfloat_core_formatF64;

/* Magnitude operation: signZ * (|a| + |b|) or signZ * (|a| - |b|). */
uint64_t softfloat_core_addMags(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool signZ);
uint64_t softfloat_core_subMags(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool signZ);
uint64_t softfloat_core_add(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool subtract);
uint64_t softfloat_core_mul(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB);
uint64_t softfloat_core_mulAdd(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, uint64_t uiC,
                   uint_fast8_t op);
uint64_t softfloat_core_div(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB);
uint64_t softfloat_core_sqrt(const struct softfloat_core_format *f, uint64_t uiA);
uint64_t softfloat_core_roundToInt(const struct softfloat_core_format *f, uint64_t uiA, uint_fast8_t mode, bool exact);
uint64_t softfloat_core_convert(const struct softfloat_core_format *from, const struct softfloat_core_format *to, uint64_t uiA);
uint64_t softfloat_core_fromInt(const struct softfloat_core_format *f, bool sign, uint64_t magnitude);

enum softfloat_core_intTarget { softfloat_core_toI32, softfloat_core_toUI32, softfloat_core_toI64, softfloat_core_toUI64 };
int64_t softfloat_core_toInt(const struct softfloat_core_format *f, uint64_t uiA, enum softfloat_core_intTarget target,
                 uint_fast8_t mode, bool exact);

bool softfloat_core_eq(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB);
/* Ordered comparison; signalling raises invalid on any NaN. */
bool softfloat_core_lt(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool signalling);
bool softfloat_core_le(const struct softfloat_core_format *f, uint64_t uiA, uint64_t uiB, bool signalling);

#endif
