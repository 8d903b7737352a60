// Rounding to the nearest integer, halves to the even one: what std::nearbyint
// gives in the default rounding mode, for every double, but without the library
// call, which the Windows runtime makes as costly as the drawing around it.
#pragma once

#include <cmath>
#include <cstdint>

namespace pv {

inline double NearestEven(double x) noexcept {
    constexpr double kIntegral = 4503599627370496.0;  // 2^52: from here up every double is whole
    if (!(std::fabs(x) < kIntegral)) return x;         // whole already, infinite or not a number
    std::int64_t n = static_cast<std::int64_t>(x);     // toward zero, exact
    const double fraction = x - static_cast<double>(n);  // exact on any FPU
    const double away = std::fabs(fraction);
    if (away > 0.5 || (away == 0.5 && n % 2 != 0)) n += x < 0 ? -1 : 1;
    return n == 0 ? std::copysign(0.0, x) : static_cast<double>(n);
}

}  // namespace pv
