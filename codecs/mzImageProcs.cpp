#include "codecs/mzImageProcs.h"

#include <algorithm>
#include <cstring>

#include "platform/encoders/pixels.h"

namespace pv {

// The alpha channel is an 8-bit bitmap with a grey palette, and every transparency entry starts at
// 255, so each palette index is opaque until it is set.
TAlpha::TAlpha() {
    FAlphaChannel.SetPixelFormat(TPixelFormat::pf8bit);
    FAlphaChannel.SetPalette(GreyColourTable(8));
    FTransparentArray.fill(255);
}

// Widths above 0x7FFFFFFF are clamped because the channel bitmap takes an int.
void TAlpha::SetWidth(unsigned width) { FAlphaChannel.SetWidth(int(std::min(width, 0x7FFFFFFFu))); }
void TAlpha::SetHeight(unsigned height) { FAlphaChannel.SetHeight(int(std::min(height, 0x7FFFFFFFu))); }

// Any point outside the channel reads as opaque (255).
std::uint8_t TAlpha::AlphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= FAlphaChannel.Width() || y >= FAlphaChannel.Height()) return 255;
    return FAlphaChannel.ScanLine(y)[x];
}

// With exactly one fully transparent entry and no partial ones, for example {255, 0, 255}, the
// image gets that single transparent index (1 here) and its palette colour, GIF style. Any other
// mix is palette transparency. An empty array leaves the type as it was, and only the first 256
// entries are read.
void TAlpha::FindPaletteTransparency() {
    if (FArraySize == 0) return;
    int zeros = 0, zeroAt = 0;
    bool partial = false;
    for (int i = 0; i < FArraySize && i < 256; ++i) {
        if (FTransparentArray[i] == 0) ++zeros, zeroAt = i;
        else if (FTransparentArray[i] != 255) partial = true;
    }
    if (zeros == 1 && !partial) {
        FTransparencyType = TTransparencyType::ttGIF;
        FTransparentIndex = std::uint8_t(zeroAt);
        FHasSingleTransparency = true;
        FSingleTransColour = FPalette[zeroAt];
    } else {
        FTransparencyType = TTransparencyType::ttPalette;
        FHasSingleTransparency = false;
    }
}

// These are evenly spaced greys from black. For 8 bits that is 256 entries with step 1; for 2 bits
// it is 4 entries with step 85, giving 0, 85, 170 and 255.
std::vector<TColor> GreyColourTable(int bitsPerPixel) {
    const int entries = 1 << bitsPerPixel;
    const int step = 255 / (entries - 1);
    std::vector<TColor> table;
    for (int i = 0; i < entries; ++i) table.push_back(RGB(i * step, i * step, i * step));
    return table;
}

// A 24-bit bitmap has no palette and yields 256 black entries. Otherwise the palette is padded
// with black or cut to 2^bits entries, and each colour's top byte is masked off.
std::vector<TColor> GetColourTable(const TBitmap& bitmap) {
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) return std::vector<TColor>(256, 0);
    std::vector<TColor> table = bitmap.Palette();
    table.resize(std::size_t(1) << BitsPerPixel(bitmap.PixelFormat()), 0);
    for (TColor& c : table) c &= 0xFFFFFF;
    return table;
}

// This gives the first matching index, or -1 for a 24-bit bitmap or when there is no match. A
// colour with its top byte set never matches the masked table.
int FindColourIndex(const TBitmap& bitmap, TColor colour) {
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) return -1;
    const std::vector<TColor> table = GetColourTable(bitmap);
    const auto found = std::find(table.begin(), table.end(), colour);
    return found == table.end() ? -1 : int(found - table.begin());
}

void SetColourTable(TBitmap& bitmap, std::span<const TColor> colours) {
    // A 24-bit bitmap is left as it is; the new table is padded with black or cut to the format's
    // entry count.
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) return;
    std::vector<TColor> table(colours.begin(), colours.end());
    table.resize(std::size_t(1) << BitsPerPixel(bitmap.PixelFormat()), 0);
    // The rows are copied out and back so that no index changes with the table.
    const std::size_t rowBytes = std::size_t(PackedRowBytes(bitmap));
    std::vector<std::uint8_t> pixels(rowBytes * std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(&pixels[rowBytes * std::size_t(y)], bitmap.ScanLine(y), rowBytes);
    bitmap.SetPalette(std::move(table));
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memcpy(bitmap.ScanLine(y), &pixels[rowBytes * std::size_t(y)], rowBytes);
}

// Each grey index is the plain mean of red, green and blue. For example, (255, 0, 0) gives 85,
// which is also the grey level, because this palette maps index i to grey i.
TBitmap ConvertToGrey(const TBitmap& bitmap) {
    TBitmap grey;
    grey.SetPixelFormat(TPixelFormat::pf8bit);
    grey.SetPalette(GreyColourTable(8));
    grey.SetSize(bitmap.Width(), bitmap.Height());
    const TColourRows rows(bitmap);
    std::vector<std::uint8_t> rgb(std::size_t(bitmap.Width()) * 3);
    for (int y = 0; y < bitmap.Height(); ++y) {
        rows.ReadRGB(y, rgb.data());
        std::uint8_t* out = grey.ScanLine(y);
        for (std::size_t p = 0; p < rgb.size(); p += 3)
            *out++ = std::uint8_t((rgb[p] + rgb[p + 1] + rgb[p + 2]) / 3);
    }
    return grey;
}

}  // namespace pv
