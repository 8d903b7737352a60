// Markup of the SVG side: escaping, numbers, colours and element tags.
#include <charconv>
#include <cmath>

#include "platform/surface/svg.h"

namespace pv {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Tabs and line breaks are allowed characters, but an attribute value turns them
// into spaces and a text turns CR into LF: references keep them.
void AppendEscaped(std::u16string& out, std::u16string_view text, bool attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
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
            default: break;
        }
        const bool forbidden = c < 0x20 || IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF;
        out += forbidden ? kReplacement : c;
    }
}

}  // namespace

void AppendXmlText(std::u16string& out, std::u16string_view text) { AppendEscaped(out, text, false); }

void AppendXmlAttribute(std::u16string& out, std::u16string_view text) { AppendEscaped(out, text, true); }

void AppendAscii(std::u16string& out, std::string_view ascii) { out.append(ascii.begin(), ascii.end()); }

void AppendSvgNumber(std::u16string& out, double value) {
    // + 0.0 turns a negative zero into zero.
    const double rounded = std::round(value * 1000) / 1000 + 0.0;
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, rounded).ptr;
    out.append(digits, end);
}

void AppendSvgColour(std::u16string& out, TColor colour) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += u'#';
    for (int shift : {0, 8, 16}) {  // red, green, blue
        const unsigned channel = (colour >> shift) & 0xFF;
        out += char16_t(kHex[channel >> 4]);
        out += char16_t(kHex[channel & 15]);
    }
}

TSvgElement::TSvgElement(std::u16string& out, std::string_view name) : out_(out) {
    out_ += u'<';
    AppendAscii(out_, name);
}

TSvgElement& TSvgElement::Name(std::string_view name) {
    out_ += u' ';
    AppendAscii(out_, name);
    out_ += u"=\"";
    return *this;
}

TSvgElement& TSvgElement::Number(std::string_view name, double value) {
    Name(name);
    AppendSvgNumber(out_, value);
    out_ += u'"';
    return *this;
}

TSvgElement& TSvgElement::Numbers(std::string_view name, std::span<const double> values) {
    Name(name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out_ += u' ';
        AppendSvgNumber(out_, values[i]);
    }
    out_ += u'"';
    return *this;
}

TSvgElement& TSvgElement::Text(std::string_view name, std::u16string_view value) {
    Name(name);
    AppendXmlAttribute(out_, value);
    out_ += u'"';
    return *this;
}

TSvgElement& TSvgElement::Ascii(std::string_view name, std::string_view value) {
    Name(name);
    AppendAscii(out_, value);
    out_ += u'"';
    return *this;
}

TSvgElement& TSvgElement::Colour(std::string_view name, TColor colour) {
    Name(name);
    AppendSvgColour(out_, colour);
    out_ += u'"';
    return *this;
}

void TSvgElement::Close() { out_ += u"/>\n"; }

void TSvgElement::Open() { out_ += u'>'; }

}  // namespace pv
