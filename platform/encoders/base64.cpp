#include "platform/encoders/base64.h"

#include <algorithm>

namespace pv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kGroupsPerLine = 19;  // 19 × 4 = 76 characters

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    const std::size_t groups = (bytes.size() + 2) / 3;
    std::string text;
    text.reserve(groups * 4 + groups / kGroupsPerLine * 2);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t at = g * 3;
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t v = std::uint32_t(bytes[at]) << 16;
        if (n > 1) v |= std::uint32_t(bytes[at + 1]) << 8;
        if (n > 2) v |= bytes[at + 2];
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        text += n > 2 ? kAlphabet[v & 63] : '=';
        if ((g + 1) % kGroupsPerLine == 0) text += "\r\n";
    }
    return text;
}

}  // namespace pv
