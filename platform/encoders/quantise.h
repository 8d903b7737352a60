// Pictures as one palette index a pixel: what a GIF holds, and what a bitmap
// becomes when it must be written with a palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>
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

// A packed 1-, 4- or 8-bit row of width pixels as one index a byte.
void UnpackRow(const std::uint8_t* row, int width, int bits, std::uint8_t* out);

// Pixels of a 1-, 4- or 8-bit bitmap that use each palette index, counted on
// the packed rows.
std::array<std::uint64_t, 256> CountUses(const TBitmap& bitmap);

// A colour table without the entries no pixel uses and with equal ones merged,
// ordered by the number of pixels that use them, most used first (equal
// counts keep their palette order); Remap gives each used index its new one.
struct TColourOrder {
    std::vector<TColor> Palette;
    std::array<std::uint8_t, 256> Remap{};
    bool Moved = false;  // some used index changes
};
TColourOrder OrderColours(std::span<const TColor> palette, const std::array<std::uint64_t, 256>& uses);

// The picture's colour table put in that order, its indices remapped to match.
void OptimiseColourMap(TIndexedPicture& picture);

}  // namespace pv
