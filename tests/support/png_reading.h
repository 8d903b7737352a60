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
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/surface/surface.h"

namespace pv::test {

using Bytes = std::vector<std::uint8_t>;

struct TChunk {
    std::string type;
    Bytes data;
};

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
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian32(&png[at]);
        if (at + 12 + length > png.size()) break;
        const std::uint8_t* type = &png[at + 4];
        const uLong crc = crc32(0, type, 4 + length);
        EXPECT_EQ(BigEndian32(type + 4 + length), crc) << "CRC of chunk " << chunks.size();
        chunks.push_back({std::string(type, type + 4), Bytes(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
    return chunks;
}

inline std::vector<std::string> ChunkTypes(const Bytes& png) {
    std::vector<std::string> types;
    for (const TChunk& c : Chunks(png)) types.push_back(c.type);
    return types;
}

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
    Bytes data(expectedSize + 1);
    uLongf size = data.size();
    EXPECT_EQ(uncompress(data.data(), &size, stream.data(), stream.size()), Z_OK);
    data.resize(size);
    return data;
}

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
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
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
    char path[] = "/tmp/pv-pngcheck-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "cannot make a temporary file";
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    std::string output;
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

}  // namespace pv::test
