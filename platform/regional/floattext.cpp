// The general float format and its parser.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/regional/regional.h"

namespace pv {
namespace {

// Significant digits (no trailing zeros) and the decimal exponent of the first one:
// value = d.ddd x 10^exponent. Fixed arrays: a point of a line graph is formatted
// twice as it is added, so this stays off the heap.
struct Decimal {
    char digits[20];
    int count = 0;
    int exponent = 0;
};

// The digits and exponent of scientific text "d.ddde+XX".
Decimal ScientificDigits(std::string_view text) {
    std::size_t e = text.find('e');
    Decimal d;
    for (char c : text.substr(0, e))
        if (c != '.') d.digits[d.count++] = c;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    d.exponent);
    return d;
}

// Rounds the first 18 significant digits (themselves rounded to nearest) to
// `precision` digits, a next digit of 5 or more rounding the magnitude up.
Decimal RoundToDigits(double magnitude, int precision) {
    char buf[64];
    if (precision <= 15 && magnitude >= std::numeric_limits<double>::min()) {
        // The shortest digits that read back as a normal value, when there are at
        // most `precision` of them, are the answer: the value lies within 0.12 units
        // of their 15th digit, too close for its 18 digits to round elsewhere.
        auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
        Decimal d = ScientificDigits(std::string_view(buf, res.ptr - buf));
        if (d.count <= precision) return d;
    }
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
    Decimal d = ScientificDigits(std::string_view(buf, res.ptr - buf));
    bool up = d.digits[precision] >= '5';
    d.count = precision;
    for (int i = precision - 1; up && i >= 0; --i) {
        up = d.digits[i] == '9';
        d.digits[i] = up ? '0' : char(d.digits[i] + 1);
    }
    if (up) {  // 9.99... became 10.0...
        std::memmove(d.digits + 1, d.digits, std::size_t(d.count++));
        d.digits[0] = '1';
        ++d.exponent;
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

// Appends ASCII text, its "." as the decimal separator.
void Append(std::u16string& out, std::string_view ascii, char16_t decimalSeparator) {
    for (char c : ascii) out += c == '.' ? decimalSeparator : char16_t(c);
}

void AppendFixed(std::u16string& out, const Decimal& d, char16_t separator) {
    const std::string_view digits(d.digits, std::size_t(d.count));
    if (d.exponent < 0) {
        out += u'0';
        out += separator;
        out.append(std::size_t(-d.exponent - 1), u'0');
        Append(out, digits, separator);
    } else if (d.count <= d.exponent + 1) {
        Append(out, digits, separator);
        out.append(std::size_t(d.exponent + 1 - d.count), u'0');
    } else {
        Append(out, digits.substr(0, std::size_t(d.exponent + 1)), separator);
        out += separator;
        Append(out, digits.substr(std::size_t(d.exponent + 1)), separator);
    }
}

void AppendScientific(std::u16string& out, const Decimal& d, char16_t separator) {
    out += char16_t(d.digits[0]);
    if (d.count > 1) {
        out += separator;
        Append(out, std::string_view(d.digits + 1, std::size_t(d.count - 1)), separator);
    }
    char exponent[8];
    out += u'E';
    Append(out, std::string_view(exponent, std::to_chars(exponent, exponent + sizeof exponent, d.exponent).ptr), separator);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return Upper(x) == Upper(y); });
}

// The special values, optionally signed.
bool TrySpecial(std::u16string_view text, double& value) {
    bool negative = false;
    std::u16string_view body = text;
    if (!body.empty() && (body[0] == u'+' || body[0] == u'-')) {
        negative = body[0] == u'-';
        body.remove_prefix(1);
    }
    if (EqualsIgnoringCase(body, u"INF")) {
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (EqualsIgnoringCase(body, u"NAN")) {
        value = std::nan("");
        return true;
    }
    return false;
}

// [sign] digits [sep digits] [E [sign] digits], at least one mantissa digit, into
// plain ASCII with "." as the point, written to `out` (room for text.size() chars:
// the plain form is never longer); its length, or 0 when the text has another form.
std::size_t NormaliseNumber(std::u16string_view text, char16_t decimalSeparator, char* out) {
    std::size_t i = 0, n = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) out[n++] = char(text[i++]);
        return i - start;
    };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') out[n++] = '-';
        ++i;
    }
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == decimalSeparator) {
        out[n++] = '.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        out[n++] = 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) out[n++] = char(text[i++]);
        if (digits() == 0) return 0;
    }
    return i == text.size() ? n : 0;
}

// Decimal exponent of the first significant digit of a normalised number text.
long DecimalMagnitude(std::string_view plain) {
    std::size_t e = plain.find('e');
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = plain.substr(e + 1);
        bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
        if (negative) exponent = -exponent;
    }
    std::string_view mantissa = plain.substr(0, e);
    std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return -1;  // zero never overflows
    long position = first < point ? long(point - first) - 1 : -long(first - point);
    return position + exponent;
}

}  // namespace

std::u16string FloatToStrG(double value, int precision, const FormatSettings& fs) {
    if (std::isnan(value)) return u"NAN";
    if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
    if (value == 0) return u"0";
    precision = std::clamp(precision, 1, 17);
    const Decimal d = RoundToDigits(std::fabs(value), precision);
    std::u16string text;
    text.reserve(24);
    if (value < 0) text += u'-';
    // Integer digits d.exponent + 1 at most `precision`, and at least 1E-5.
    if (d.exponent < precision && d.exponent >= -5) AppendFixed(text, d, fs.DecimalSeparator);
    else AppendScientific(text, d, fs.DecimalSeparator);
    return text;
}

bool TryStrToFloat(std::u16string_view text, double& value, const FormatSettings& fs) {
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    if (TrySpecial(text, value)) return true;
    // Every stored value is parsed on each rendering: short texts stay on the stack.
    char small[64];
    std::string large(text.size() > sizeof small ? text.size() : 0, '\0');
    char* buffer = large.empty() ? small : large.data();
    const std::string_view plain(buffer, NormaliseNumber(text, fs.DecimalSeparator, buffer));
    if (plain.empty()) return false;
    double parsed = 0;
    auto res = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // Out of range is either overflow (refused) or underflow, which is a signed zero.
    if (res.ec == std::errc::result_out_of_range && DecimalMagnitude(plain) < 0) {
        parsed = plain[0] == '-' ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace pv
