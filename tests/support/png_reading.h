// Reading back what the PNG writer produced, with tools other than its own:
// chunks framed and checked with zlib's CRC, pixels decoded by libpng, the
// whole file judged by pngcheck.
#pragma once

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/surface/surface.h"

namespace pv::test {

using Bytes = std::vector<std::uint8_t>;

// One chunk without its framing: the four-character type and the data, with length and CRC left
// out.
struct TChunk {
    std::string type;
    Bytes data;
};

// Lengths and CRCs are stored most significant byte first, so bytes 00 00 01 0D give 269.
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The chunks after the signature; fails the test on bad framing or CRC.
inline std::vector<TChunk> Chunks(const Bytes& png) {
    static const Bytes signature{137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<TChunk> chunks;
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    std::size_t at = 8;
    // Each chunk takes 12 bytes of framing (length, type, CRC) plus its data; IEND, with no data,
    // takes exactly 12.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian32(&png[at]);
        // A chunk whose data would run past the end stops the walk. That leaves at short of the
        // size, so the check after the loop fails.
        if (at + 12 + length > png.size()) break;
        const std::uint8_t* type = &png[at + 4];
        // The CRC covers the type and the data but not the length field.
        const uLong crc = crc32(0, type, 4 + length);
        EXPECT_EQ(BigEndian32(type + 4 + length), crc) << "CRC of chunk " << chunks.size();
        chunks.push_back({std::string(type, type + 4), Bytes(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    // This also catches trailing bytes too few to frame a chunk.
    EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
    return chunks;
}

// Kept in file order, with repeats such as several IDAT chunks.
inline std::vector<std::string> ChunkTypes(const Bytes& png) {
    std::vector<std::string> types;
    for (const TChunk& c : Chunks(png)) types.push_back(c.type);
    return types;
}

// Returns a copy of the first chunk of that type.
inline std::optional<TChunk> FindChunk(const std::vector<TChunk>& chunks, const std::string& type) {
    for (const TChunk& c : chunks)
        if (c.type == type) return c;
    return std::nullopt;
}

// The filtered rows: all IDAT data joined and inflated.
inline Bytes InflatedImageData(const Bytes& png, std::size_t expectedSize) {
    Bytes stream;
    for (const TChunk& c : Chunks(png))
        if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
    // One spare byte lets a stream one byte too long still inflate and show up in the size; a
    // longer one makes uncompress fail. For 8-bit RGBA 2 x 2, expectedSize is 2 x (1 filter byte +
    // 8) = 18.
    Bytes data(expectedSize + 1);
    uLongf size = data.size();
    EXPECT_EQ(uncompress(data.data(), &size, stream.data(), stream.size()), Z_OK);
    data.resize(size);
    return data;
}

// Rows are tightly packed 8-bit RGBA, four bytes a pixel. width and height stay 0 on failure.
struct TDecoded {
    int width = 0;
    int height = 0;
    Bytes rgba;
    std::string error;

    // Red, green and blue as a colour value, and alpha.
    TColor Colour(int x, int y) const {
        const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        return RGB(p[0], p[1], p[2]);
    }
    int Alpha(int x, int y) const { return rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3]; }
};

inline TDecoded DecodeWithLibpng(const Bytes& png) {
    TDecoded out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        out.error = image.message;
        return out;
    }
    // The format must be set before PNG_IMAGE_SIZE, whose result depends on it: width x height x 4
    // for RGBA.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 means rows packed one after another. No background and no colour map are
    // passed.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        out.error = image.message;
        png_image_free(&image);
        return out;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    return out;
}

// pngcheck's verdict: empty when it finds nothing wrong, else what it says.
inline std::string PngcheckComplaints(const Bytes& png) {
    // mkstemp replaces the X's and creates the file. The bytes go in through a separate stream,
    // closed at the end of the block so pngcheck sees them all.
    char path[] = "/tmp/pv-pngcheck-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "cannot make a temporary file";
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    std::string output;
    // -q limits pngcheck to problems, and stderr is joined into what is read. A failing exit with
    // no text still yields a complaint.
    if (FILE* pipe = popen(("pngcheck -q " + std::string(path) + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pclose(pipe);
        if (status != 0 && output.empty()) output = "pngcheck exit status " + std::to_string(status);
    } else {
        output = "cannot run pngcheck";
    }
    std::remove(path);
    close(fd);
    return output;
}

// A PNG's samples as libpng gives them: one byte per sample (1-, 2- and 4-bit
// samples unpacked, not scaled; 16-bit ones cut to the high byte), interlacing
// undone, and for a 16-bit grey or RGB image with a transparent sample an
// alpha sample added. Also its palette and palette alpha.
struct TSamples {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int channels = 0;  // samples per pixel in rows
    std::vector<Bytes> rows;
    std::vector<TColor> palette;
    Bytes paletteAlpha;
    std::string error;

    // Points at the first sample of pixel x in row y. channels counts samples after the transforms
    // below.
    const std::uint8_t* At(int x, int y) const { return &rows[std::size_t(y)][std::size_t(x * channels)]; }
};

inline TSamples SamplesWithLibpng(const Bytes& file) {
    TSamples out;
    struct Source {
        const Bytes& bytes;
        std::size_t at;
    } source{file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error while reading, including the read callback's png_error.
    if (setjmp(png_jmpbuf(png))) {
        out.error = "libpng cannot read the file";
        png_destroy_read_struct(&png, &info, nullptr);
        return out;
    }
    // Copies exactly n bytes or raises an error, so a short file never gives a partial read.
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t n) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        if (n > s->bytes.size() - s->at) png_error(p, "read past the end");
        std::copy_n(s->bytes.data() + s->at, n, data);
        s->at += n;
    });
    png_read_info(png, info);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    out.bitDepth = png_get_bit_depth(png, info);
    out.colourType = png_get_color_type(png, info);
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries))
        for (int i = 0; i < entries; ++i) out.palette.push_back(RGB(plte[i].red, plte[i].green, plte[i].blue));
    png_bytep trans = nullptr;
    int transEntries = 0;
    png_color_16p transColour = nullptr;
    // Palette transparency is kept apart. For 16-bit grey or RGB the transparent sample becomes an
    // alpha channel; at lower depths tRNS is left unapplied.
    if (png_get_tRNS(png, info, &trans, &transEntries, &transColour)) {
        if (out.colourType == PNG_COLOR_TYPE_PALETTE) out.paletteAlpha.assign(trans, trans + transEntries);
        else if (out.bitDepth == 16) png_set_tRNS_to_alpha(png);
    }
    // 1-, 2- and 4-bit samples are spread to a byte each without scaling, so a 2-bit 3 stays 3.
    // 16-bit samples keep their high byte.
    png_set_packing(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    // Applies the transforms to info, so channels and row bytes reflect them; 16-bit RGB with tRNS
    // gives 4 channels.
    png_read_update_info(png, info);
    out.channels = png_get_channels(png, info);
    out.rows.assign(std::size_t(out.height), Bytes(png_get_rowbytes(png, info)));
    std::vector<png_bytep> pointers;
    for (Bytes& row : out.rows) pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    // Reads the chunks after the image data, so a fault there also takes the error path.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

}  // namespace pv::test
