// Base64 text (standard alphabet, "=" padding) broken into lines of 76
// characters: a carriage return and line feed follow every 76th character,
// the last one included, and nowhere else.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pv {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);

}  // namespace pv
