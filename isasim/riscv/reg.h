// The simulator's register value type.
#pragma once

#include <cstdint>

// A register value of the simulated hart: unsigned 64 bits whatever XLEN is.
typedef uint64_t reg_t;
