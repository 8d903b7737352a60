// Inside the regional layer: pattern helpers that each system's locale reader uses.
#pragma once

#include <string>
#include <string_view>

namespace pv::regional {

// The first character between two pattern elements: the separator the pattern uses.
char16_t SeparatorOf(std::u16string_view pattern, char16_t fallback);

// The long time pattern without its seconds: with the separator before them
// ("hh:nn:ss" gives "hh:nn"), or with the unit after them where the minutes have
// their own unit ("hh\u6642nn\u5206ss\u79D2" gives "hh\u6642nn\u5206").
std::u16string WithoutSeconds(std::u16string pattern);

}  // namespace pv::regional
