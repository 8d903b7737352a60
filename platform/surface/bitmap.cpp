/*
 * Holds a bitmap as rows of packed bytes, with a palette for the indexed formats, and turns pixels
 * to colours and colours to palette indices. Reallocate is the single place that builds a new
 * pixel buffer, and it keeps the overlapping rows when asked. A small round-robin cache maps
 * colours to palette indices, and every change of palette or pixels empties it. Each constructor
 * builds its own canvas bound to this bitmap.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/surface/pixelwriter.h"
#include "platform/surface/surface.h"

namespace pv {

namespace {

// Two to the bits per pixel entries for the indexed formats, none for 24-bit colour.
int PaletteSize(TPixelFormat format) {
    return format == TPixelFormat::pf24bit ? 0 : 1 << BitsPerPixel(format);
}

std::vector<TColor> GreyRamp(int entries) {
    std::vector<TColor> ramp(size_t(entries), 0);
    for (int i = 0; i < entries; ++i) {
        // With 16 entries the level is i * 255 / 15, which gives 0, 17, …, 255. A single entry is
        // black.
        const int level = entries > 1 ? i * 255 / (entries - 1) : 0;
        ramp[size_t(i)] = RGB(level, level, level);
    }
    return ramp;
}

[[noreturn]] void RaiseTooLarge(int width, int height) {
    throw EOutOfResources("Not enough memory for a bitmap of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels.");
}

// The squared distance over the low three bytes, at most 3 * 255² = 195075, so it fits an int.
int ColourDistance(TColor a, TColor b) {
    const int dr = int(a & 0xFF) - int(b & 0xFF);
    const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    const int db = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

// The canvas refers to *this, so copies and moves never take another bitmap's canvas.
TBitmap::TBitmap(TRaster raster) : raster_(raster), canvas_(std::make_unique<TCanvas>(*this)) {}

TBitmap::TBitmap(const TBitmap& other)
    : raster_(other.raster_),
      format_(other.format_),
      width_(other.width_),
      height_(other.height_),
      palette_(other.palette_),
      pixels_(other.pixels_),
      canvas_(std::make_unique<TCanvas>(*this)) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        // If this copy throws, the bitmap is left as it was.
        pixels_ = other.pixels_;  // first: the only step that may fail
        raster_ = other.raster_;
        format_ = other.format_;
        width_ = other.width_;
        height_ = other.height_;
        palette_ = other.palette_;
        // The cached indices belong to the old palette.
        ForgetCachedIndices();
    }
    return *this;
}

// Starts from the default state, then takes the other's contents through move assignment.
TBitmap::TBitmap(TBitmap&& other) : TBitmap() { *this = std::move(other); }

TBitmap& TBitmap::operator=(TBitmap&& other) {
    if (this != &other) {
        raster_ = other.raster_;
        format_ = other.format_;
        // The source is left 0 x 0 with no pixels but keeps its format and palette.
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        palette_ = other.palette_;
        pixels_ = std::exchange(other.pixels_, {});
        ForgetCachedIndices();
    }
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::Reallocate(TPixelFormat format, int width, int height, bool keepPixels) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Without pixels only the dimensions are recorded and nothing is allocated.
    if (!HasPixels()) {
        format_ = format;
        width_ = width;
        height_ = height;
        return;
    }
    const std::int64_t rowBytes = RowBytesOf(format, width);
    // The size is checked in 64 bits before any allocation, and both overflow and a failed
    // allocation raise EOutOfResources.
    if (rowBytes > kMaxBitmapBytes || rowBytes * height > kMaxBitmapBytes) RaiseTooLarge(width, height);
    std::vector<std::uint8_t> pixels;
    try {
        pixels.assign(size_t(rowBytes * height), 0);
    } catch (const std::bad_alloc&) {
        RaiseTooLarge(width, height);
    }
    // The bytes of the width both sizes share, measured in the new format.
    const std::int64_t keepBytes = RowBytesOf(format, std::min(width, width_));
    if (keepPixels && keepBytes > 0) {
        const int keepRows = std::min(height, height_);
        for (int y = 0; y < keepRows; ++y)
            std::memcpy(pixels.data() + y * rowBytes, ScanLine(y), size_t(keepBytes));
        // A kept packed row may end in pixels beyond the new width: clear them.
        const int tailBits = int((std::int64_t(width) * BitsPerPixel(format)) % 8);
        // Only a narrower width leaves stale bits. For a 1-bit bitmap cut to width 10, tailBits is
        // 2 and the mask is 0xC0.
        if (width < width_ && tailBits != 0)
            for (int y = 0; y < keepRows; ++y)
                pixels[size_t(y * rowBytes + rowBytes - 1)] &= std::uint8_t(0xFF << (8 - tailBits));
    }
    pixels_ = std::move(pixels);
    format_ = format;
    width_ = width;
    height_ = height;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    Reallocate(format, width_, height_, false);
    // A new format drops the pixels and resets the palette to a grey ramp.
    palette_ = GreyRamp(PaletteSize(format));
    ForgetCachedIndices();
}

void TBitmap::SetPalette(std::vector<TColor> entries) {
    // 24-bit bitmaps take no palette.
    if (format_ == TPixelFormat::pf24bit) return;
    // The entries are cut to the format's size, or padded with black.
    entries.resize(size_t(PaletteSize(format_)), 0);
    palette_ = std::move(entries);
    ForgetCachedIndices();
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != width_ || height != height_) Reallocate(format_, width, height, true);
}


const std::uint8_t* TBitmap::ScanLine(int y) const {
    // Gives nullptr outside the rows, or when there are no pixels.
    if (y < 0 || y >= height_ || !HasPixels()) return nullptr;
    return pixels_.data() + std::int64_t(y) * RowBytes();
}

std::uint8_t* TBitmap::ScanLine(int y) {
    return const_cast<std::uint8_t*>(std::as_const(*this).ScanLine(y));
}

TColor TBitmap::Pixel(int x, int y) const {
    // 0xFFFFFFFF marks a pixel outside the bitmap.
    if (x < 0 || x >= width_ || y < 0 || y >= height_ || !HasPixels()) return 0xFFFFFFFF;
    const std::uint8_t* row = ScanLine(y);
    switch (format_) {
    // The leftmost pixel sits in the most significant bit, and in the high nibble at 4 bits.
    case TPixelFormat::pf1bit: return palette_[(row[x / 8] >> (7 - x % 8)) & 1];
    case TPixelFormat::pf4bit: return palette_[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
    case TPixelFormat::pf8bit: return palette_[row[x]];
    case TPixelFormat::pf24bit: {
        const std::uint8_t* p = row + 3 * std::int64_t(x);
        // The bytes are stored blue, green, red.
        return RGB(p[2], p[1], p[0]);
    }
    }
    return 0xFFFFFFFF;
}

void TBitmap::SetPixel(int x, int y, TColor color) { TPixelWriter(*this, color).Dot(x, y); }

std::uint8_t TBitmap::NearestIndex(TColor color) const {
    // The top byte is ignored. An empty palette gives index 0.
    color &= 0xFFFFFF;
    size_t best = 0;
    int bestDistance = ColourDistance(color, palette_.empty() ? 0 : palette_[0]);
    // The search stops at an exact match, and a tie keeps the lower index.
    for (size_t i = 1; i < palette_.size() && bestDistance != 0; ++i) {
        const int d = ColourDistance(color, palette_[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return std::uint8_t(best);
}

std::uint8_t TBitmap::CachedIndex(TColor color) {
    // The cache is searched by the colour as given, top byte included. When full, the oldest entry
    // is replaced.
    for (int i = 0; i < cachedCount_; ++i)
        if (cachedIndices_[size_t(i)].color == color) return cachedIndices_[size_t(i)].index;
    const std::uint8_t index = NearestIndex(color);
    cachedIndices_[size_t(cachedNext_)] = {color, index};
    cachedNext_ = (cachedNext_ + 1) % int(cachedIndices_.size());
    cachedCount_ = std::min(cachedCount_ + 1, int(cachedIndices_.size()));
    return index;
}

}  // namespace pv
