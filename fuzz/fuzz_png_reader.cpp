// The PNG reader on any bytes. Each input is read twice by LoadFromStream and
// GetDimensionsFromStream: as it is, and with every whole chunk's CRC made
// right, so that mutations reach past the CRC check into the chunks and the
// image data. A failure must be one of the reader's four messages, or a lack
// of memory for an image beyond the bitmap's limit; an image read must save
// and read back to the same pixels.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "codecs/mzPNGChunks.h"
#include "codecs/mzPNGImage.h"
#include "platform/errors.h"

namespace {

using namespace pv;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void Finding(const char* what, const char* message) {
    std::fprintf(stderr, "%s: %s\n", what, message);
    std::abort();
}

void ExpectReaderMessage(const EInvalidGraphic& e) {
    const std::string_view message = e.what();
    for (const char* known : {png::kNoSignature, png::kNotPNG, png::kBadCRC, png::kNoImageData})
        if (message == known) return;
    Finding("unexpected message", e.what());
}

// The same bytes with the CRC of every whole chunk after the signature set right.
Bytes WithRightCrcs(std::span<const std::uint8_t> file) {
    Bytes fixed(file.begin(), file.end());
    for (std::size_t at = 8; at + 12 <= fixed.size();) {
        const std::uint64_t length = png::GetU32(&fixed[at]);
        if (length > fixed.size() - at - 12) break;
        const std::uint32_t crc = png::Crc32(std::span(fixed).subspan(at + 4, 4 + length));
        for (int i = 0; i < 4; ++i) fixed[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return fixed;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

void Read(std::span<const std::uint8_t> file) {
    TmzPNGImage image;
    try {
        image.GetDimensionsFromStream(file);
    } catch (const EInvalidGraphic& e) {
        ExpectReaderMessage(e);
    }
    try {
        image.LoadFromStream(file);
    } catch (const EInvalidGraphic& e) {
        ExpectReaderMessage(e);
        return;
    } catch (const EOutOfResources&) {
        return;
    }
    if (image.Empty() || image.Width() == 0 || image.Width() * std::int64_t(image.Height()) > 1 << 20) return;
    Bytes again;
    image.SaveToStream(again);
    TmzPNGImage back;
    back.LoadFromStream(again);
    if (!SamePixels(image.Bitmap(), back.Bitmap())) Finding("round trip", "the pixels differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    Read(file);
    Read(WithRightCrcs(file));
    return 0;
}
