#include "platform/surface/pixelwriter.h"

#include <algorithm>
#include <cstring>

namespace pv {

TPixelWriter::TPixelWriter(TBitmap& bitmap, TColor color)
    : bits_(bitmap.pixels_.data()),
      rowBytes_(bitmap.RowBytes()),
      width_(bitmap.width_),
      height_(bitmap.height_),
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

// The index repeated across a byte of sub-byte pixels: bitsPer is 1 or 4.
std::uint8_t FullByte(int bitsPer, std::uint8_t index) {
    return bitsPer == 1 ? (index ? 0xFF : 0x00) : std::uint8_t(index * 0x11);
}

// One sub-byte pixel packed from the high bit, taken from `full`.
void PutPacked(std::uint8_t* row, int x, int bitsPer, std::uint8_t full) {
    const int perByte = 8 / bitsPer;
    const int shift = 8 - bitsPer * (x % perByte + 1);
    const std::uint8_t mask = std::uint8_t(((1 << bitsPer) - 1) << shift);
    std::uint8_t& b = row[x / perByte];
    b = std::uint8_t((b & ~mask) | (full & mask));
}

void StorePacked(std::uint8_t* row, int x0, int x1, int bitsPer, std::uint8_t index) {
    const int perByte = 8 / bitsPer;
    const std::uint8_t full = FullByte(bitsPer, index);
    auto put = [&](int x) { PutPacked(row, x, bitsPer, full); };
    for (; x0 < x1 && x0 % perByte != 0; ++x0) put(x0);
    const int wholeEnd = x1 - x1 % perByte;
    if (x0 < wholeEnd) {
        std::memset(row + x0 / perByte, full, size_t(wholeEnd - x0) / perByte);
        x0 = wholeEnd;
    }
    for (; x0 < x1; ++x0) put(x0);
}

}  // namespace

void TPixelWriter::Store(std::uint8_t* row, int x0, int x1) const {
    switch (format_) {
    case TPixelFormat::pf1bit: StorePacked(row, x0, x1, 1, index_); break;
    case TPixelFormat::pf4bit: StorePacked(row, x0, x1, 4, index_); break;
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
    case TPixelFormat::pf1bit: PutPacked(row, x, 1, FullByte(1, index_)); break;
    case TPixelFormat::pf4bit: PutPacked(row, x, 4, FullByte(4, index_)); break;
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
