// A consistency check that stops the process like a failed assertion, in
// every build (NDEBUG included): "<file>:<line>: <function>: Assertion
// `<expression>' failed." on standard error, then abort().
#pragma once

#include <cstdio>
#include <cstdlib>

#define ISASIM_CHECK(expr) \
  do { \
    if (!(expr)) { \
      fflush(stdout); \
      fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", __FILE__, __LINE__, \
              __PRETTY_FUNCTION__, #expr); \
      abort(); \
    } \
  } while (0)
