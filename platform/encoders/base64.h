// Base64 text (standard alphabet, "=" padding), by default broken into lines of
// 76 characters: a carriage return and line feed follow every 76th character,
// the last one included, and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

enum class Base64Lines { Broken, Unbroken };

std::string EncodeBase64(std::span<const std::uint8_t> bytes, Base64Lines lines = Base64Lines::Broken);

// The bytes of Base64url text (RFC 4648 section 5: "-" and "_" for "+" and "/"),
// "=" padding optional; nothing for text that is no Base64url.
std::optional<std::vector<std::uint8_t>> DecodeBase64Url(std::string_view text);

}  // namespace pv
