#include "platform/text/utf.h"

namespace pv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

int Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

char* WriteUtf8(char* at, char32_t cp) {
    if (cp < 0x80) {
        *at++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *at++ = static_cast<char>(0xC0 | (cp >> 6));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (cp >> 12));
        *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (cp >> 18));
        *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return at;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at s[i], advancing i; malformed input yields U+FFFD.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
    else return kReplacement;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

// The code point at text[i], advancing i past it; lone surrogates as U+FFFD.
char32_t NextCodePoint(std::u16string_view text, size_t& i) {
    const char16_t c = text[i++];
    if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i]))
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
    return IsHighSurrogate(c) || IsLowSurrogate(c) ? kReplacement : char32_t(c);
}

// Hands each code point of the text to `use`.
template <typename Use>
void ForEachCodePoint(std::u16string_view text, Use&& use) {
    for (size_t i = 0; i < text.size();) use(NextCodePoint(text, i));
}

// Runs of ASCII go a block at a time (a document is mostly markup); blocks of a fixed
// length let the compiler use vector instructions.
constexpr size_t kBlock = 16;

// The end of the run of ASCII characters from text[i].
size_t AsciiRunEnd(std::u16string_view text, size_t i) {
    for (; i + kBlock <= text.size(); i += kBlock) {
        char16_t any = 0;
        for (size_t k = 0; k < kBlock; ++k) any |= text[i + k];
        if (any >= 0x80) break;
    }
    while (i < text.size() && text[i] < 0x80) ++i;
    return i;
}

// Writes a run of ASCII characters as their bytes.
char* NarrowAscii(std::u16string_view run, char* at) {
    size_t i = 0;
    for (; i + kBlock <= run.size(); i += kBlock, at += kBlock)
        for (size_t k = 0; k < kBlock; ++k) at[k] = static_cast<char>(run[i + k]);
    for (; i < run.size(); ++i) *at++ = static_cast<char>(run[i]);
    return at;
}

// Hands each run of ASCII characters to `ascii` and each other code point to `use`.
template <typename Ascii, typename Use>
void ForEachRun(std::u16string_view text, Ascii&& ascii, Use&& use) {
    for (size_t i = 0; i < text.size();) {
        const size_t end = AsciiRunEnd(text, i);
        if (end > i) ascii(text.substr(i, end - i));
        i = end;
        if (i < text.size()) use(NextCodePoint(text, i));
    }
}

}  // namespace

std::u32string ToCodePoints(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&out](char32_t cp) { out += cp; });
    return out;
}

// A whole document (an SVG) goes through here: measured, then written in place,
// without a UTF-32 copy or a byte at a time.
std::string ToUtf8(std::u16string_view text) {
    std::size_t length = 0;
    ForEachRun(
        text, [&length](std::u16string_view run) { length += run.size(); },
        [&length](char32_t cp) { length += std::size_t(Utf8Length(cp)); });
    std::string out(length, '\0');
    char* at = out.data();
    ForEachRun(
        text, [&at](std::u16string_view run) { at = NarrowAscii(run, at); },
        [&at](char32_t cp) { at = WriteUtf8(at, cp); });
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) AppendUtf16(out, DecodeUtf8(text, i));
    return out;
}

}  // namespace pv
