// The image data of a PNG: its filtered rows as one zlib stream, written into
// IDAT chunks while the rows come in.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pv::png {

// Small pictures are compressed in one piece by libdeflate, quicker than
// zlib at the same size; rows beyond kWholeBufferLimit bytes are streamed
// through zlib instead, so a large picture never has its rows held twice.
inline constexpr std::size_t kWholeBufferLimit = std::size_t(16) << 20;

class TImageDataWriter {
public:
    // totalBytes is the length of all filtered rows, bitsPerPixel the image's
    // (the compression level follows it); the chunks go to out.
    TImageDataWriter(std::vector<std::uint8_t>& out, std::uint64_t totalBytes, int bitsPerPixel);
    ~TImageDataWriter();
    TImageDataWriter(const TImageDataWriter&) = delete;
    TImageDataWriter& operator=(const TImageDataWriter&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    // Ends the stream and writes its last chunks.
    void Finish();

private:
    class TCompressor;
    std::unique_ptr<TCompressor> compressor_;
};

}  // namespace pv::png
