// Exif and XMP metadata as the PNG writer sees them: the serialised bytes,
// written as given. Reading and editing their entries is not done here.
#pragma once

#include <cstdint>
#include <vector>

namespace pv {

class TmzMetadataBlock {
public:
    void SetBytes(std::vector<std::uint8_t> bytes) { bytes_ = std::move(bytes); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    bool HasData() const { return !bytes_.empty(); }
    void Clear() { bytes_.clear(); }

private:
    std::vector<std::uint8_t> bytes_;
};

using TmzExif = TmzMetadataBlock;  // an Exif block, TIFF header first
using TmzXMP = TmzMetadataBlock;   // an XMP packet

}  // namespace pv
