// Names as the automation interface matches them (ASCII case does not matter),
// and the members the service refuses: those that reach the server's own files
// (Save...) or handles (BMPHandle).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace pv::service {

inline bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

inline bool StartsWith(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && SameName(name.substr(0, prefix.size()), prefix);
}

inline bool Refused(std::string_view member) { return StartsWith(member, "Save") || SameName(member, "BMPHandle"); }

// Why a refused member is not served.
inline std::string RefusalText(std::string_view member) {
    if (SameName(member, "BMPHandle"))
        return "BMPHandle is not served: its bitmap handle would belong to the server's process.";
    return std::string(member) + " is not served: it writes a file on the server. Ask for the picture with \"get\".";
}

}  // namespace pv::service
