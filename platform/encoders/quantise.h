// Pictures as one palette index a pixel: what a GIF holds, and what a bitmap
// becomes when it must be written with a palette.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/surface.h"

namespace pv {

struct TIndexedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<TColor> Palette;
    std::vector<std::uint8_t> Indices;  // Width × Height, rows top-down
};

// A 1-, 4- or 8-bit bitmap's own indices and palette; the palette is padded
// with black to 2, 16 or 256 entries so that every index names a colour.
TIndexedPicture IndicesOf(const TBitmap& bitmap);

// Any bitmap reduced to at most maxColours (2 to 256) colours: its own
// colours when there are no more than that, otherwise a median-cut palette
// with Floyd-Steinberg error diffusion.
TIndexedPicture ReduceColours(const TBitmap& bitmap, int maxColours);

// Drops palette entries that no pixel uses and merges equal ones; the rest
// are ordered by the number of pixels that use them, most used first (equal
// counts keep their palette order).
void OptimiseColourMap(TIndexedPicture& picture);

}  // namespace pv
