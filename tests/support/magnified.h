// Comparing a picture drawn at a whole-number scale with the unit picture
// magnified: each unit pixel standing for an s x s block.
#pragma once

#include "platform/surface/surface.h"

namespace pv::test {

// Pixels of `big` that differ from `unit` magnified `s` times. With `offEdges`,
// only those whose unit pixel has neighbours of its own colour all round count:
// pixels along an edge may fall either way when the finer raster draws the edge.
inline int MagnifiedMismatches(const TBitmap& unit, const TBitmap& big, int s, bool offEdges) {
    constexpr TColor kOutside = 0xFFFFFFFF;
    int mismatches = 0;
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x) {
            const int ux = x / s, uy = y / s;
            const TColor expected = unit.Pixel(ux, uy);
            if (big.Pixel(x, y) == expected) continue;
            bool inside = true;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const TColor c = unit.Pixel(ux + i, uy + j);
                    inside = inside && (c == expected || c == kOutside);
                }
            if (!offEdges || inside) ++mismatches;
        }
    return mismatches;
}

}  // namespace pv::test
