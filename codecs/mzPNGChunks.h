// PNG framing: the signature, chunks (length, type, data, CRC-32 of type and
// data, numbers big-endian), the cutting of image data into IDAT chunks, and
// the walk over the chunks of a file being read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pv::png {

inline constexpr std::array<std::uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};
// Compressed image data per IDAT chunk; the last chunk holds the rest.
inline constexpr std::size_t kIdatChunkSize = 512000;

// ISO 3309 CRC-32 (reflected polynomial EDB88320, all ones in, complemented
// out); pass the result of one call as crc to continue over more bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value);
constexpr std::uint16_t GetU16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
constexpr std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// type is four ASCII letters.
void AppendChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);
// One zlib stream as consecutive IDAT chunks of kIdatChunkSize bytes.
void AppendImageData(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> zlibStream);

// The reader's messages, each raised as EInvalidGraphic.
inline constexpr const char* kNoSignature = "Image does not have a valid PNG signature.";
inline constexpr const char* kNotPNG = "Image is not a valid PNG.";
inline constexpr const char* kBadCRC = "Invalid CRC in PNG image.";
inline constexpr const char* kNoImageData = "Image is not a valid PNG - no image data.";

struct TChunk {
    std::string_view type;  // four bytes
    std::span<const std::uint8_t> data;
};

// Hands out the chunks of a PNG file one by one, each whole and with its CRC
// checked. The first must be an IHDR of 13 bytes, and no other IHDR may
// follow; a critical chunk (upper-case first letter) other than IHDR, PLTE,
// IDAT and IEND is refused. Each fault raises its message.
class TChunkWalker {
public:
    // Raises kNoSignature unless the file starts with the PNG signature.
    explicit TChunkWalker(std::span<const std::uint8_t> file);
    // Raises kNotPNG when fewer bytes are left than a whole chunk.
    TChunk Next();

private:
    std::span<const std::uint8_t> rest_;
    bool first_ = true;
};

}  // namespace pv::png
