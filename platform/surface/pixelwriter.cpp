#include "platform/surface/pixelwriter.h"

#include <algorithm>
#include <cstring>

namespace pv {

TPixelWriter::TPixelWriter(TBitmap& bitmap, TColor color)
    : bits_(bitmap.pixels_.data()),
      rowBytes_(bitmap.RowBytes()),
      width_(bitmap.HasPixels() ? bitmap.width_ : 0),
      height_(bitmap.HasPixels() ? bitmap.height_ : 0),
      format_(bitmap.format_) {
    if (format_ == TPixelFormat::pf24bit) {
        red_ = color & 0xFF;
        green_ = (color >> 8) & 0xFF;
        blue_ = (color >> 16) & 0xFF;
    } else {
        index_ = bitmap.CachedIndex(color);
    }
}

void TPixelWriter::Span(std::int64_t y, std::int64_t x0, std::int64_t x1) {
    if (y < 0 || y >= height_) return;
    x0 = std::max<std::int64_t>(x0, 0);
    x1 = std::min<std::int64_t>(x1, width_);
    if (x0 < x1) Store(Row(y), int(x0), int(x1));
}

namespace {

// Spans this short (a symbol's rows, a line's steps, a glyph's runs: most of
// them) cost less pixel by pixel than through a call to the C library.
constexpr int kShortSpan = 8;

void FillBytes(std::uint8_t* at, int count, std::uint8_t value) {
    if (count <= kShortSpan) std::fill_n(at, count, value);
    else std::memset(at, value, size_t(count));
}

// The index repeated across a byte of sub-byte pixels. The depth is a
// template argument so that the pixel arithmetic is shifts, not divisions.
template <int bitsPer>
constexpr std::uint8_t FullByte(std::uint8_t index) {
    return bitsPer == 1 ? (index ? 0xFF : 0x00) : std::uint8_t(index * 0x11);
}

// One sub-byte pixel packed from the high bit, taken from `full`. Columns are
// never negative here: unsigned, the divisions are shifts.
template <int bitsPer>
void PutPacked(std::uint8_t* row, unsigned x, std::uint8_t full) {
    constexpr unsigned perByte = 8 / bitsPer;
    const unsigned shift = 8 - bitsPer * (x % perByte + 1);
    const auto mask = std::uint8_t(((1u << bitsPer) - 1) << shift);
    std::uint8_t& b = row[x / perByte];
    b = std::uint8_t((b & ~mask) | (full & mask));
}

template <int bitsPer>
void StorePacked(std::uint8_t* row, unsigned x0, unsigned x1, std::uint8_t index) {
    constexpr unsigned perByte = 8 / bitsPer;
    const std::uint8_t full = FullByte<bitsPer>(index);
    for (; x0 < x1 && x0 % perByte != 0; ++x0) PutPacked<bitsPer>(row, x0, full);
    const unsigned wholeEnd = x1 - x1 % perByte;
    if (x0 < wholeEnd) {
        FillBytes(row + x0 / perByte, int((wholeEnd - x0) / perByte), full);
        x0 = wholeEnd;
    }
    for (; x0 < x1; ++x0) PutPacked<bitsPer>(row, x0, full);
}

}  // namespace

void TPixelWriter::Store(std::uint8_t* row, int x0, int x1) const {
    switch (format_) {
    case TPixelFormat::pf1bit: StorePacked<1>(row, unsigned(x0), unsigned(x1), index_); break;
    case TPixelFormat::pf4bit: StorePacked<4>(row, unsigned(x0), unsigned(x1), index_); break;
    case TPixelFormat::pf8bit: FillBytes(row + x0, x1 - x0, index_); break;
    case TPixelFormat::pf24bit: {
        if (x1 - x0 <= kShortSpan) {
            for (int x = x0; x < x1; ++x) StoreOne(row, x);
            break;
        }
        // One pixel, then copies of what is already written, doubling each time.
        std::uint8_t* p = row + 3 * std::int64_t(x0);
        const size_t total = 3 * size_t(x1 - x0);
        p[0] = blue_;
        p[1] = green_;
        p[2] = red_;
        for (size_t done = 3; done < total; done *= 2) std::memcpy(p + done, p, std::min(done, total - done));
        break;
    }
    }
}

void TPixelWriter::StoreOne(std::uint8_t* row, int x) const {
    switch (format_) {
    case TPixelFormat::pf1bit: PutPacked<1>(row, unsigned(x), FullByte<1>(index_)); break;
    case TPixelFormat::pf4bit: PutPacked<4>(row, unsigned(x), FullByte<4>(index_)); break;
    case TPixelFormat::pf8bit: row[x] = index_; break;
    case TPixelFormat::pf24bit: {
        std::uint8_t* p = row + 3 * std::int64_t(x);
        p[0] = blue_;
        p[1] = green_;
        p[2] = red_;
        break;
    }
    }
}

}  // namespace pv
