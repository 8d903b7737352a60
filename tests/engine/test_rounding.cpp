// NearestEven against std::nearbyint in the default rounding mode: the pixels,
// the axes and the conversions that round through it must not move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/rounding.h"

namespace pv {
namespace {

// Equal as bits: the sign of a zero and a not-a-number count.
void ExpectSameAsLibrary(double x) {
    const double ours = NearestEven(x), library = std::nearbyint(x);
    if (std::isnan(library)) {
        EXPECT_TRUE(std::isnan(ours)) << x;
        return;
    }
    EXPECT_EQ(std::memcmp(&ours, &library, sizeof ours), 0) << x << ": " << ours << " against " << library;
}

TEST(NearestEven, RoundsEveryDoubleAsTheLibraryDoes) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                            0.5000000000000001, 1e-300, -1e-300, 4503599627370495.5, -4503599627370495.5,
                            4503599627370496.0, 9007199254740993.0, 1e300, -1e300, kInf, -kInf,
                            std::numeric_limits<double>::quiet_NaN(), 1073741823.5, -1073741824.5, 2e9 + 0.5};
    for (double x : cases) ExpectSameAsLibrary(x);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::ldexp(1.0, int(random() % 60));
        ExpectSameAsLibrary(unit(random) * scale);
        ExpectSameAsLibrary(std::floor(unit(random) * scale) + 0.5);  // halves at every size
    }
}

}  // namespace
}  // namespace pv
