// TmzPNGImage: a bitmap with its PNG state (transparency, resolution,
// background colour, text metadata) and the PNG writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/mzImageProcs.h"
#include "codecs/mzMetadata.h"
#include "platform/surface/surface.h"

namespace pv {

// Colour type and bit depth of a PNG, in one.
enum class TPNGColour {
    pc1BitBW, pc2BitGreyscale, pc4BitGreyscale, pc8BitGreyscale, pc16BitGreyscale, pc8BitRGB, pc16BitRGB,
    pc1BitPalette, pc2BitPalette, pc4BitPalette, pc8BitPalette, pc8BitGreyscaleAlpha, pc16BitGreyscaleAlpha,
    pc8BitRGBAlpha, pc16BitRGBAlpha
};

// Kind of a chunk, as the reader last saw it.
enum class TChunkType {
    ctEmpty, ctIHDR, ctPLTE, ctIDAT, ctIEND, ctbKGD, cttRNS, ctpHYs, cttIME, ctzTXt, cttEXt, cteXIf, ctiTXt, ctUnknown
};

class TmzPNGImage {
public:
    TmzPNGImage() = default;

    // A bitmap is copied (format, colour table, size, pixels) and the PNG
    // state reset; a PNG image also gives its transparency, XMP, resolution,
    // background and text. nullptr leaves an empty bitmap and a reset state.
    void Assign(const TBitmap& source);
    // Takes the bitmap's pixels over instead of copying them; source is left empty.
    void Assign(TBitmap&& source);
    void Assign(const TmzPNGImage& source);
    void Assign(std::nullptr_t);
    void AssignTo(TBitmap& dest) const { dest = FBitmap; }

    const TBitmap& Bitmap() const { return FBitmap; }
    bool Empty() const { return FBitmap.Height() == 0; }
    int Width() const { return FBitmap.Width(); }
    int Height() const { return FBitmap.Height(); }
    void SetWidth(int width) { FBitmap.SetWidth(width); }
    void SetHeight(int height) { FBitmap.SetHeight(height); }

    TAlpha& Alpha() { return FAlpha; }
    const TAlpha& Alpha() const { return FAlpha; }
    // Makes one colour transparent: an RGB sample for a 24-bit bitmap, a grey
    // level for an 8-bit grey one, else the colour's palette index (and no
    // transparency when the colour table lacks it). Palette and alpha-channel
    // transparency are left alone.
    void SetTransparency(TColor transparentColour, bool isTransparent);
    // Alpha per palette index; some entry below 255 makes a palette bitmap ttPalette.
    void SetTransparentArray(std::span<const std::uint8_t, 256> alpha);
    // (2, 8) makes the bitmap 24-bit; (3, 1), (3, 4), (3, 8) make it a palette
    // bitmap of that depth. Other pairs raise EInvalidGraphic "Conversion not supported".
    void SetColourFormat(std::uint8_t colourType, std::uint8_t bitDepth);

    // A 1-, 4- or 8-bit bitmap whose colour table is the grey ramp of its depth.
    bool Greyscale() const;
    // True makes an 8- or 24-bit bitmap that is not grey an 8-bit grey one.
    void SetGreyscale(bool value);

    // Dots per inch, kept as pixels per metre (96 is 3780).
    int XDPI() const;
    int YDPI() const;
    void SetXDPI(int dpi);
    void SetYDPI(int dpi);
    // 0 means no resolution; values are held within 0 to 2^31 - 1, the range
    // of PNG's four-byte numbers.
    std::uint32_t XPixelsPerMetre() const { return FXPixelsPerMetre; }
    std::uint32_t YPixelsPerMetre() const { return FYPixelsPerMetre; }
    void SetXPixelsPerMetre(std::uint32_t value);
    void SetYPixelsPerMetre(std::uint32_t value);

    bool HasBackground() const { return FHasBackground; }
    void SetHasBackground(bool on) { FHasBackground = on; }
    TColor BackgroundColour() const { return FBackgroundColour; }
    void SetBackgroundColour(TColor colour) { FBackgroundColour = colour; }

    // Filled by the reader.
    std::uint32_t ReadWidth() const { return FReadWidth; }
    std::uint32_t ReadHeight() const { return FReadHeight; }
    std::uint32_t ReadXPixelsPerMetre() const { return FReadXPixelsPerMetre; }
    std::uint32_t ReadYPixelsPerMetre() const { return FReadYPixelsPerMetre; }

    const std::u16string& TextTitle() const { return FtxtTitle; }
    const std::u16string& TextAuthor() const { return FtxtAuthor; }
    const std::u16string& TextDescription() const { return FtxtDescription; }
    const std::u16string& TextCopyright() const { return FtxtCopyright; }
    double TextCreationTime() const { return FtxtCreationTime; }  // days since 1899-12-30; 0 = none
    const std::u16string& TextSoftware() const { return FtxtSoftware; }
    const std::u16string& TextDisclaimer() const { return FtxtDisclaimer; }
    const std::u16string& TextWarning() const { return FtxtWarning; }
    const std::u16string& TextSource() const { return FtxtSource; }
    const std::u16string& TextComment() const { return FtxtComment; }
    const std::u16string& TextCollection() const { return FtxtCollection; }
    void SetTextTitle(std::u16string text) { FtxtTitle = std::move(text); }
    void SetTextAuthor(std::u16string text) { FtxtAuthor = std::move(text); }
    void SetTextDescription(std::u16string text) { FtxtDescription = std::move(text); }
    void SetTextCopyright(std::u16string text) { FtxtCopyright = std::move(text); }
    void SetTextCreationTime(double dateTime) { FtxtCreationTime = dateTime; }
    void SetTextSoftware(std::u16string text) { FtxtSoftware = std::move(text); }
    void SetTextDisclaimer(std::u16string text) { FtxtDisclaimer = std::move(text); }
    void SetTextWarning(std::u16string text) { FtxtWarning = std::move(text); }
    void SetTextSource(std::u16string text) { FtxtSource = std::move(text); }
    void SetTextComment(std::u16string text) { FtxtComment = std::move(text); }
    void SetTextCollection(std::u16string text) { FtxtCollection = std::move(text); }
    // By keyword, compared in capitals ("TITLE", ..., "CREATION TIME", ...);
    // unknown names are ignored and read as the empty text.
    void SetTextMetadata(std::u16string_view name, std::u16string_view value);
    std::u16string GetTextMetadata(std::u16string_view name) const;
    void ClearText();
    bool HasText() const;

    TmzExif& Exif() { return FExif; }
    TmzXMP& XMP() { return FXMP; }
    bool KeepXMP() const { return FKeepXMP; }
    void SetKeepXMP(bool keep) { FKeepXMP = keep; }

    // Appends the PNG file to the stream. An empty picture (a width or height
    // of 0, which PNG cannot describe) raises EInvalidGraphic.
    void SaveToStream(std::vector<std::uint8_t>& stream);
    // Replaces the file only once the whole PNG is written (EFCreateError otherwise).
    void SaveToFile(std::u16string_view fileName);
    // Decodes a whole PNG file (from the start of the span) into the bitmap,
    // transparency, background, resolution and text. Bad files raise
    // EInvalidGraphic with one of the four reader messages; an image beyond
    // the bitmap's memory limit raises EOutOfResources.
    void LoadFromStream(std::span<const std::uint8_t> stream);
    // Only the size and resolution, into ReadWidth ... ReadYPixelsPerMetre.
    void GetDimensionsFromStream(std::span<const std::uint8_t> stream);
    // EFOpenError when the file cannot be read.
    void GetDimensionsFromFile(std::u16string_view fileName);

    // Of the last write or read; the PNG colour is that of the bitmap after a
    // read (2-bit kinds as 4-bit, 16-bit kinds as 8-bit).
    std::uint8_t BitDepth() const { return FBitDepth; }
    std::uint8_t ColourType() const { return FColourType; }
    TPNGColour PNGColour() const { return FPNGColour; }
    // Of the last read.
    std::uint8_t CompressionMethod() const { return FCompressionMethod; }
    std::uint8_t FilterMethod() const { return FFilterMethod; }
    std::uint8_t InterlaceMethod() const { return FInterlaceMethod; }
    TChunkType PreviousChunk() const { return FPreviousChunk; }

private:
    friend class TPNGReader;
    struct TTextField;
    static std::span<const TTextField> TextFields();

    void Reset();
    void ChooseLayout();
    void AppendText(std::vector<std::uint8_t>& out) const;
    void AppendPalette(std::vector<std::uint8_t>& out) const;
    void AppendBackground(std::vector<std::uint8_t>& out) const;
    void AppendTransparency(std::vector<std::uint8_t>& out) const;
    void AppendResolution(std::vector<std::uint8_t>& out) const;
    void AppendImageChunks(std::vector<std::uint8_t>& out) const;

    TBitmap FBitmap;
    std::uint8_t FBitDepth = 0;
    std::uint8_t FColourType = 0;
    TPNGColour FPNGColour = TPNGColour::pc1BitBW;
    std::uint8_t FCompressionMethod = 0, FFilterMethod = 0, FInterlaceMethod = 0;
    TChunkType FPreviousChunk = TChunkType::ctEmpty;
    bool FHasBackground = false;
    TColor FBackgroundColour = 0xFFFFFF;
    std::uint32_t FXPixelsPerMetre = 0, FYPixelsPerMetre = 0;
    TAlpha FAlpha;
    std::uint32_t FReadWidth = 0, FReadHeight = 0, FReadXPixelsPerMetre = 0, FReadYPixelsPerMetre = 0;
    TmzExif FExif;
    TmzXMP FXMP;
    bool FKeepXMP = false;
    std::u16string FtxtTitle, FtxtAuthor, FtxtDescription, FtxtCopyright;
    double FtxtCreationTime = 0;
    std::u16string FtxtSoftware, FtxtDisclaimer, FtxtWarning, FtxtSource, FtxtComment, FtxtCollection;
};

}  // namespace pv
