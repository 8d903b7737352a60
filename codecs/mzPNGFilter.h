// The PNG row filters (None, Sub, Up, Average, Paeth): the Paeth predictor the
// writer filters with, and the reversal of all five for the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace pv::png {

// Of left a, above b and upper left c, the one nearest a + b - c; ties go to
// a, then b.
constexpr std::uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes filter type 0 to 4 on a row of n bytes in place, given the row above
// (already undone; zeros for a pass's first row) and the bytes per complete
// pixel d. False for any other filter type, the row then left as it is.
bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::size_t d);

}  // namespace pv::png
