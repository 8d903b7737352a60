// Reading a bitmap's pixels whatever its pixel format: the encoders see
// palette indices or red, green, blue bytes, never the surface's layout.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/surface/surface.h"

namespace pv {

// Palette index of pixel x in a 1-, 4- or 8-bit row, packed from the high bit.
constexpr std::uint8_t PackedIndex(const std::uint8_t* row, int x, int bits) {
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 0x01;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
    }
}

// Length of the run of equal bytes that starts at bytes[at] (at least 1),
// compared eight at a time: charts are mostly long runs of one index.
inline std::size_t RunLength(std::span<const std::uint8_t> bytes, std::size_t at) {
    const std::uint8_t value = bytes[at];
    const std::uint64_t pattern = 0x0101010101010101u * value;
    std::size_t end = at + 1;
    for (; end + 8 <= bytes.size(); end += 8) {
        std::uint64_t word;
        std::memcpy(&word, &bytes[end], 8);
        if (const std::uint64_t differ = word ^ pattern) {
            const int same = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
            return end + std::size_t(same / 8) - at;
        }
    }
    while (end < bytes.size() && bytes[end] == value) ++end;
    return end - at;
}

// Bytes that hold one row's pixels, without the padding RowBytes() may add.
int PackedRowBytes(const TBitmap& bitmap);

// Rows of a bitmap as red, green, blue bytes.
class TColourRows {
public:
    explicit TColourRows(const TBitmap& bitmap);
    // Row y as 3 × width bytes. Indices beyond a short palette read as black.
    void ReadRGB(int y, std::uint8_t* rgb) const;

private:
    const TBitmap& bitmap_;
    int bits_;
    std::array<std::array<std::uint8_t, 3>, 256> palette_{};
};

}  // namespace pv
