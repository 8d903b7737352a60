// PNG framing: the signature, chunks (length, type, data, CRC-32 of type and
// data, numbers big-endian) and the cutting of image data into IDAT chunks.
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

// type is four ASCII letters.
void AppendChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);
// One zlib stream as consecutive IDAT chunks of kIdatChunkSize bytes.
void AppendImageData(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> zlibStream);

}  // namespace pv::png
