/*
 * Encodes bytes as standard Base64, turning three bytes into four characters and, when asked,
 * adding CRLF after every 19th group. Decodes Base64url by shifting six bits per character into an
 * accumulator and emitting a byte whenever eight bits are available.
 */
#include "platform/encoders/base64.h"

#include <algorithm>

namespace pv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kGroupsPerLine = 19;  // 19 × 4 = 76 characters

// The value of a Base64url character, or -1.
int UrlValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes, Base64Lines lines) {
    const std::size_t groups = (bytes.size() + 2) / 3;
    std::string text;
    // One CRLF is counted per full line, an upper bound that also holds for unbroken text.
    text.reserve(groups * 4 + groups / kGroupsPerLine * 2);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t at = g * 3;
        // n is 1 to 3; a short last group pads with '=': bytes 0,0,0,1 give "AAAAAQ==".
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t v = std::uint32_t(bytes[at]) << 16;
        if (n > 1) v |= std::uint32_t(bytes[at + 1]) << 8;
        if (n > 2) v |= bytes[at + 2];
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        text += n > 2 ? kAlphabet[v & 63] : '=';
        if (lines == Base64Lines::Broken && (g + 1) % kGroupsPerLine == 0) text += "\r\n";
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64Url(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // One leftover character carries six bits, no whole byte; two or three leftovers give one or
    // two bytes, and their spare bits are dropped.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = UrlValue(c);
        if (v < 0) return std::nullopt;
        // bits is never masked; unsigned shifts discard high bits, and each byte takes only the
        // eight bits above count.
        bits = bits << 6 | std::uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(std::uint8_t(bits >> count));
        }
    }
    return bytes;
}

}  // namespace pv
