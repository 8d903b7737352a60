// Inside the surface: one colour resolved once to its stored value, and the
// routine that writes it resolved once to the bitmap's pixel format, then
// written as clipped horizontal spans straight into the rows. Every shape ends here.
#pragma once

#include <cstdint>

#include "platform/surface/surface.h"

namespace pv {

class TPixelWriter {
public:
    TPixelWriter(TBitmap& bitmap, TColor color);

    // Whether `other` writes the same bytes into the same rows.
    bool WritesAs(const TPixelWriter& other) const {
        return bits_ == other.bits_ && store_ == other.store_ && value_ == other.value_;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixels [x0, x1) of row y; whatever lies outside the bitmap (all of it on a
    // bitmap without pixels) is dropped.
    void Span(std::int64_t y, std::int64_t x0, std::int64_t x1) {
        if (y < 0 || y >= height_) return;
        if (x0 < 0) x0 = 0;
        if (x1 > width_) x1 = width_;
        if (x0 < x1) store_(Row(y), unsigned(x0), unsigned(x1), value_);
    }
    void Dot(std::int64_t x, std::int64_t y) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) plot_(Row(y), unsigned(x), value_);
    }

private:
    // Writes pixels [x0, x1) of a row, x0 < x1, from the stored value.
    using TStore = void (*)(std::uint8_t* row, unsigned x0, unsigned x1, std::uint32_t value);
    // Writes pixel x of a row: a line's steps are mostly single pixels.
    using TPlot = void (*)(std::uint8_t* row, unsigned x, std::uint32_t value);

    std::uint8_t* Row(std::int64_t y) const { return bits_ + y * rowBytes_; }

    std::uint8_t* bits_;
    std::int64_t rowBytes_;
    int width_;
    int height_;
    TStore store_;
    TPlot plot_;
    // Indexed formats: the index repeated across a byte; 24 bits: blue, green, red from the low byte.
    std::uint32_t value_ = 0;
};

}  // namespace pv
