/* Multi-word integer records of the internal primitives. */
#ifndef SOFTFLOAT_PRIMITIVE_TYPES_H
#define SOFTFLOAT_PRIMITIVE_TYPES_H

#include <stdint.h>

/* 128-bit unsigned value: v64 is the high word, v0 the low word. */
struct uint128 { uint64_t v0, v64; };
/* A 64-bit value with an extra word of bits below it (top bit weighs one
 * half of the value's last place, lower bits are sticky). */
struct uint64_extra { uint64_t extra, v; };
/* A 128-bit value with an extra word below it. */
struct uint128_extra { uint64_t extra; struct uint128 v; };

#endif
