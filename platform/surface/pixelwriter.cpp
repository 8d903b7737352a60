#include "platform/surface/pixelwriter.h"

#include <algorithm>
#include <cstring>

namespace pv {

namespace {

// Spans this short (a symbol's rows, a line's steps, a glyph's runs: most of
// them) cost less pixel by pixel than through a call to the C library.
constexpr int kShortSpan = 8;

void FillBytes(std::uint8_t* at, int count, std::uint8_t value) {
    if (count <= kShortSpan) std::fill_n(at, count, value);
    else std::memset(at, value, size_t(count));
}

// Writes `full` into the bits of `b` that `mask` selects.
void PutMasked(std::uint8_t& b, std::uint8_t full, std::uint8_t mask) { b = std::uint8_t((b & ~mask) | (full & mask)); }

// The bits of sub-byte pixels [x, end of byte) and [start of byte, x]: pixels
// are packed from the high bit. The depth is a template argument so that the
// pixel arithmetic is shifts, not divisions.
template <int bitsPer>
constexpr std::uint8_t FromPixel(unsigned x) {
    return std::uint8_t(0xFF >> (bitsPer * (x % (8 / bitsPer))));
}
template <int bitsPer>
constexpr std::uint8_t ThroughPixel(unsigned x) {
    return std::uint8_t(0xFF << (8 - bitsPer * (x % (8 / bitsPer) + 1)));
}

// The partial bytes at either end masked, the whole ones between filled.
template <int bitsPer>
void StorePacked(std::uint8_t* row, unsigned x0, unsigned x1, std::uint32_t value) {
    constexpr unsigned perByte = 8 / bitsPer;
    const auto full = std::uint8_t(value);
    const unsigned first = x0 / perByte, last = (x1 - 1) / perByte;
    if (first == last) {
        PutMasked(row[first], full, FromPixel<bitsPer>(x0) & ThroughPixel<bitsPer>(x1 - 1));
        return;
    }
    PutMasked(row[first], full, FromPixel<bitsPer>(x0));
    FillBytes(row + first + 1, int(last - first - 1), full);
    PutMasked(row[last], full, ThroughPixel<bitsPer>(x1 - 1));
}

template <int bitsPer>
void PlotPacked(std::uint8_t* row, unsigned x, std::uint32_t value) {
    PutMasked(row[x / (8 / bitsPer)], std::uint8_t(value), FromPixel<bitsPer>(x) & ThroughPixel<bitsPer>(x));
}

void StoreBytes(std::uint8_t* row, unsigned x0, unsigned x1, std::uint32_t value) {
    FillBytes(row + x0, int(x1 - x0), std::uint8_t(value));
}

void PlotByte(std::uint8_t* row, unsigned x, std::uint32_t value) { row[x] = std::uint8_t(value); }

void PlotTriple(std::uint8_t* row, unsigned x, std::uint32_t value) {
    std::uint8_t* p = row + 3 * std::size_t(x);
    p[0] = value & 0xFF, p[1] = (value >> 8) & 0xFF, p[2] = (value >> 16) & 0xFF;
}

void StoreTriples(std::uint8_t* row, unsigned x0, unsigned x1, std::uint32_t value) {
    if (x1 - x0 <= kShortSpan) {
        for (; x0 < x1; ++x0) PlotTriple(row, x0, value);
        return;
    }
    // One pixel, then copies of what is already written, doubling each time.
    std::uint8_t* p = row + 3 * std::size_t(x0);
    const size_t total = 3 * size_t(x1 - x0);
    PlotTriple(row, x0, value);
    for (size_t done = 3; done < total; done *= 2) std::memcpy(p + done, p, std::min(done, total - done));
}

}  // namespace

TPixelWriter::TPixelWriter(TBitmap& bitmap, TColor color)
    : bits_(bitmap.pixels_.data()),
      rowBytes_(bitmap.RowBytes()),
      width_(bitmap.HasPixels() ? bitmap.width_ : 0),
      height_(bitmap.HasPixels() ? bitmap.height_ : 0) {
    // Indexed formats store the index repeated across a byte.
    switch (bitmap.format_) {
    case TPixelFormat::pf1bit:
        store_ = StorePacked<1>, plot_ = PlotPacked<1>;
        value_ = bitmap.CachedIndex(color) ? 0xFF : 0x00;
        break;
    case TPixelFormat::pf4bit:
        store_ = StorePacked<4>, plot_ = PlotPacked<4>;
        value_ = bitmap.CachedIndex(color) * 0x11u;
        break;
    case TPixelFormat::pf8bit:
        store_ = StoreBytes, plot_ = PlotByte;
        value_ = bitmap.CachedIndex(color);
        break;
    case TPixelFormat::pf24bit:
        store_ = StoreTriples, plot_ = PlotTriple;
        // A colour is stored red in the low byte; a pixel is blue, green, red.
        value_ = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
        break;
    }
}

}  // namespace pv
