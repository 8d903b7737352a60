// Steps shared by the encoder and output benchmarks: a PNG's filtered rows, and
// deflate alone on them (the floor under any PNG writer).
#pragma once

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codecs/mzPNGImage.h"

namespace pv::bench {

inline std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap) {
    TmzPNGImage image;
    image.Assign(bitmap);
    std::vector<std::uint8_t> bytes;
    image.SaveToStream(bytes);
    return bytes;
}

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

}  // namespace pv::bench
