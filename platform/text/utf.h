// UTF-16 is the text type of the engine and the interface; these convert at the edges.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pv {

// Lone surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Invalid UTF-8 sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
// Code points for glyph lookup; lone surrogates become U+FFFD.
std::u32string ToCodePoints(std::u16string_view text);

}  // namespace pv
