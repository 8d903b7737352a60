/*
 * Checks a parsed request head before it is served: field names must be tokens, the body's end
 * must be set by at most one Content-Length or by chunked Transfer-Encoding alone, HTTP/1.1 needs
 * one Host, and percent escapes in the target must be well formed. FramingFault returns the first
 * problem found, or nothing.
 */
#include "service/framing.h"

#include <algorithm>
#include <string>

namespace pv::service {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// A field name is a token: no blank (as in "Content-Length :"), no control character.
bool IsToken(std::string_view name) {
    return !name.empty() && std::ranges::none_of(name, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7F || c == ':';
    });
}

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<Problem> Refuse(int status, std::string detail) { return Problem{status, std::move(detail), {}, {}, {}}; }

std::optional<Problem> TargetFault(std::string_view target) {
    // Only the part before '?' is the path, so %00 is refused there but allowed in the query.
    const std::string_view path = target.substr(0, target.find('?'));
    for (std::size_t i = 0; i < target.size(); ++i) {
        const auto u = static_cast<unsigned char>(target[i]);
        if (u <= ' ' || u == 0x7F) return Refuse(400, "The request target has a blank or a control character.");
        if (target[i] != '%') continue;
        // An escape needs two hexadecimal characters after the %: "%4" at the end fails, as does
        // "%G1".
        if (i + 2 >= target.size() || !IsHex(target[i + 1]) || !IsHex(target[i + 2]))
            return Refuse(400, "The request target has a % that is not followed by two hexadecimal digits.");
        if (i < path.size() && target[i + 1] == '0' && target[i + 2] == '0')
            return Refuse(400, "The request path has an encoded NUL (%00).");
    }
    return std::nullopt;
}

}  // namespace

std::optional<Problem> FramingFault(std::string_view version, std::span<const Field> fields, std::string_view target) {
    std::size_t lengths = 0, hosts = 0;
    std::optional<std::string> codings;
    for (const Field& f : fields) {
        if (!IsToken(f.Name)) return Refuse(400, "A header field's name is not a token (a blank or a control character).");
        if (SameLetters(f.Name, "Content-Length")) ++lengths;
        if (SameLetters(f.Name, "Host")) ++hosts;
        // Repeated Transfer-Encoding fields are joined with commas into one list, so "gzip" and
        // "chunked" given in two fields read as "gzip,chunked" and are refused below.
        if (SameLetters(f.Name, "Transfer-Encoding"))
            codings = codings ? *codings + "," + std::string(f.Value) : std::string(f.Value);
    }
    if (lengths > 1) return Refuse(400, "The request has more than one Content-Length.");
    if (codings && lengths) return Refuse(400, "The request has both Content-Length and Transfer-Encoding.");
    // Only the exact text HTTP/1.0 counts as 1.0; any other version is held to the 1.1 rules.
    const bool http10 = version == "HTTP/1.0";
    if (codings && http10) return Refuse(400, "An HTTP/1.0 request has no Transfer-Encoding.");
    // Only the single coding chunked passes, in any case and with blanks around it: "Chunked "
    // passes, while "chunked, chunked" does not.
    if (codings && !SameLetters(Trim(*codings), "chunked"))
        return Refuse(501, "The transfer coding is not supported: only chunked is.");
    if (!http10 && hosts != 1)
        return Refuse(400, "An HTTP/1.1 request has exactly one Host header field.");
    return TargetFault(target);
}

}  // namespace pv::service
