// GUIDs: 128-bit identifiers of interfaces, classes and libraries.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pv {

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};
    friend bool operator==(const GUID&, const GUID&) = default;
};

namespace detail {
consteval unsigned HexDigit(char c) {
    if (c >= '0' && c <= '9') return unsigned(c - '0');
    if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
    throw std::invalid_argument("GUID digit");
}
consteval std::uint32_t HexField(std::string_view s, std::size_t at, std::size_t digits) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < digits; ++i) v = v << 4 | HexDigit(s[at + i]);
    return v;
}
}  // namespace detail

// A GUID written as 8-4-4-4-12 hexadecimal digits, checked at compile time.
consteval GUID MakeGuid(std::string_view s) {
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        throw std::invalid_argument("GUID layout");
    GUID g;
    g.Data1 = detail::HexField(s, 0, 8);
    g.Data2 = std::uint16_t(detail::HexField(s, 9, 4));
    g.Data3 = std::uint16_t(detail::HexField(s, 14, 4));
    for (std::size_t i = 0; i < 8; ++i)
        g.Data4[i] = std::uint8_t(detail::HexField(s, i < 2 ? 19 + 2 * i : 24 + 2 * (i - 2), 2));
    return g;
}

inline constexpr GUID IID_NULL{};

// A new random GUID (version 4) from the system's entropy source.
GUID NewGuid();

// 8-4-4-4-12 upper-case hexadecimal digits, without braces.
std::u16string GuidToString(const GUID& g);

}  // namespace pv
