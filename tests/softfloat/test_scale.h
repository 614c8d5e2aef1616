// Scale of the random case counts of the floating-point tests:
// SOFTFLOAT_TEST_SCALE (default 1); the long sweep outside CI sets it to 50
// or more.
#pragma once

#include <cstdlib>

namespace test_scale {

inline double scale()
{
    static const double s = [] {
        const char *e = std::getenv("SOFTFLOAT_TEST_SCALE");
        double v = e ? std::atof(e) : 1.0;
        return v > 0 ? v : 1.0;
    }();
    return s;
}

// `base` random cases, scaled.
inline long cases(long base) { return static_cast<long>(base * scale()); }

}  // namespace test_scale
