// The reading side of TmzPNGImage: the chunks fill the image's state, then the
// image data is inflated row by row, unfiltered and stored in the bitmap. No
// buffer is sized from the header alone: the bitmap is made only once the
// compressed data is known to be large enough to fill it, and the working
// memory beyond the bitmap is two rows.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <utility>

#include "codecs/mzPNGChunks.h"
#include "codecs/mzPNGFilter.h"
#include "codecs/mzPNGImage.h"
#include "platform/encoders/file.h"
#include "platform/errors.h"

namespace pv {

namespace {

using TTransparency = TTransparencyType;
using Bytes = std::span<const std::uint8_t>;

// Deflate codes at most 258 bytes in 2 bits, so no stream inflates to more
// than 1032 times its size: image data larger than that is not in the file.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

[[noreturn]] void Invalid(const char* message) { throw EInvalidGraphic(message); }

// Pixels of the image that a pass visits: from (X0, Y0) every DX-th column of
// every DY-th row.
struct TPass {
    std::uint32_t X0, Y0, DX, DY;
    std::uint32_t Columns(std::uint32_t width) const { return width > X0 ? (width - X0 + DX - 1) / DX : 0; }
    std::uint32_t Rows(std::uint32_t height) const { return height > Y0 ? (height - Y0 + DY - 1) / DY : 0; }
};
constexpr TPass kWholeImage[] = {{0, 0, 1, 1}};
constexpr TPass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Samples per pixel of a colour type; 0 for a type PNG does not define.
int Channels(int colourType) {
    switch (colourType) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    case 6: return 4;
    default: return 0;
    }
}

bool IsAllowed(int colourType, int depth) {
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

TPNGColour PNGColourOf(int colourType, int depth) {
    using enum TPNGColour;
    switch (colourType) {
    case 0: return depth == 1 ? pc1BitBW : depth == 2 ? pc2BitGreyscale : depth == 4 ? pc4BitGreyscale
                 : depth == 8 ? pc8BitGreyscale : pc16BitGreyscale;
    case 2: return depth == 8 ? pc8BitRGB : pc16BitRGB;
    case 3: return depth == 1 ? pc1BitPalette : depth == 2 ? pc2BitPalette : depth == 4 ? pc4BitPalette : pc8BitPalette;
    case 4: return depth == 8 ? pc8BitGreyscaleAlpha : pc16BitGreyscaleAlpha;
    default: return depth == 8 ? pc8BitRGBAlpha : pc16BitRGBAlpha;
    }
}

// 2-bit kinds as 4-bit, 16-bit kinds as 8-bit, as the bitmap holds them.
TPNGColour NormalisedColour(TPNGColour colour, bool alpha) {
    using enum TPNGColour;
    switch (colour) {
    case pc2BitGreyscale: return pc4BitGreyscale;
    case pc2BitPalette: return pc4BitPalette;
    case pc16BitGreyscale: return alpha ? pc8BitGreyscaleAlpha : pc8BitGreyscale;
    case pc16BitGreyscaleAlpha: return pc8BitGreyscaleAlpha;
    case pc16BitRGB: return alpha ? pc8BitRGBAlpha : pc8BitRGB;
    case pc16BitRGBAlpha: return pc8BitRGBAlpha;
    default: return colour;
    }
}

TPixelFormat BitmapFormat(int colourType, int depth) {
    if (colourType == 2 || colourType == 6) return TPixelFormat::pf24bit;
    return depth == 1 ? TPixelFormat::pf1bit : depth <= 4 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit;
}

// Sample i of a row of samples of the given depth, packed from the high bit.
unsigned Sample(const std::uint8_t* row, std::size_t i, int depth) {
    switch (depth) {
    case 1: return (row[i >> 3] >> (7 - (i & 7))) & 0x01;
    case 2: return (row[i >> 2] >> (6 - 2 * (i & 3))) & 0x03;
    case 4: return (row[i >> 1] >> (4 - 4 * (i & 1))) & 0x0F;
    case 8: return row[i];
    default: return png::GetU16(row + 2 * i);
    }
}

void PutIndex(std::uint8_t* row, std::uint32_t x, int bits, unsigned index) {
    switch (bits) {
    case 1: {
        const std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
        row[x >> 3] = std::uint8_t(index ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = std::uint8_t((row[x >> 1] & ~(0x0F << shift)) | (index & 0x0F) << shift);
        break;
    }
    default: row[x] = std::uint8_t(index);
    }
}

// The grey colour table index of a grey sample, the index its pixels get:
// 2-bit levels are spread over the 16 entries, 16-bit ones keep the high byte.
unsigned GreyIndex(unsigned sample, int depth) {
    return depth == 16 ? sample >> 8 : depth == 2 ? 5 * (sample & 0xFF) : sample & 0xFF;
}

// Red, green or blue of a colour sample as the bitmap keeps it.
std::uint8_t ColourByte(unsigned sample, int depth) { return std::uint8_t(depth == 16 ? sample >> 8 : sample); }

std::u16string FromLatin1(Bytes bytes) { return std::u16string(bytes.begin(), bytes.end()); }

// X and Y pixels per metre of a pHYs chunk; both 0 for a unit other than the metre.
std::pair<std::uint32_t, std::uint32_t> Resolution(Bytes data) {
    if (data[8] != 1) return {0, 0};
    return {png::GetU32(data.data()), png::GetU32(data.data() + 4)};
}

TChunkType KindOf(std::string_view type) {
    using enum TChunkType;
    static constexpr std::pair<std::string_view, TChunkType> kinds[] = {
        {"IHDR", ctIHDR}, {"PLTE", ctPLTE}, {"IDAT", ctIDAT}, {"IEND", ctIEND}, {"bKGD", ctbKGD},
        {"tRNS", cttRNS}, {"pHYs", ctpHYs}, {"tIME", cttIME}, {"zTXt", ctzTXt}, {"tEXt", cttEXt},
        {"eXIf", cteXIf}, {"iTXt", ctiTXt},
    };
    for (const auto& [name, kind] : kinds)
        if (name == type) return kind;
    return ctUnknown;
}

// One zlib stream spread over the IDAT chunks, inflated on demand.
class TInflater {
public:
    explicit TInflater(std::span<const Bytes> parts) : parts_(parts) {
        if (inflateInit(&z_) != Z_OK) throw EOutOfResources("Not enough memory to inflate the PNG image data.");
    }
    ~TInflater() { inflateEnd(&z_); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // Exactly n bytes; false when the stream or the data end first.
    bool Read(std::uint8_t* out, std::size_t n) {
        while (n > 0) {
            const uInt piece = uInt(std::min<std::size_t>(n, std::size_t(1) << 30));
            z_.next_out = out;
            z_.avail_out = piece;
            Inflate();
            produced_ += piece - z_.avail_out;
            if (z_.avail_out != 0) return false;
            out += piece;
            n -= piece;
        }
        return true;
    }
    // Nothing is left to inflate: the stream holds no more than was read.
    bool Drained() {
        std::uint8_t extra;
        z_.next_out = &extra;
        z_.avail_out = 1;
        Inflate();
        return z_.avail_out == 1;
    }
    std::uint64_t Produced() const { return produced_; }

private:
    void Inflate() {
        while (z_.avail_out > 0 && !ended_) {
            if (z_.avail_in == 0) {
                if (next_ == parts_.size()) return;
                z_.next_in = const_cast<Bytef*>(parts_[next_].data());
                z_.avail_in = uInt(parts_[next_].size());
                ++next_;
            }
            const int result = inflate(&z_, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                ended_ = true;
            else if (result == Z_MEM_ERROR)
                throw EOutOfResources("Not enough memory to inflate the PNG image data.");
            else if (result != Z_OK && !(result == Z_BUF_ERROR && z_.avail_in == 0))
                Invalid(png::kNotPNG);
        }
    }

    z_stream z_{};
    std::span<const Bytes> parts_;
    std::size_t next_ = 0;
    bool ended_ = false;
    std::uint64_t produced_ = 0;
};

}  // namespace

class TPNGReader {
public:
    explicit TPNGReader(TmzPNGImage& image) : im_(image) {}
    void Load(Bytes file);
    void ReadDimensions(Bytes file);

private:
    void Reset();
    void ReadChunk(TChunkType kind, Bytes data);
    void ReadHeader(Bytes data);
    void ReadPalette(Bytes data);
    void ReadBackground(Bytes data);
    void ReadTransparency(Bytes data);
    void ReadPaletteTransparency(Bytes data);
    void ReadText(Bytes data);
    void ReadXMP(Bytes data);
    std::span<const TPass> Passes() const;
    void CheckDataCanFill() const;
    void SizeBitmap();
    void DecodeImage();
    void StoreRow(const std::uint8_t* raw, const TPass& pass, std::uint32_t passRow, std::uint32_t columns);
    void StoreIndexRow(const std::uint8_t* raw, std::uint8_t* out, std::uint8_t* alpha, const TPass& pass,
                       std::uint32_t columns);
    void StoreColourRow(const std::uint8_t* raw, std::uint8_t* out, std::uint8_t* alpha, const TPass& pass,
                        std::uint32_t columns);
    int Depth() const { return im_.FBitDepth; }
    int BitsPerSample() const { return Channels(im_.FColourType) * Depth(); }
    std::uint64_t RowBytes(std::uint32_t columns) const { return (std::uint64_t(columns) * BitsPerSample() + 7) / 8; }

    TmzPNGImage& im_;
    std::vector<Bytes> imageData_;
    std::uint64_t imageDataBytes_ = 0;
    std::uint32_t width_ = 0, height_ = 0;
    // A 16-bit image's transparent grey or RGB sample is turned into the alpha channel.
    bool keyToAlpha_ = false;
};

void TPNGReader::Reset() {
    im_.FHasBackground = false;
    im_.FBackgroundColour = 0xFFFFFF;
    im_.FXPixelsPerMetre = im_.FYPixelsPerMetre = 0;
    im_.FAlpha.Reset();
    im_.ClearText();
    im_.FPreviousChunk = TChunkType::ctEmpty;
}

void TPNGReader::Load(Bytes file) {
    png::TChunkWalker walker(file);
    Reset();
    for (TChunkType kind = TChunkType::ctEmpty; kind != TChunkType::ctIEND;) {
        const png::TChunk chunk = walker.Next();
        kind = KindOf(chunk.type);
        ReadChunk(kind, chunk.data);
        im_.FPreviousChunk = kind;
    }
    DecodeImage();
    im_.FPNGColour = NormalisedColour(im_.FPNGColour, im_.FAlpha.TransparencyType() == TTransparency::ttAlpha);
}

void TPNGReader::ReadChunk(TChunkType kind, Bytes data) {
    using enum TChunkType;
    switch (kind) {
    case ctIHDR: ReadHeader(data); break;
    case ctPLTE: ReadPalette(data); break;
    case ctIDAT:
        if (!data.empty()) imageData_.push_back(data), imageDataBytes_ += data.size();
        break;
    case ctbKGD: ReadBackground(data); break;
    case cttRNS: ReadTransparency(data); break;
    case ctpHYs:
        if (data.size() == 9) {
            const auto [x, y] = Resolution(data);
            im_.SetXPixelsPerMetre(x);
            im_.SetYPixelsPerMetre(y);
        }
        break;
    case cttEXt: ReadText(data); break;
    case cteXIf: im_.FExif.SetBytes({data.begin(), data.end()}); break;
    case ctiTXt: ReadXMP(data); break;
    default: break;  // IEND, tIME, zTXt and unknown ancillary chunks
    }
}

void TPNGReader::ReadHeader(Bytes data) {
    width_ = png::GetU32(data.data());
    height_ = png::GetU32(data.data() + 4);
    const std::uint8_t depth = data[8], colourType = data[9];
    if (data[12] > 1 || !IsAllowed(colourType, depth)) Invalid(png::kNotPNG);
    im_.FBitDepth = depth;
    im_.FColourType = colourType;
    im_.FCompressionMethod = data[10];
    im_.FFilterMethod = data[11];
    im_.FInterlaceMethod = data[12];
    im_.FPNGColour = PNGColourOf(colourType, depth);
    // The size waits for the image data: only then is it known to be real.
    const TPixelFormat format = BitmapFormat(colourType, depth);
    im_.FBitmap = TBitmap();
    im_.FBitmap.SetPixelFormat(format);
    if (colourType == 0 || colourType == 4) im_.FBitmap.SetPalette(GreyColourTable(BitsPerPixel(format)));
    if (colourType == 4 || colourType == 6) im_.FAlpha.SetTransparencyType(TTransparency::ttAlpha);
}

void TPNGReader::ReadPalette(Bytes data) {
    if (im_.FColourType != 3) return;
    if (data.size() % 3 != 0 || data.size() > 768) Invalid(png::kNotPNG);
    std::vector<TColor> colours;
    for (std::size_t i = 0; i < data.size(); i += 3) colours.push_back(RGB(data[i], data[i + 1], data[i + 2]));
    im_.FBitmap.SetPalette(std::move(colours));
}

// An index or grey level outside the colour table names no colour and is
// passed over.
void TPNGReader::ReadBackground(Bytes data) {
    const std::vector<TColor> table = GetColourTable(im_.FBitmap);
    TColor colour;
    switch (im_.FColourType) {
    case 3:
        if (data.size() != 1 || data[0] >= table.size()) return;
        colour = table[data[0]];
        break;
    case 0:
    case 4: {
        if (data.size() != 2) return;
        const unsigned index = GreyIndex(png::GetU16(data.data()), Depth());
        if (index >= table.size()) return;
        colour = table[index];
        break;
    }
    default:
        if (data.size() != 6) return;
        colour = RGB(ColourByte(png::GetU16(data.data()), Depth()), ColourByte(png::GetU16(data.data() + 2), Depth()),
                     ColourByte(png::GetU16(data.data() + 4), Depth()));
    }
    im_.FBackgroundColour = colour;
    im_.FHasBackground = true;
}

void TPNGReader::ReadTransparency(Bytes data) {
    TAlpha& alpha = im_.FAlpha;
    const bool wide = Depth() == 16;
    switch (im_.FColourType) {
    case 3: ReadPaletteTransparency(data); return;
    case 2: {
        if (data.size() != 6) return;
        const std::uint16_t r = png::GetU16(data.data()), g = png::GetU16(data.data() + 2), b = png::GetU16(data.data() + 4);
        alpha.SetRGB(r, g, b);
        if (wide) break;
        alpha.SetTransparencyType(TTransparency::ttSingleRGB);
        alpha.SetHasSingleTransparency(true);
        alpha.SetSingleTransColour(RGB(r & 0xFF, g & 0xFF, b & 0xFF));
        return;
    }
    case 0: {
        if (data.size() != 2) return;
        alpha.SetGrey(png::GetU16(data.data()));
        if (wide) break;
        const std::vector<TColor> table = GetColourTable(im_.FBitmap);
        const unsigned index = GreyIndex(alpha.Grey(), Depth());
        if (index >= table.size()) return;  // a level the depth cannot hold marks no pixel
        alpha.SetTransparencyType(TTransparency::ttGIF);
        alpha.SetHasSingleTransparency(true);
        alpha.SetSingleTransColour(table[index]);
        alpha.SetTransparentIndex(std::uint8_t(index));
        return;
    }
    default: return;
    }
    alpha.SetTransparencyType(TTransparency::ttAlpha);
    keyToAlpha_ = true;
}

// The array holds at most 256 entries: more than any palette has.
void TPNGReader::ReadPaletteTransparency(Bytes data) {
    if (data.empty()) return;
    TAlpha& alpha = im_.FAlpha;
    const std::size_t entries = std::min<std::size_t>(data.size(), 256);
    for (std::size_t i = 0; i < entries; ++i) alpha.SetTransparentArrayEntry(int(i), data[i]);
    alpha.SetArraySize(std::uint16_t(entries));
    const std::vector<TColor> table = GetColourTable(im_.FBitmap);
    for (std::size_t i = 0; i < table.size(); ++i) alpha.SetPaletteEntry(int(i), table[i]);
    alpha.FindPaletteTransparency();
}

// Keyword, a zero byte, the text; a chunk without the zero byte is passed over.
void TPNGReader::ReadText(Bytes data) {
    const auto zero = std::find(data.begin(), data.end(), 0);
    if (zero == data.end()) return;
    const std::size_t at = std::size_t(zero - data.begin());
    im_.SetTextMetadata(FromLatin1(data.first(at)), FromLatin1(data.subspan(at + 1)));
}

// Only the XMP packet: keyword, then five bytes of flags and empty tags.
void TPNGReader::ReadXMP(Bytes data) {
    constexpr std::string_view keyword = "XML:com.adobe.xmp";
    if (data.size() < 23 || !std::equal(keyword.begin(), keyword.end(), data.begin())) return;
    const Bytes packet = data.subspan(keyword.size() + 5);
    im_.FXMP.SetBytes({packet.begin(), packet.end()});
}

std::span<const TPass> TPNGReader::Passes() const {
    if (im_.FInterlaceMethod == 1) return kAdam7;
    return kWholeImage;
}

// The filtered rows of every pass must fit in what the compressed data can
// inflate to; a header that claims more than that is not backed by its file.
void TPNGReader::CheckDataCanFill() const {
    const std::uint64_t most = kMaxDeflateRatio * imageDataBytes_;
    std::uint64_t needed = 0;
    for (const TPass& pass : Passes()) {
        const std::uint32_t columns = pass.Columns(width_), rows = pass.Rows(height_);
        if (columns == 0) continue;
        const std::uint64_t rowBytes = RowBytes(columns) + 1;
        if (rows > (most - needed) / rowBytes) Invalid(png::kNotPNG);
        needed += rows * rowBytes;
    }
}

void TPNGReader::SizeBitmap() {
    if (width_ > INT_MAX || height_ > INT_MAX)
        throw EOutOfResources("Not enough memory for a bitmap of " + std::to_string(width_) + " x " +
                              std::to_string(height_) + " pixels.");
    im_.FBitmap.SetSize(int(width_), int(height_));
    if (im_.FAlpha.TransparencyType() == TTransparency::ttAlpha) {
        im_.FAlpha.SetWidth(width_);
        im_.FAlpha.SetHeight(height_);
    }
}

void TPNGReader::DecodeImage() {
    if (imageDataBytes_ == 0) Invalid(png::kNoImageData);
    CheckDataCanFill();
    SizeBitmap();
    // Only passes with rows count: a header with no rows but billions of columns
    // must not buy row buffers that no data will fill.
    std::uint64_t widest = 0;
    for (const TPass& pass : Passes())
        if (pass.Rows(height_) != 0) widest = std::max(widest, RowBytes(pass.Columns(width_)));
    // A leading filter byte on each; the bytes above the first row are zeros.
    std::vector<std::uint8_t> row(widest + 1), above(widest + 1);
    const std::size_t distance = std::size_t(std::max(1, BitsPerSample() / 8));
    TInflater inflater(imageData_);
    for (const TPass& pass : Passes()) {
        const std::uint32_t columns = pass.Columns(width_), rows = pass.Rows(height_);
        if (columns == 0 || rows == 0) continue;
        const std::size_t rowBytes = std::size_t(RowBytes(columns));
        std::fill_n(above.begin(), rowBytes + 1, 0);
        for (std::uint32_t r = 0; r < rows; ++r) {
            if (!inflater.Read(row.data(), rowBytes + 1))
                Invalid(inflater.Produced() == 0 ? png::kNoImageData : png::kNotPNG);
            // An unknown filter ends the decoding; the rows not reached stay as they are.
            if (!png::Unfilter(row[0], row.data() + 1, above.data() + 1, rowBytes, distance)) return;
            StoreRow(row.data() + 1, pass, r, columns);
            std::swap(row, above);
        }
    }
    if (!inflater.Drained()) Invalid(png::kNotPNG);
}

void TPNGReader::StoreRow(const std::uint8_t* raw, const TPass& pass, std::uint32_t passRow, std::uint32_t columns) {
    const int y = int(pass.Y0 + passRow * pass.DY);
    std::uint8_t* out = im_.FBitmap.ScanLine(y);
    std::uint8_t* alpha = im_.FAlpha.TransparencyType() == TTransparency::ttAlpha
                              ? im_.FAlpha.GetAlphaChannel().ScanLine(y) : nullptr;
    if (im_.FColourType == 2 || im_.FColourType == 6)
        StoreColourRow(raw, out, alpha, pass, columns);
    else
        StoreIndexRow(raw, out, alpha, pass, columns);
}

// Grey levels and palette indices become bitmap indices; grey-alpha pixels
// give their alpha to the alpha channel.
void TPNGReader::StoreIndexRow(const std::uint8_t* raw, std::uint8_t* out, std::uint8_t* alpha, const TPass& pass,
                               std::uint32_t columns) {
    const int depth = Depth(), bits = BitsPerPixel(im_.FBitmap.PixelFormat());
    const bool grey = im_.FColourType != 3, withAlpha = im_.FColourType == 4;
    if (pass.DX == 1 && depth == bits && !withAlpha) {  // the same packing: copied as it is
        const std::size_t bytes = std::size_t(RowBytes(columns));
        std::memcpy(out, raw, bytes);
        if (const int tail = int(std::uint64_t(columns) * unsigned(bits) % 8))
            out[bytes - 1] &= std::uint8_t(0xFF << (8 - tail));
        return;
    }
    const std::size_t samples = withAlpha ? 2 : 1;
    for (std::uint32_t i = 0; i < columns; ++i) {
        const std::uint32_t x = pass.X0 + i * pass.DX;
        const unsigned sample = Sample(raw, i * samples, depth);
        PutIndex(out, x, bits, grey ? GreyIndex(sample, depth) : sample);
        if (withAlpha)
            alpha[x] = ColourByte(Sample(raw, i * 2 + 1, depth), depth);
        else if (keyToAlpha_)
            alpha[x] = sample == im_.FAlpha.Grey() ? 0 : 255;
    }
}

// Red, green, blue become blue, green, red; alpha goes to the alpha channel.
void TPNGReader::StoreColourRow(const std::uint8_t* raw, std::uint8_t* out, std::uint8_t* alpha, const TPass& pass,
                                std::uint32_t columns) {
    const std::size_t channels = std::size_t(Channels(im_.FColourType));
    if (Depth() == 8) {
        for (std::uint32_t i = 0; i < columns; ++i) {
            const std::uint8_t* in = raw + i * channels;
            std::uint8_t* pixel = out + 3 * std::size_t(pass.X0 + i * pass.DX);
            pixel[0] = in[2], pixel[1] = in[1], pixel[2] = in[0];
            if (alpha) alpha[pass.X0 + i * pass.DX] = in[3];
        }
        return;
    }
    const TAlpha& key = im_.FAlpha;
    for (std::uint32_t i = 0; i < columns; ++i) {
        const std::uint8_t* in = raw + i * channels * 2;
        const std::uint32_t x = pass.X0 + i * pass.DX;
        std::uint8_t* pixel = out + 3 * std::size_t(x);
        pixel[0] = in[4], pixel[1] = in[2], pixel[2] = in[0];
        if (channels == 4)
            alpha[x] = in[6];
        else if (keyToAlpha_)
            alpha[x] = png::GetU16(in) == key.Red() && png::GetU16(in + 2) == key.Green() &&
                               png::GetU16(in + 4) == key.Blue() ? 0 : 255;
    }
}

void TPNGReader::ReadDimensions(Bytes file) {
    im_.FReadWidth = im_.FReadHeight = im_.FReadXPixelsPerMetre = im_.FReadYPixelsPerMetre = 0;
    png::TChunkWalker walker(file);
    for (;;) {
        const png::TChunk chunk = walker.Next();
        const TChunkType kind = KindOf(chunk.type);
        if (kind == TChunkType::ctIEND) return;
        if (kind == TChunkType::ctIHDR) {
            im_.FReadWidth = png::GetU32(chunk.data.data());
            im_.FReadHeight = png::GetU32(chunk.data.data() + 4);
        } else if (kind == TChunkType::ctpHYs && chunk.data.size() == 9) {
            std::tie(im_.FReadXPixelsPerMetre, im_.FReadYPixelsPerMetre) = Resolution(chunk.data);
        }
    }
}

void TmzPNGImage::LoadFromStream(std::span<const std::uint8_t> stream) {
    try {
        TPNGReader(*this).Load(stream);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Not enough memory to read the PNG image.");
    }
}

void TmzPNGImage::GetDimensionsFromStream(std::span<const std::uint8_t> stream) {
    TPNGReader(*this).ReadDimensions(stream);
}

void TmzPNGImage::GetDimensionsFromFile(std::u16string_view fileName) {
    GetDimensionsFromStream(ReadWholeFile(fileName));
}

}  // namespace pv
