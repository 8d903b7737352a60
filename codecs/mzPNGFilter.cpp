/*
 * Reverses PNG row filters in place, one row at a time. Unfilter picks the undo routine by filter
 * type, and each routine adds back, modulo 256, the prediction the writer subtracted.
 */
#include "codecs/mzPNGFilter.h"

namespace pv::png {

namespace {

void UndoSub(std::uint8_t* row, std::size_t n, std::size_t d) {
    // The first d bytes have no left pixel, which counts as 0, so they stay unchanged; the loop
    // runs forward, so row[p - d] is already restored.
    for (std::size_t p = d; p < n; ++p) row[p] = std::uint8_t(row[p] + row[p - d]);
}

void UndoUp(std::uint8_t* row, const std::uint8_t* above, std::size_t n) {
    for (std::size_t p = 0; p < n; ++p) row[p] = std::uint8_t(row[p] + above[p]);
}

// The mean of left and above, rounded down.
void UndoAverage(std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::size_t d) {
    for (std::size_t p = 0; p < d && p < n; ++p) row[p] = std::uint8_t(row[p] + (above[p] >> 1));
    // The sum is an int, so 200 + 100 halves to 150 instead of wrapping first.
    for (std::size_t p = d; p < n; ++p) row[p] = std::uint8_t(row[p] + ((row[p - d] + above[p]) >> 1));
}

void UndoPaeth(std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::size_t d) {
    // With no left neighbour the predictor is the byte above.
    for (std::size_t p = 0; p < d && p < n; ++p) row[p] = std::uint8_t(row[p] + above[p]);
    // Left and upper-left lie d bytes back; left is already restored, and above comes from a
    // finished row.
    for (std::size_t p = d; p < n; ++p) row[p] = std::uint8_t(row[p] + Paeth(row[p - d], above[p], above[p - d]));
}

}  // namespace

bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::size_t d) {
    switch (filter) {
    case 0: return true;
    case 1: UndoSub(row, n, d); return true;
    case 2: UndoUp(row, above, n); return true;
    case 3: UndoAverage(row, above, n, d); return true;
    case 4: UndoPaeth(row, above, n, d); return true;
    default: return false;
    }
}

}  // namespace pv::png
