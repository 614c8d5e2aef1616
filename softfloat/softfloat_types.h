/* Value types of the floating-point library: plain records holding the IEEE
 * 754 interchange encodings, passed and returned by value. */
#ifndef SOFTFLOAT_TYPES_H
#define SOFTFLOAT_TYPES_H

#include <stdbool.h>
#include <stdint.h>

typedef struct { uint16_t v; } float16_t;
typedef struct { uint16_t v; } bfloat16_t;
typedef struct { uint32_t v; } float32_t;
typedef struct { uint64_t v; } float64_t;
/* v[0] is the low word, v[1] the high word (sign, exponent, top fraction). */
typedef struct { uint64_t v[2]; } float128_t;

#endif
