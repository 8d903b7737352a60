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

// The index repeated across a byte of sub-byte pixels. The depth is a
// template argument so that the pixel arithmetic is shifts, not divisions.
template <int bitsPer>
constexpr std::uint8_t FullByte(std::uint8_t index) {
    return bitsPer == 1 ? (index ? 0xFF : 0x00) : std::uint8_t(index * 0x11);
}

// One sub-byte pixel packed from the high bit, taken from `full`.
template <int bitsPer>
void PutPacked(std::uint8_t* row, int x, std::uint8_t full) {
    constexpr int perByte = 8 / bitsPer;
    const int shift = 8 - bitsPer * (x % perByte + 1);
    const std::uint8_t mask = std::uint8_t(((1 << bitsPer) - 1) << shift);
    std::uint8_t& b = row[x / perByte];
    b = std::uint8_t((b & ~mask) | (full & mask));
}

template <int bitsPer>
void StorePacked(std::uint8_t* row, int x0, int x1, std::uint8_t index) {
    constexpr int perByte = 8 / bitsPer;
    const std::uint8_t full = FullByte<bitsPer>(index);
    for (; x0 < x1 && x0 % perByte != 0; ++x0) PutPacked<bitsPer>(row, x0, full);
    const int wholeEnd = x1 - x1 % perByte;
    if (x0 < wholeEnd) {
        std::memset(row + x0 / perByte, full, size_t(wholeEnd - x0) / perByte);
        x0 = wholeEnd;
    }
    for (; x0 < x1; ++x0) PutPacked<bitsPer>(row, x0, full);
}

}  // namespace

void TPixelWriter::Store(std::uint8_t* row, int x0, int x1) const {
    switch (format_) {
    case TPixelFormat::pf1bit: StorePacked<1>(row, x0, x1, index_); break;
    case TPixelFormat::pf4bit: StorePacked<4>(row, x0, x1, index_); break;
    case TPixelFormat::pf8bit: std::memset(row + x0, index_, size_t(x1 - x0)); break;
    case TPixelFormat::pf24bit: {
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
    case TPixelFormat::pf1bit: PutPacked<1>(row, x, FullByte<1>(index_)); break;
    case TPixelFormat::pf4bit: PutPacked<4>(row, x, FullByte<4>(index_)); break;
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
