// Markup of the SVG side: escaping, numbers, colours and element tags.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "platform/surface/svg.h"

namespace pv {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A character that is written as it is in text and in attribute values alike.
bool IsPlain(char16_t c) {
    return c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'"' && (c < 0xD800 || c > 0xDFFF) &&
           c < 0xFFFE;
}

// Tabs and line breaks are allowed characters, but an attribute value turns them
// into spaces and a text turns CR into LF: references keep them. Runs of plain
// characters go in at once.
void AppendEscaped(std::u16string& out, std::u16string_view text, bool attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t run = std::size_t(std::find_if_not(text.begin() + i, text.end(), IsPlain) - text.begin());
        out.append(text.data() + i, run - i);
        if (run == text.size()) return;
        i = run;
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out += c;
            out += text[++i];
            continue;
        }
        switch (c) {
            case u'&': out += u"&amp;"; continue;
            case u'<': out += u"&lt;"; continue;
            case u'>': out += u"&gt;"; continue;
            case u'"': out += attribute ? u"&quot;" : u"\""; continue;
            case u'\t': out += attribute ? u"&#9;" : u"\t"; continue;
            case u'\n': out += attribute ? u"&#10;" : u"\n"; continue;
            case u'\r': out += u"&#13;"; continue;
            default: out += kReplacement;  // the rest of what XML forbids
        }
    }
}

// Room that WriteNumber and WriteColour need.
constexpr std::size_t kNumberChars = 32;
constexpr std::size_t kColourChars = 7;

// The decimal digits of v. Coordinates are mostly below 1000: those take no loop.
char16_t* WriteDigits(char16_t* at, std::uint32_t v) {
    auto digit = [](std::uint32_t d) { return char16_t(u'0' + d); };
    if (v < 10) {
        *at = digit(v);
        return at + 1;
    }
    if (v < 100) {
        at[0] = digit(v / 10), at[1] = digit(v % 10);
        return at + 2;
    }
    if (v < 1000) {
        at[0] = digit(v / 100), at[1] = digit(v / 10 % 10), at[2] = digit(v % 10);
        return at + 3;
    }
    int count = 1;
    for (std::uint32_t rest = v; rest >= 10; rest /= 10) ++count;
    for (char16_t* p = at + count; p != at; v /= 10) *--p = digit(v % 10);
    return at + count;
}

// n / 1000 in decimal, without the fraction's trailing zeros ("-12.5", "0.001", "3").
char16_t* WriteThousandths(char16_t* at, std::int32_t n) {
    if (n < 0) *at++ = u'-';
    const std::uint32_t magnitude = n < 0 ? 0u - std::uint32_t(n) : std::uint32_t(n);
    at = WriteDigits(at, magnitude / 1000);
    const std::uint32_t fraction = magnitude % 1000;
    if (fraction == 0) return at;
    *at++ = u'.';
    at[0] = char16_t(u'0' + fraction / 100);
    at[1] = char16_t(u'0' + fraction / 10 % 10);
    at[2] = char16_t(u'0' + fraction % 10);
    return at + (fraction % 10 != 0 ? 3 : fraction % 100 != 0 ? 2 : 1);
}

// AppendSvgNumber's text at `at`; returns its end.
char16_t* WriteNumber(char16_t* at, double value) {
    // Whole numbers and halves below 10^5 (most pixel coordinates: edges and
    // centres) need no rounding: their digits, and ".5" for a half.
    const double twice = value * 2;
    if (std::abs(twice) < 2e5 && twice == double(std::int32_t(twice))) {
        const std::int32_t n = std::int32_t(twice);
        if (n < 0) *at++ = u'-';
        const std::uint32_t magnitude = n < 0 ? 0u - std::uint32_t(n) : std::uint32_t(n);
        at = WriteDigits(at, magnitude / 2);
        at[0] = u'.', at[1] = u'5';
        return at + 2 * (magnitude % 2);
    }
    // Below 10^5 the shortest text of n / 1000 is its own digits, which to_chars
    // would find the slow way: every coordinate of a picture lands here. The
    // rounding is std::round's, half away from zero, on the exact fraction.
    const double thousandths = value * 1000;
    if (std::abs(thousandths) < 1e8) {
        std::int32_t n = std::int32_t(thousandths);
        const double fraction = thousandths - n;
        n += fraction >= 0.5 ? 1 : fraction <= -0.5 ? -1 : 0;
        if (n > -100000000 && n < 100000000) return WriteThousandths(at, n);
    }
    char digits[kNumberChars];
    const char* const end = std::to_chars(digits, digits + sizeof digits, std::round(thousandths) / 1000).ptr;
    return std::copy(static_cast<const char*>(digits), end, at);
}

char16_t* WriteAscii(char16_t* at, std::string_view ascii) {
    for (const char c : ascii) *at++ = char16_t(c);
    return at;
}

// Room for ' name="' and a value's closing quote.
constexpr std::size_t kNameChars = TSvgName::kLongest + 4;

char16_t* WriteName(char16_t* at, TSvgName name) {
    *at++ = u' ';
    at = WriteAscii(at, name.Text());
    *at++ = u'=';
    *at++ = u'"';
    return at;
}

char16_t* WriteColour(char16_t* at, TColor colour) {
    static constexpr char kHex[] = "0123456789abcdef";
    *at++ = u'#';
    for (int shift : {0, 8, 16}) {  // red, green, blue
        const unsigned channel = (colour >> shift) & 0xFF;
        *at++ = char16_t(kHex[channel >> 4]);
        *at++ = char16_t(kHex[channel & 15]);
    }
    return at;
}

}  // namespace

void AppendXmlText(std::u16string& out, std::u16string_view text) { AppendEscaped(out, text, false); }

void AppendXmlAttribute(std::u16string& out, std::u16string_view text) { AppendEscaped(out, text, true); }

// Character by character: appending a range of another character type would
// build a temporary string first.
void AppendAscii(std::u16string& out, std::string_view ascii) {
    for (const char c : ascii) out += char16_t(c);
}

void AppendSvgNumber(std::u16string& out, double value) {
    char16_t text[kNumberChars];
    out.append(text, std::size_t(WriteNumber(text, value) - text));
}

void AppendSvgColour(std::u16string& out, TColor colour) {
    char16_t text[kColourChars];
    out.append(text, std::size_t(WriteColour(text, colour) - text));
}

TSvgElement::TSvgElement(std::u16string& out, TSvgName name) : out_(out) {
    char16_t* const start = Room(kNameChars);
    *start = u'<';
    count_ += std::size_t(WriteAscii(start + 1, name.Text()) - start);
}

void TSvgElement::PutName(TSvgName name) {
    char16_t* const start = Room(kNameChars);
    count_ += std::size_t(WriteName(start, name) - start);
}

void TSvgElement::PutLong(std::string_view ascii) {
    Flush();
    AppendAscii(out_, ascii);
}

void TSvgElement::Flush() {
    out_.append(held_.data(), count_);
    count_ = 0;
}

void TSvgElement::PutNumber(double value) {
    char16_t* const at = Room(kNumberChars);
    count_ += std::size_t(WriteNumber(at, value) - at);
}

// Name, number, unit and quote go into the buffer in one piece: a picture's
// elements are mostly numbers.
TSvgElement& TSvgElement::Number(TSvgName name, double value, TSvgName unit) {
    char16_t* const start = Room(kNameChars + kNumberChars + TSvgName::kLongest);
    char16_t* at = WriteNumber(WriteName(start, name), value);
    at = WriteAscii(at, unit.Text());
    *at++ = u'"';
    count_ += std::size_t(at - start);
    return *this;
}

TSvgElement& TSvgElement::Numbers(TSvgName name, std::span<const double> values) {
    PutName(name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) Put(" ");
        PutNumber(values[i]);
    }
    Put("\"");
    return *this;
}

TSvgElement& TSvgElement::Text(TSvgName name, std::u16string_view value) {
    PutName(name);
    Flush();
    AppendXmlAttribute(out_, value);
    Put("\"");
    return *this;
}

TSvgElement& TSvgElement::Ascii(TSvgName name, std::string_view value) {
    PutName(name);
    Put(value);
    Put("\"");
    return *this;
}

TSvgElement& TSvgElement::Colour(TSvgName name, TColor colour) {
    char16_t* const start = Room(kNameChars + kColourChars);
    char16_t* const at = WriteColour(WriteName(start, name), colour);
    *at = u'"';
    count_ += std::size_t(at + 1 - start);
    return *this;
}

void TSvgElement::Close() {
    Put("/>\n");
    Flush();
}

void TSvgElement::Open() {
    Put(">");
    Flush();
}

}  // namespace pv
