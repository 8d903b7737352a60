// Image helpers under the PNG codec: the transparency record of an image and
// the operations on the colour table of a palette bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/surface/surface.h"

namespace pv {

enum class TTransparencyType { ttGIF, ttPalette, ttSingleGrey, ttSingleRGB, ttAlpha, ttNone };

// How an image is transparent; for ttAlpha, the alpha values as an 8-bit
// bitmap with a grey colour table (255 is opaque).
class TAlpha {
public:
    TAlpha();
    // Frees the alpha channel and returns to the state of a new record.
    void Reset() { *this = TAlpha(); }
    void Assign(const TAlpha& source) { *this = source; }

    TTransparencyType TransparencyType() const { return FTransparencyType; }
    void SetTransparencyType(TTransparencyType type) { FTransparencyType = type; }

    const TBitmap& GetAlphaChannel() const { return FAlphaChannel; }
    TBitmap& GetAlphaChannel() { return FAlphaChannel; }
    void SetWidth(unsigned width);
    void SetHeight(unsigned height);
    // Alpha of a pixel; 255 (opaque) outside the channel.
    std::uint8_t AlphaAt(int x, int y) const;

    bool HasSingleTransparency() const { return FHasSingleTransparency; }
    void SetHasSingleTransparency(bool on) { FHasSingleTransparency = on; }
    TColor SingleTransColour() const { return FSingleTransColour; }
    void SetSingleTransColour(TColor colour) { FSingleTransColour = colour; }

    // Indices are taken modulo 256.
    TColor GetPaletteEntry(int index) const { return FPalette[index & 0xFF]; }
    void SetPaletteEntry(int index, TColor colour) { FPalette[index & 0xFF] = colour; }
    std::uint8_t GetTransparentArrayEntry(int index) const { return FTransparentArray[index & 0xFF]; }
    void SetTransparentArrayEntry(int index, std::uint8_t alpha) { FTransparentArray[index & 0xFF] = alpha; }

    std::uint16_t ArraySize() const { return FArraySize; }
    void SetArraySize(std::uint16_t size) { FArraySize = size; }
    std::uint16_t Grey() const { return FGrey; }
    void SetGrey(std::uint16_t grey) { FGrey = grey; }
    std::uint16_t Red() const { return FRed; }
    std::uint16_t Green() const { return FGreen; }
    std::uint16_t Blue() const { return FBlue; }
    void SetRGB(std::uint16_t red, std::uint16_t green, std::uint16_t blue) { FRed = red, FGreen = green, FBlue = blue; }
    std::uint8_t TransparentIndex() const { return FTransparentIndex; }
    void SetTransparentIndex(std::uint8_t index) { FTransparentIndex = index; }

    // After a palette transparency chunk is read: exactly one entry 0 among
    // the first ArraySize, all others 255, is ttGIF with that index; anything
    // else is ttPalette. Nothing happens when ArraySize is 0.
    void FindPaletteTransparency();

private:
    TTransparencyType FTransparencyType = TTransparencyType::ttNone;
    TBitmap FAlphaChannel;
    bool FHasSingleTransparency = false;
    TColor FSingleTransColour = 0;
    std::array<TColor, 256> FPalette{};
    std::array<std::uint8_t, 256> FTransparentArray{};
    std::uint16_t FArraySize = 0;
    std::uint16_t FGrey = 0, FRed = 0, FGreen = 0, FBlue = 0;
    std::uint8_t FTransparentIndex = 0;
};

// The grey ramp of a 1-, 4- or 8-bit colour table: black and white, 17 × i, i.
std::vector<TColor> GreyColourTable(int bitsPerPixel);

// 2, 16 or 256 entries for a 1-, 4- or 8-bit bitmap (entries the bitmap lacks
// read as black); 256 zeros for a 24-bit bitmap.
std::vector<TColor> GetColourTable(const TBitmap& bitmap);
// First index whose entry equals the colour exactly; -1 when there is none or
// the bitmap has no colour table.
int FindColourIndex(const TBitmap& bitmap, TColor colour);
// Replaces the colour table of a palette bitmap and keeps every pixel's index;
// the table is cut or padded with black to the size of the pixel format.
void SetColourTable(TBitmap& bitmap, std::span<const TColor> colours);
// An 8-bit copy with the grey table; each pixel is (blue + green + red) div 3.
TBitmap ConvertToGrey(const TBitmap& bitmap);

}  // namespace pv
