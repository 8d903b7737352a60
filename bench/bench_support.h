// Steps shared by the encoder and output benchmarks: a PNG's filtered rows, and
// deflate alone on them (the floor under any PNG writer); libjpeg alone on a
// picture's pixels (the floor under the JPEG writer).
#pragma once

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

#include "codecs/mzPNGImage.h"
#include "platform/encoders/pixels.h"

namespace pv::bench {

// As the output members write a PNG: the bitmap moved into the writer, not copied.
inline std::vector<std::uint8_t> EncodePng(TBitmap&& bitmap) {
    TmzPNGImage image;
    image.Assign(std::move(bitmap));
    std::vector<std::uint8_t> bytes;
    image.SaveToStream(bytes);
    return bytes;
}

inline std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap) { return EncodePng(TBitmap(bitmap)); }

// The filtered rows of the bitmap's PNG, recovered by inflating its IDAT chunks.
inline std::vector<std::uint8_t> FilteredRows(const TBitmap& bitmap) {
    const std::vector<std::uint8_t> png = EncodePng(bitmap);
    std::vector<std::uint8_t> stream;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::equal(png.begin() + std::ptrdiff_t(at) + 4, png.begin() + std::ptrdiff_t(at) + 8, "IDAT"))
            stream.insert(stream.end(), png.begin() + std::ptrdiff_t(at) + 8, png.begin() + std::ptrdiff_t(at + 8 + length));
        at += 12 + length;
    }
    // Room for the widest rows a PNG of this size can have: RGBA at 8 bits.
    std::vector<std::uint8_t> rows(std::size_t(bitmap.Height()) * (std::size_t(bitmap.Width()) * 4 + 1));
    uLongf size = rows.size();
    uncompress(rows.data(), &size, stream.data(), stream.size());
    rows.resize(size);
    return rows;
}

// Times deflate at zlib's default level on the rows; returns the compressed size.
inline std::size_t TimeDeflate(benchmark::State& state, const std::vector<std::uint8_t>& rows) {
    std::vector<std::uint8_t> out(compressBound(uLong(rows.size())));
    uLongf size = 0;
    for (auto _ : state) {
        size = out.size();
        compress2(out.data(), &size, rows.data(), uLong(rows.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    return size;
}

// Times libjpeg on the bitmap's rows, already in red, green, blue; returns the file size.
inline std::size_t TimeJpeg(benchmark::State& state, const TBitmap& bitmap, int quality) {
    const int width = bitmap.Width(), height = bitmap.Height();
    std::vector<std::uint8_t> rgb(std::size_t(width) * 3 * std::size_t(height));
    const TColourRows rows(bitmap);
    for (int y = 0; y < height; ++y) rows.ReadRGB(y, &rgb[std::size_t(y) * width * 3]);
    unsigned long size = 0;
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* out = nullptr;
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW line = &rgb[std::size_t(info.next_scanline) * width * 3];
            jpeg_write_scanlines(&info, &line, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::free(out);
    }
    return size;
}

}  // namespace pv::bench
