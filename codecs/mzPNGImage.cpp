/*
 * Holds a bitmap with its PNG state and writes it out as a PNG file. Setters adjust the
 * transparency record, resolution, text and colour format. SaveToStream first calls ChooseLayout
 * to settle colour type and bit depth from the bitmap and its transparency. It then emits the
 * header, any XMP, Exif and text, then the palette, background, transparency and resolution
 * chunks, and last the image rows and IEND. The Append helpers read FColourType and FBitDepth, so
 * they rely on ChooseLayout having run, and the text fields go through one table of keywords and
 * member pointers.
 */
#include "codecs/mzPNGImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "codecs/mzImageData.h"
#include "codecs/mzPNGChunks.h"
#include "codecs/mzPNGFilter.h"
#include "codecs/mzPNGText.h"
#include "platform/encoders/file.h"
#include "platform/encoders/pixels.h"
#include "platform/encoders/quantise.h"
#include "platform/errors.h"
#include "platform/rounding.h"

namespace pv {

namespace {

using TTransparency = TTransparencyType;
constexpr double kInchesPerMetre = 39.37007874;
constexpr std::int64_t kMaxPngNumber = 0x7FFFFFFF;  // four-byte numbers stop at 2^31 - 1

bool IsPalette(const TBitmap& bitmap) { return bitmap.PixelFormat() != TPixelFormat::pf24bit; }
int BitsOf(const TBitmap& bitmap) { return BitsPerPixel(bitmap.PixelFormat()); }

std::uint32_t PixelsPerMetreFromDPI(int dpi) {
    // 96 dpi gives 3779.53, rounded to 3780; the clamp keeps a negative dpi at 0 and a huge one at
    // 2^31 - 1.
    const double ppm = NearestEven(double(dpi) * kInchesPerMetre);
    return std::uint32_t(std::clamp<double>(ppm, 0, kMaxPngNumber));
}
// 3780 pixels per metre reads back as 96.01, so 96 dpi.
int DPIFromPixelsPerMetre(std::uint32_t ppm) { return int(NearestEven(ppm / kInchesPerMetre)); }

std::u16string Capitals(std::u16string_view text) {
    std::u16string upper(text);
    // Only ASCII letters are raised, so keyword matching ignores case for those alone.
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return upper;
}

// tEXt holds ISO 8859-1 without NUL; other characters become "?".
void AppendLatin1(std::vector<std::uint8_t>& out, std::u16string_view text) {
    for (char16_t c : text) out.push_back(c == 0 || c > 0xFF ? std::uint8_t('?') : std::uint8_t(c));
}

// The pixel format's palette bitmap made from one index a pixel.
TBitmap BitmapFromIndices(const TIndexedPicture& picture, TPixelFormat format) {
    const int bits = BitsPerPixel(format);
    TBitmap bitmap;
    bitmap.SetPixelFormat(format);
    std::vector<TColor> palette = picture.Palette;
    // The colour table is padded with black, or cut, to 2^bits entries, the size the pixel format
    // holds.
    palette.resize(std::size_t(1) << bits, 0);
    bitmap.SetPalette(std::move(palette));
    bitmap.SetSize(picture.Width, picture.Height);
    const int perByte = 8 / bits;
    auto index = picture.Indices.begin();
    for (int y = 0; y < picture.Height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        // The row is zeroed because pixels are ORed into it.
        std::fill(row, row + PackedRowBytes(bitmap), 0);
        // Pixels fill each byte from its high bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0;
        // at 1 bit, x = 0 lands in bit 7. Indices are read in order, so picture.Indices must hold
        // Width × Height entries.
        for (int x = 0; x < picture.Width; ++x, ++index)
            row[x / perByte] |= std::uint8_t(*index << (8 - bits * (x % perByte + 1)));
    }
    return bitmap;
}

TBitmap BitmapOf24Bits(const TBitmap& source) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(source.Width(), source.Height());
    const TColourRows rows(source);
    for (int y = 0; y < source.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        rows.ReadRGB(y, row);
        // Reverses each pixel's byte order from what ReadRGB gives; the writer copies ReadRGB
        // bytes straight into PNG's red, green and blue samples.
        for (int x = 0; x < source.Width(); ++x) std::swap(row[3 * x], row[3 * x + 2]);
    }
    return bitmap;
}

// A palette bitmap whose indices fit keeps them and its colours; any other is
// reduced to the colours the depth can hold.
TBitmap BitmapOfPalette(const TBitmap& source, TPixelFormat format) {
    const int colours = 1 << BitsPerPixel(format);
    // A palette bitmap no deeper than the target keeps its indices; a deeper one or a 24-bit one
    // is quantised to 2^bits colours, for example 16 at 4 bits.
    if (IsPalette(source) && BitsOf(source) <= BitsPerPixel(format))
        return BitmapFromIndices(IndicesOf(source), format);
    return BitmapFromIndices(ReduceColours(source, colours), format);
}

// The filter byte 4, then each byte less the Paeth prediction from the pixel
// to the left (d bytes back) and the row above.
void PaethRow(std::uint8_t* out, const std::vector<std::uint8_t>& raw, const std::vector<std::uint8_t>& above,
              std::size_t d) {
    *out++ = 4;
    // With no left pixel, the Paeth predictor is the byte above, matching UndoPaeth.
    for (std::size_t p = 0; p < d && p < raw.size(); ++p) *out++ = std::uint8_t(raw[p] - above[p]);
    for (std::size_t p = d; p < raw.size(); ++p)
        *out++ = std::uint8_t(raw[p] - png::Paeth(raw[p - d], above[p], above[p - d]));
}

}  // namespace

struct TmzPNGImage::TTextField {
    std::u16string_view keyword;
    std::u16string TmzPNGImage::*field;  // none for the creation time
};

std::span<const TmzPNGImage::TTextField> TmzPNGImage::TextFields() {
    // The order here is the order in which tEXt chunks are written; the null member pointer marks
    // Creation Time, which is kept as a number in FtxtCreationTime.
    static constexpr TTextField fields[] = {
        {u"Title", &TmzPNGImage::FtxtTitle},           {u"Author", &TmzPNGImage::FtxtAuthor},
        {u"Description", &TmzPNGImage::FtxtDescription}, {u"Copyright", &TmzPNGImage::FtxtCopyright},
        {u"Creation Time", nullptr},                   {u"Software", &TmzPNGImage::FtxtSoftware},
        {u"Disclaimer", &TmzPNGImage::FtxtDisclaimer}, {u"Warning", &TmzPNGImage::FtxtWarning},
        {u"Source", &TmzPNGImage::FtxtSource},         {u"Comment", &TmzPNGImage::FtxtComment},
        {u"Collection", &TmzPNGImage::FtxtCollection},
    };
    return fields;
}

void TmzPNGImage::Reset() {
    // Clears only state tied to the bitmap; text, Exif and XMP survive a Reset.
    FBitDepth = 0;
    FColourType = 0;
    FHasBackground = false;
    FBackgroundColour = 0xFFFFFF;
    FXPixelsPerMetre = FYPixelsPerMetre = 0;
    FAlpha.Reset();
}

void TmzPNGImage::Assign(const TBitmap& source) {
    FBitmap = source;
    // The Reset after the copy drops transparency and layout that belonged to the previous bitmap.
    Reset();
}

void TmzPNGImage::Assign(TBitmap&& source) {
    FBitmap = std::move(source);
    Reset();
}

void TmzPNGImage::Assign(std::nullptr_t) {
    FBitmap = TBitmap();
    Reset();
}

void TmzPNGImage::Assign(const TmzPNGImage& source) {
    // Without this check, the Reset inside Assign(bitmap) would wipe the state before it is copied
    // from itself.
    if (&source == this) return;
    Assign(source.FBitmap);
    FAlpha = source.FAlpha;
    FXMP = source.FXMP;
    FXPixelsPerMetre = source.FXPixelsPerMetre;
    FYPixelsPerMetre = source.FYPixelsPerMetre;
    FHasBackground = source.FHasBackground;
    FBackgroundColour = source.FBackgroundColour;
    for (const TTextField& f : TextFields())
        if (f.field) this->*f.field = source.*f.field;
    FtxtCreationTime = source.FtxtCreationTime;
}

void TmzPNGImage::SetTransparency(TColor transparentColour, bool isTransparent) {
    const TTransparency type = FAlpha.TransparencyType();
    // Palette and alpha-channel transparency already give per-pixel alpha, so a single colour does
    // not replace them.
    if (type == TTransparency::ttPalette || type == TTransparency::ttAlpha) return;
    // TColor holds red in its low byte, then green, then blue.
    const std::uint8_t r = std::uint8_t(transparentColour), g = std::uint8_t(transparentColour >> 8),
                       b = std::uint8_t(transparentColour >> 16);
    auto makeSingle = [&](TTransparency kind) {
        FAlpha.SetTransparencyType(kind);
        FAlpha.SetHasSingleTransparency(true);
        FAlpha.SetSingleTransColour(transparentColour);
    };
    if (FBitmap.PixelFormat() == TPixelFormat::pf24bit && isTransparent) {
        makeSingle(TTransparency::ttSingleRGB);
        FAlpha.SetRGB(r, g, b);
        return;
    }
    if (FBitmap.PixelFormat() == TPixelFormat::pf8bit && isTransparent && Greyscale()) {
        // For an 8-bit grey bitmap only a colour with equal components can be a grey level; any
        // other colour leaves the transparency as it was.
        if (r == g && g == b) {
            makeSingle(TTransparency::ttSingleGrey);
            FAlpha.SetGrey(r);
        }
        return;
    }
    if (IsPalette(FBitmap) && isTransparent && (type == TTransparency::ttGIF || type == TTransparency::ttNone)) {
        // The first matching entry wins when a colour appears twice in the table.
        if (const int index = FindColourIndex(FBitmap, transparentColour); index >= 0) {
            makeSingle(TTransparency::ttGIF);
            FAlpha.SetTransparentIndex(std::uint8_t(index));
            return;
        }
    }
    // Reached when isTransparent is false, when the colour is not in the table, or when a palette
    // bitmap carried a single-grey or single-RGB type.
    FAlpha.SetTransparencyType(TTransparency::ttNone);
}

void TmzPNGImage::SetTransparentArray(std::span<const std::uint8_t, 256> alpha) {
    int highest = -1;
    for (int i = 0; i < 256; ++i) {
        FAlpha.SetTransparentArrayEntry(i, alpha[std::size_t(i)]);
        // highest ends as the last index whose alpha is below 255; if every entry is 255,
        // ArraySize and the type stay untouched although the entries are copied.
        if (alpha[std::size_t(i)] != 255) highest = i;
    }
    if (highest < 0) return;
    // ArraySize is that index, not a count: alpha[0] = 0 with the rest 255 gives 0, and
    // AppendTransparency adds one.
    FAlpha.SetArraySize(std::uint16_t(highest));
    // A 24-bit bitmap keeps the entries but does not take the palette type.
    if (IsPalette(FBitmap)) FAlpha.SetTransparencyType(TTransparency::ttPalette);
}

void TmzPNGImage::SetColourFormat(std::uint8_t colourType, std::uint8_t bitDepth) {
    // Packs the pair into one number, so colour type 3 with depth 4 is 304.
    const int pair = colourType * 100 + bitDepth;
    if (pair != 208 && pair != 301 && pair != 304 && pair != 308)
        throw EInvalidGraphic("Conversion not supported");
    // Compares with the layout of the last write or read, so an unchanged pair keeps the bitmap
    // and its transparency.
    if (colourType == FColourType && bitDepth == FBitDepth) return;
    if (colourType == 2)
        FBitmap = BitmapOf24Bits(FBitmap);
    else
        FBitmap = BitmapOfPalette(FBitmap, bitDepth == 1   ? TPixelFormat::pf1bit
                                           : bitDepth == 4 ? TPixelFormat::pf4bit
                                                           : TPixelFormat::pf8bit);
    // The conversion changes indices and colours, so the old transparency no longer applies.
    FAlpha.Reset();
    FColourType = colourType;
    FBitDepth = bitDepth;
}

bool TmzPNGImage::Greyscale() const {
    // A 24-bit bitmap is never grey; a palette one must match the ramp entry for entry, size
    // included.
    return IsPalette(FBitmap) && GetColourTable(FBitmap) == GreyColourTable(BitsOf(FBitmap));
}

void TmzPNGImage::SetGreyscale(bool value) {
    // False does nothing, and 1- and 4-bit bitmaps are left as they are.
    if (value && !Greyscale() && !Empty() && BitsOf(FBitmap) >= 8) FBitmap = ConvertToGrey(FBitmap);
}

int TmzPNGImage::XDPI() const { return DPIFromPixelsPerMetre(FXPixelsPerMetre); }
int TmzPNGImage::YDPI() const { return DPIFromPixelsPerMetre(FYPixelsPerMetre); }
void TmzPNGImage::SetXDPI(int dpi) { FXPixelsPerMetre = PixelsPerMetreFromDPI(dpi); }
void TmzPNGImage::SetYDPI(int dpi) { FYPixelsPerMetre = PixelsPerMetreFromDPI(dpi); }
// Caps at 2^31 - 1, the same cap PixelsPerMetreFromDPI applies.
void TmzPNGImage::SetXPixelsPerMetre(std::uint32_t value) { FXPixelsPerMetre = std::min<std::uint32_t>(value, kMaxPngNumber); }
void TmzPNGImage::SetYPixelsPerMetre(std::uint32_t value) { FYPixelsPerMetre = std::min<std::uint32_t>(value, kMaxPngNumber); }

void TmzPNGImage::SetTextMetadata(std::u16string_view name, std::u16string_view value) {
    const std::u16string key = Capitals(name);
    // Every field is checked with no early exit; the keywords in the table all differ, so at most
    // one field is set.
    for (const TTextField& f : TextFields()) {
        if (Capitals(f.keyword) != key) continue;
        if (f.field)
            this->*f.field = std::u16string(value);
        else
            FtxtCreationTime = CreationTimeFromText(value);
    }
}

std::u16string TmzPNGImage::GetTextMetadata(std::u16string_view name) const {
    const std::u16string key = Capitals(name);
    for (const TTextField& f : TextFields())
        if (Capitals(f.keyword) == key) return f.field ? this->*f.field : CreationTimeText(FtxtCreationTime);
    return {};
}

void TmzPNGImage::ClearText() {
    for (const TTextField& f : TextFields())
        if (f.field) (this->*f.field).clear();
    // 0 marks no creation time, which is how HasText and AppendText read it.
    FtxtCreationTime = 0;
}

bool TmzPNGImage::HasText() const {
    if (FtxtCreationTime != 0) return true;
    return std::any_of(TextFields().begin(), TextFields().end(),
                       [this](const TTextField& f) { return f.field && !(this->*f.field).empty(); });
}

// Colour type 4 and 6 samples are 8 bits whatever the bitmap holds.
void TmzPNGImage::ChooseLayout() {
    const bool alpha = FAlpha.TransparencyType() == TTransparency::ttAlpha;
    // Grey bitmaps write their indices as grey levels, since the ramp makes index i level i of
    // that depth: 4-bit index 5 is 85 in the table and level 5 in the file.
    if (Greyscale())
        FColourType = alpha ? 4 : 0;
    else
        FColourType = alpha ? 6 : IsPalette(FBitmap) ? 3 : 2;
    const int bits = BitsOf(FBitmap);
    // A 4-bit palette bitmap without alpha stays at depth 4; with alpha it becomes colour type 6
    // at depth 8, and a 24-bit bitmap always gives 8.
    FBitDepth = (bits == 1 || bits == 4) && !alpha ? std::uint8_t(bits) : 8;
    using enum TPNGColour;
    switch (FColourType) {
    case 0: FPNGColour = FBitDepth == 1 ? pc1BitBW : FBitDepth == 4 ? pc4BitGreyscale : pc8BitGreyscale; break;
    case 4: FPNGColour = pc8BitGreyscaleAlpha; break;
    case 2: FPNGColour = pc8BitRGB; break;
    case 6: FPNGColour = pc8BitRGBAlpha; break;
    default: FPNGColour = FBitDepth == 1 ? pc1BitPalette : FBitDepth == 4 ? pc4BitPalette : pc8BitPalette;
    }
}

void TmzPNGImage::AppendText(std::vector<std::uint8_t>& out) const {
    for (const TTextField& f : TextFields()) {
        const std::u16string value =
            f.field ? this->*f.field : FtxtCreationTime != 0 ? CreationTimeText(FtxtCreationTime) : std::u16string();
        if (value.empty()) continue;
        std::vector<std::uint8_t> data;
        AppendLatin1(data, f.keyword);
        // The NUL ends the keyword, as tEXt requires.
        data.push_back(0);
        AppendLatin1(data, value);
        png::AppendChunk(out, "tEXt", data);
    }
}

void TmzPNGImage::AppendPalette(std::vector<std::uint8_t>& out) const {
    std::vector<std::uint8_t> data;
    // Each entry gives red, green and blue from the low three TColor bytes, with 2, 16 or 256
    // entries by depth.
    for (TColor c : GetColourTable(FBitmap)) data.insert(data.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
    png::AppendChunk(out, "PLTE", data);
}

void TmzPNGImage::AppendBackground(std::vector<std::uint8_t>& out) const {
    std::vector<std::uint8_t> data;
    const TColor c = FBackgroundColour;
    switch (FColourType) {
    case 3:
        // A background colour missing from the colour table gives no bKGD chunk.
        if (const int index = FindColourIndex(FBitmap, c); index >= 0) data.push_back(std::uint8_t(index));
        break;
    case 0:
    case 4:  // the red byte as a grey level of the image's depth
        // Scales 0..255 to the depth: red 128 at depth 4 gives 128 × 15 / 255 = 7.53, rounded to
        // 8.
        png::PutU16(data, std::uint32_t(std::lround((c & 0xFF) * ((1 << FBitDepth) - 1) / 255.0)));
        break;
    default:
        // Colour types 2 and 6 take three 16-bit samples, red, green and blue, each within 0..255
        // since the depth is 8.
        for (int shift : {0, 8, 16}) png::PutU16(data, (c >> shift) & 0xFF);
    }
    if (!data.empty()) png::AppendChunk(out, "bKGD", data);
}

// Left out where the chunk would name more entries than the colour table holds
// or a sample the bit depth cannot hold: PNG forbids both.
void TmzPNGImage::AppendTransparency(std::vector<std::uint8_t>& out) const {
    const TTransparency type = FAlpha.TransparencyType();
    // entries and maxSample follow the depth: depth 4 gives 16 entries and samples up to 15.
    const std::size_t entries = std::size_t(1) << FBitDepth;
    const std::uint32_t maxSample = (1u << FBitDepth) - 1;
    std::vector<std::uint8_t> data;
    if (FColourType == 3 && type == TTransparency::ttGIF) {
        if (FAlpha.TransparentIndex() >= entries) return;
        // ttGIF becomes a tRNS of 255 for each index before the transparent one, then 0, so index
        // 2 gives 255, 255, 0.
        data.assign(FAlpha.TransparentIndex(), 255);
        data.push_back(0);
    } else if (FColourType == 3 && type == TTransparency::ttPalette) {
        // An ArraySize of 2 set here gives n = 3, and entries past the table size are cut.
        std::size_t n = std::min<std::size_t>(FAlpha.ArraySize() + 1u, entries);
        // The array size is the highest entry below 255 when set here, but the
        // entry count when read from a file, where the entry after the last is
        // 255: left out, a file read and saved again keeps its chunk's length.
        if (n == FAlpha.ArraySize() + 1u && n > 1 && FAlpha.GetTransparentArrayEntry(int(n - 1)) == 255) --n;
        for (std::size_t i = 0; i < n; ++i) data.push_back(FAlpha.GetTransparentArrayEntry(int(i)));
    } else if (FColourType == 0 && type == TTransparency::ttSingleGrey) {
        if (FAlpha.Grey() > maxSample) return;
        png::PutU16(data, FAlpha.Grey());
    } else if (FColourType == 2 && type == TTransparency::ttSingleRGB) {
        if (std::max({FAlpha.Red(), FAlpha.Green(), FAlpha.Blue()}) > maxSample) return;
        for (std::uint16_t v : {FAlpha.Red(), FAlpha.Green(), FAlpha.Blue()}) png::PutU16(data, v);
    } else {
        // Any other pairing writes nothing, for example ttAlpha, whose alpha travels in the
        // samples, or a ttGIF left on a 24-bit image.
        return;
    }
    png::AppendChunk(out, "tRNS", data);
}

void TmzPNGImage::AppendResolution(std::vector<std::uint8_t>& out) const {
    // Both axes must be set; a 0 on either leaves pHYs out.
    if (FXPixelsPerMetre == 0 || FYPixelsPerMetre == 0) return;
    std::vector<std::uint8_t> data;
    png::PutU32(data, FXPixelsPerMetre);
    png::PutU32(data, FYPixelsPerMetre);
    data.push_back(1);  // unit: metre
    png::AppendChunk(out, "pHYs", data);
}

// Rows top-down, each a filter byte and the row: index rows as the bitmap
// packs them with filter None, sample rows with filter Paeth. Each row is
// compressed as it is made, so no copy of the whole picture is built.
void TmzPNGImage::AppendImageChunks(std::vector<std::uint8_t>& out) const {
    const int width = FBitmap.Width(), height = FBitmap.Height();
    if (FColourType == 0 || FColourType == 3) {
        const std::size_t rowBytes = std::size_t(PackedRowBytes(FBitmap));
        // The writer is given the total uncompressed size, a filter byte plus a packed row for
        // each row, and the depth.
        png::TImageDataWriter writer(out, std::uint64_t(rowBytes + 1) * std::uint64_t(height), FBitDepth);
        constexpr std::uint8_t kFilterNone = 0;
        for (int y = 0; y < height; ++y) {
            writer.Write({&kFilterNone, 1});
            writer.Write({FBitmap.ScanLine(y), rowBytes});
        }
        writer.Finish();
        return;
    }
    // Bytes per pixel are 3 for RGB, 2 for grey plus alpha and 4 for RGBA, so a 100-pixel RGBA row
    // is 401 bytes with its filter byte.
    const std::size_t d = FColourType == 2 ? 3 : FColourType == 4 ? 2 : 4;
    png::TImageDataWriter writer(out, std::uint64_t(std::size_t(width) * d + 1) * std::uint64_t(height), int(d) * 8);
    const TColourRows rows(FBitmap);
    std::vector<std::uint8_t> rgb(std::size_t(width) * 3), raw(std::size_t(width) * d), above(raw.size(), 0),
        filtered(raw.size() + 1);
    for (int y = 0; y < height; ++y) {
        rows.ReadRGB(y, rgb.data());
        for (std::size_t x = 0; x < std::size_t(width); ++x) {
            std::uint8_t* pixel = &raw[x * d];
            const std::uint8_t* colour = &rgb[x * 3];
            if (FColourType == 4) {
                pixel[0] = colour[0];  // grey tables have red = green = blue
            } else {
                std::copy(colour, colour + 3, pixel);
            }
            // The last byte of each pixel takes the alpha for colour types 4 and 6.
            if (FColourType != 2) pixel[d - 1] = FAlpha.AlphaAt(int(x), y);
        }
        PaethRow(filtered.data(), raw, above, d);
        writer.Write(filtered);
        // The unfiltered row becomes the next row's above, which Paeth needs; the old above is
        // fully overwritten on the next pass.
        std::swap(raw, above);
    }
    writer.Finish();
}

void TmzPNGImage::SaveToStream(std::vector<std::uint8_t>& stream) {
    if (FBitmap.Width() <= 0 || FBitmap.Height() <= 0)
        throw EInvalidGraphic("Cannot encode an empty picture as PNG.");
    // ChooseLayout must run first, because the header and every Append helper read the colour type
    // and depth it sets.
    ChooseLayout();
    std::vector<std::uint8_t> out(png::kSignature.begin(), png::kSignature.end());

    std::vector<std::uint8_t> header;
    png::PutU32(header, std::uint32_t(FBitmap.Width()));
    png::PutU32(header, std::uint32_t(FBitmap.Height()));
    // Compression, filter and interlace method are all 0: deflate, adaptive filtering and no
    // interlace.
    header.insert(header.end(), {FBitDepth, FColourType, 0, 0, 0});
    png::AppendChunk(out, "IHDR", header);

    if (FKeepXMP && FXMP.HasData()) {
        constexpr std::string_view keyword = "XML:com.adobe.xmp";
        std::vector<std::uint8_t> data(keyword.begin(), keyword.end());
        data.insert(data.end(), 5, 0);  // separator, no compression, no language, no translation
        data.insert(data.end(), FXMP.Bytes().begin(), FXMP.Bytes().end());
        png::AppendChunk(out, "iTXt", data);
    }
    if (FExif.HasData()) png::AppendChunk(out, "eXIf", FExif.Bytes());
    if (HasText()) AppendText(out);
    // PLTE comes before bKGD and tRNS, and all of these before IDAT, in the order PNG sets.
    if (FColourType == 3) AppendPalette(out);
    if (FHasBackground) AppendBackground(out);
    AppendTransparency(out);
    AppendResolution(out);
    AppendImageChunks(out);
    png::AppendChunk(out, "IEND", {});

    // An empty stream takes the bytes over without a copy; otherwise the file is appended after
    // what is already there.
    if (stream.empty())
        stream = std::move(out);
    else
        stream.insert(stream.end(), out.begin(), out.end());
}

void TmzPNGImage::SaveToFile(std::u16string_view fileName) {
    std::vector<std::uint8_t> bytes;
    // The whole file is built in memory before anything is written, so an EInvalidGraphic from
    // SaveToStream leaves the file untouched.
    SaveToStream(bytes);
    WriteFileAtomically(fileName, bytes);
}

}  // namespace pv
