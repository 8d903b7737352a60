#include "platform/encoders/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/encoders/lzw.h"
#include "platform/encoders/quantise.h"
#include "platform/errors.h"

namespace pv {

namespace {

constexpr int kMaxSide = 65535;  // logical screen sizes are 16-bit

// Bytes written by giflib land here; an allocation failure is kept and
// rethrown once giflib has returned, never thrown through its C frames.
struct TGifSink {
    std::vector<std::uint8_t> bytes;
    std::exception_ptr failure;
};

int WriteToSink(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<TGifSink*>(gif->UserData);
    try {
        sink->bytes.insert(sink->bytes.end(), data, data + length);
        return length;
    } catch (...) {
        sink->failure = std::current_exception();
        return 0;
    }
}

struct TGifCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
struct TMapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using TGifWriter = std::unique_ptr<GifFileType, TGifCloser>;

void Check(int result, int error, const TGifSink& sink) {
    if (sink.failure) std::rethrow_exception(sink.failure);
    if (result == GIF_ERROR) {
        const char* reason = GifErrorString(error);
        throw Exception(std::string("GIF encoding failed: ") + (reason ? reason : "unknown error"));
    }
}

// The colour table padded to a power of two (at least 2 entries), as GIF requires.
std::unique_ptr<ColorMapObject, TMapFreer> ColourMap(const std::vector<TColor>& palette) {
    int size = 2;
    while (size < int(palette.size())) size *= 2;
    std::vector<GifColorType> colours(std::size_t(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {GifByteType(palette[i]), GifByteType(palette[i] >> 8), GifByteType(palette[i] >> 16)};
    std::unique_ptr<ColorMapObject, TMapFreer> map(GifMakeMapObject(size, colours.data()));
    if (!map) throw EOutOfResources("Not enough memory for the GIF colour table.");
    return map;
}

// The colour table, most used colour first, and the LZW image data for it.
struct TGifImage {
    std::vector<TColor> Palette;
    std::vector<std::uint8_t> Blocks;
    int MinCodeSize = 2;
};

// The code size byte: the colour table's bits (GIF pads the table to a power of two), at least 2.
int MinCodeSize(std::size_t colours) {
    int bits = 1;
    while ((std::size_t(1) << bits) < colours) ++bits;
    return std::max(2, bits);
}

// A 24-bit bitmap reduced to 256 colours: one index a pixel, a third of its size.
TGifImage ReducedImage(const TBitmap& bitmap) {
    TIndexedPicture picture = ReduceColours(bitmap, 256);
    OptimiseColourMap(picture);
    const int minCodeSize = MinCodeSize(picture.Palette.size());
    return {std::move(picture.Palette), CompressLzw(picture.Indices, minCodeSize), minCodeSize};
}

// A palette bitmap's rows unpacked one at a time: a 4-bit picture is never
// held at a byte a pixel.
TGifImage PaletteImage(const TBitmap& bitmap) {
    const int bits = BitsPerPixel(bitmap.PixelFormat());
    std::vector<TColor> palette = bitmap.Palette();
    palette.resize(std::size_t(1) << bits, 0);
    TColourOrder order = OrderColours(palette, CountUses(bitmap));
    const int minCodeSize = MinCodeSize(order.Palette.size());
    TLzwCompressor lzw(minCodeSize);
    std::vector<std::uint8_t> row(std::size_t(bitmap.Width()));
    for (int y = 0; y < bitmap.Height(); ++y) {
        UnpackRow(bitmap.ScanLine(y), bitmap.Width(), bits, row.data());
        if (order.Moved)
            for (std::uint8_t& index : row) index = order.Remap[index];
        lzw.Write(row);
    }
    return {std::move(order.Palette), lzw.Finish(), minCodeSize};
}

// Graphic-control extension: no disposal, no delay, the transparent flag and index.
void PutTransparency(GifFileType* gif, TGifSink& sink, int index) {
    const GifByteType block[4] = {GifByteType(index >= 0 ? 1 : 0), 0, 0, GifByteType(std::max(index, 0))};
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block), gif->Error, sink);
}

// The image data compressed here, not row by row in giflib (whose per-pixel
// hash look-ups cost several times more); giflib only frames the blocks.
void PutImageData(GifFileType* gif, TGifSink& sink, const TGifImage& image) {
    const std::vector<std::uint8_t>& blocks = image.Blocks;
    Check(EGifPutCode(gif, image.MinCodeSize, blocks.data()), gif->Error, sink);
    for (std::size_t at = std::size_t(blocks[0]) + 1; at < blocks.size(); at += std::size_t(blocks[at]) + 1)
        Check(EGifPutCodeNext(gif, &blocks[at]), gif->Error, sink);
    Check(EGifPutCodeNext(gif, nullptr), gif->Error, sink);  // the empty block that ends the data
}

}  // namespace

std::vector<std::uint8_t> EncodeGif(const TBitmap& bitmap, bool transparent, TColor transColour) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        throw EInvalidGraphic("Cannot encode an empty picture as GIF.");
    if (bitmap.Width() > kMaxSide || bitmap.Height() > kMaxSide)
        throw EInvalidGraphic("Cannot encode a picture wider or taller than 65535 pixels as GIF.");

    const TGifImage image = bitmap.PixelFormat() == TPixelFormat::pf24bit ? ReducedImage(bitmap) : PaletteImage(bitmap);
    const auto map = ColourMap(image.Palette);

    TGifSink sink;
    int error = 0;
    TGifWriter gif(EGifOpen(&sink, WriteToSink, &error));
    Check(gif ? GIF_OK : GIF_ERROR, error, sink);
    EGifSetGifVersion(gif.get(), transparent);
    Check(EGifPutScreenDesc(gif.get(), bitmap.Width(), bitmap.Height(), 8, 0, map.get()), gif->Error, sink);
    if (transparent) {
        const auto found = std::find(image.Palette.begin(), image.Palette.end(), transColour);
        PutTransparency(gif.get(), sink, found == image.Palette.end() ? -1 : int(found - image.Palette.begin()));
    }
    Check(EGifPutImageDesc(gif.get(), 0, 0, bitmap.Width(), bitmap.Height(), false, nullptr), gif->Error, sink);
    PutImageData(gif.get(), sink, image);
    // Closing writes the trailer and frees the writer whatever the outcome.
    Check(EGifCloseFile(gif.release(), &error), error, sink);
    return std::move(sink.bytes);
}

}  // namespace pv
