// GIF's LZW compression of palette indices, quick on the long runs of one
// colour that charts are made of.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pv {

// The image data of a GIF frame for indices below 1 << minCodeSize (2 to 8),
// as data sub-blocks: each a length byte (1 to 255) and that many bytes; the
// empty block that ends the data is not included. The codes are those giflib
// writes: a clear code first, widths growing from minCodeSize + 1 bits up to
// 12, a clear code instead of the 4095th table entry, the end code last.
// Indices must not be empty, and each must be below 1 << minCodeSize.
std::vector<std::uint8_t> CompressLzw(std::span<const std::uint8_t> indices, int minCodeSize);

// The same compression fed in pieces (a row at a time), so a picture never
// needs all its indices at once; the codes do not depend on where it is cut.
class TLzwEncoder;
class TLzwCompressor {
public:
    explicit TLzwCompressor(int minCodeSize);
    ~TLzwCompressor();
    TLzwCompressor(const TLzwCompressor&) = delete;
    TLzwCompressor& operator=(const TLzwCompressor&) = delete;

    void Write(std::span<const std::uint8_t> indices);
    // The sub-blocks, as CompressLzw returns them; some index must have been written.
    std::vector<std::uint8_t> Finish();

private:
    std::unique_ptr<TLzwEncoder> encoder_;
};

}  // namespace pv
