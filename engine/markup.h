// Texts from scripts written into HTML or XML markup.
#pragma once

#include <string>
#include <string_view>

namespace pv {

enum class TQuotes { Double, Both };

// Appends `text` with &, <, > and the quotes escaped, so that it can leave neither
// its element nor a quoted attribute. The image map has always escaped only the
// double quote; other markup escapes both.
void AppendEscaped(std::u16string& out, std::u16string_view text, TQuotes quotes = TQuotes::Double);

}  // namespace pv
