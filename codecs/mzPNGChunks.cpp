/*
 * Frames PNG chunks for the writer and checks them for the reader. AppendChunk writes length,
 * type, data and a CRC of type and data, and AppendImageData spreads one zlib stream over IDAT
 * chunks. TChunkWalker keeps the unread tail of the file and cuts off one checked chunk per call,
 * remembering whether the first has gone out.
 */
#include "codecs/mzPNGChunks.h"

#include <zlib.h>

#include <algorithm>

#include "platform/errors.h"

namespace pv::png {

namespace {

constexpr std::size_t kFraming = 12;  // length, type and CRC
constexpr std::size_t kHeaderBytes = 13;

// A clear bit 5 in the first type byte, which is an upper-case letter, marks a chunk that every
// reader must understand.
bool IsCritical(std::string_view type) { return type[0] >= 'A' && type[0] <= 'Z'; }
bool IsKnownCritical(std::string_view type) {
    return type == "IHDR" || type == "PLTE" || type == "IDAT" || type == "IEND";
}

}  // namespace

// zlib's CRC-32 is the same one, computed several bytes a step.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    return std::uint32_t(::crc32(crc, bytes.data(), uInt(bytes.size())));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Big-endian, high byte first; bits above 16 are dropped, so PutU32 can pass each half whole.
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

void AppendChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    PutU32(out, std::uint32_t(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data just appended, not the length.
    PutU32(out, Crc32(std::span(out).subspan(typeAt)));
}

void AppendImageData(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> zlibStream) {
    // A do-while, so an empty stream still gives one empty IDAT; 1,200,000 bytes give chunks of
    // 512000, 512000 and 176000.
    do {
        const std::size_t n = std::min(zlibStream.size(), kIdatChunkSize);
        AppendChunk(out, "IDAT", zlibStream.first(n));
        zlibStream = zlibStream.subspan(n);
    } while (!zlibStream.empty());
}

TChunkWalker::TChunkWalker(std::span<const std::uint8_t> file) {
    if (file.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), file.begin()))
        throw EInvalidGraphic(kNoSignature);
    rest_ = file.subspan(kSignature.size());
}

TChunk TChunkWalker::Next() {
    if (rest_.size() < kFraming) throw EInvalidGraphic(kNotPNG);
    const std::uint32_t length = GetU32(rest_.data());
    // The size is at least 12 here, so the subtraction cannot wrap, and comparing this way avoids
    // adding 12 to a length near 2^32.
    if (rest_.size() - kFraming < length) throw EInvalidGraphic(kNotPNG);
    const auto typeAndData = rest_.subspan(4, 4 + std::size_t(length));
    if (Crc32(typeAndData) != GetU32(typeAndData.data() + typeAndData.size())) throw EInvalidGraphic(kBadCRC);
    rest_ = rest_.subspan(kFraming + length);
    const TChunk chunk{std::string_view(reinterpret_cast<const char*>(typeAndData.data()), 4), typeAndData.subspan(4)};
    const bool header = chunk.type == "IHDR";
    // IHDR must come exactly when first_ is set, so a missing or repeated header fails.
    if (header != first_ || (header && length != kHeaderBytes)) throw EInvalidGraphic(kNotPNG);
    if (IsCritical(chunk.type) && !IsKnownCritical(chunk.type)) throw EInvalidGraphic(kNotPNG);
    first_ = false;
    return chunk;
}

}  // namespace pv::png
