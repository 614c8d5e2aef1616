// Byte order of the simulated target.
#pragma once

enum endianness_t {
  endianness_little = 0,
  endianness_big = 1,
};
