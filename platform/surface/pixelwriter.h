// Inside the surface: one colour resolved once to its stored value, then written
// as clipped horizontal spans straight into the rows. Every shape ends here.
#pragma once

#include <cstdint>

#include "platform/surface/surface.h"

namespace pv {

class TPixelWriter {
public:
    TPixelWriter(TBitmap& bitmap, TColor color);

    // Whether `other` writes the same bytes into the same rows.
    bool WritesAs(const TPixelWriter& other) const {
        return bits_ == other.bits_ && index_ == other.index_ && blue_ == other.blue_ && green_ == other.green_ &&
               red_ == other.red_;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixels [x0, x1) of row y; whatever lies outside the bitmap (all of it on a
    // bitmap without pixels) is dropped.
    void Span(std::int64_t y, std::int64_t x0, std::int64_t x1);
    void Dot(std::int64_t x, std::int64_t y) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) StoreOne(Row(y), int(x));
    }

private:
    std::uint8_t* Row(std::int64_t y) const { return bits_ + y * rowBytes_; }
    void Store(std::uint8_t* row, int x0, int x1) const;
    void StoreOne(std::uint8_t* row, int x) const;

    std::uint8_t* bits_;
    std::int64_t rowBytes_;
    int width_;
    int height_;
    TPixelFormat format_;
    std::uint8_t index_ = 0;            // indexed formats
    std::uint8_t blue_ = 0, green_ = 0, red_ = 0;  // 24 bits
};

}  // namespace pv
