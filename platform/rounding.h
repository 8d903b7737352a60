// Rounding to the nearest integer, halves to the even one: what std::nearbyint
// gives in the default rounding mode, for every double, but without the library
// call, which the Windows runtime makes as costly as the drawing around it.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace pv {

inline double NearestEven(double x) noexcept {
    constexpr double kIntegral = 4503599627370496.0;  // 2^52: from here up every double is whole
    if (!(std::fabs(x) < kIntegral)) return x;         // whole already, infinite or not a number
#if FLT_EVAL_METHOD == 0
    // Where each sum is rounded to a double, one beyond 2^52 has no fraction
    // bits left: it rounds x to the nearest, halves to even, without a branch.
    const double shift = std::copysign(kIntegral, x);
    return std::copysign((x + shift) - shift, x);
#else
    std::int64_t n = static_cast<std::int64_t>(x);     // toward zero, exact
    const double fraction = x - static_cast<double>(n);  // exact on any FPU
    const double away = std::fabs(fraction);
    if (away > 0.5 || (away == 0.5 && n % 2 != 0)) n += x < 0 ? -1 : 1;
    return n == 0 ? std::copysign(0.0, x) : static_cast<double>(n);
#endif
}

}  // namespace pv
