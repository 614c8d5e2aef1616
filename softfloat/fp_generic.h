/* Format-independent cores of the binary16, binary32 and binary64
 * operations.  Each format is described by a small record; operands and
 * results are raw encodings in a 64-bit word.  Exact intermediate results
 * are formed in 128-bit integers and rounded once by
 * softfloat_roundPackGeneric. */
#ifndef SOFTFLOAT_FP_GENERIC_H
#define SOFTFLOAT_FP_GENERIC_H

#include "internals.h"

struct sf_format {
    unsigned fracBits;      /* 10, 23, 52 */
    unsigned signPos;       /* 15, 31, 63 */
    int_fast32_t maxExp;    /* all-ones exponent field */
    int_fast32_t bias;
    uint64_t defaultNaN;
};

extern const struct sf_format sf_formatF16, sf_formatF32, sf_formatF64;

/* Magnitude operation: signZ * (|a| + |b|) or signZ * (|a| - |b|). */
uint64_t sf_addMags(const struct sf_format *f, uint64_t uiA, uint64_t uiB, bool signZ);
uint64_t sf_subMags(const struct sf_format *f, uint64_t uiA, uint64_t uiB, bool signZ);
uint64_t sf_add(const struct sf_format *f, uint64_t uiA, uint64_t uiB, bool subtract);
uint64_t sf_mul(const struct sf_format *f, uint64_t uiA, uint64_t uiB);
uint64_t sf_mulAdd(const struct sf_format *f, uint64_t uiA, uint64_t uiB, uint64_t uiC,
                   uint_fast8_t op);
uint64_t sf_div(const struct sf_format *f, uint64_t uiA, uint64_t uiB);
uint64_t sf_sqrt(const struct sf_format *f, uint64_t uiA);
uint64_t sf_roundToInt(const struct sf_format *f, uint64_t uiA, uint_fast8_t mode, bool exact);
uint64_t sf_convert(const struct sf_format *from, const struct sf_format *to, uint64_t uiA);
uint64_t sf_fromInt(const struct sf_format *f, bool sign, uint64_t magnitude);

enum sf_intTarget { sf_toI32, sf_toUI32, sf_toI64, sf_toUI64 };
int64_t sf_toInt(const struct sf_format *f, uint64_t uiA, enum sf_intTarget target,
                 uint_fast8_t mode, bool exact);

bool sf_eq(const struct sf_format *f, uint64_t uiA, uint64_t uiB);
/* Ordered comparison; signalling raises invalid on any NaN. */
bool sf_lt(const struct sf_format *f, uint64_t uiA, uint64_t uiB, bool signalling);
bool sf_le(const struct sf_format *f, uint64_t uiA, uint64_t uiB, bool signalling);

#endif
