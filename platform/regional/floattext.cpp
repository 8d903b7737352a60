// The general float format and its parser.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdint>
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
    // The digits as one number where the integer path found them (their characters are
    // then written only by Spelled), else 0.
    std::uint64_t integer = 0;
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

// 10^0 to 10^19, every power of ten that fits 64 bits.
constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};

// A 128-bit product, built from 32-bit halves so that every compiler of the DLLs has it.
struct Wide {
    std::uint64_t high, low;
};

Wide Multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFF)};
}

// n / 2^shift rounded to nearest, ties to even (as std::to_chars rounds), for 0 < shift < 128;
// false when the quotient needs more than 64 bits.
bool ShiftRounded(Wide n, int shift, std::uint64_t& q) {
    const auto bit = [&](int i) { return i < 64 ? (n.low >> i) & 1 : (n.high >> (i - 64)) & 1; };
    const auto anyBelow = [&](int count) {  // any of the lowest `count` bits set
        if (count <= 0) return false;
        if (count < 64) return (n.low & ((std::uint64_t(1) << count) - 1)) != 0;
        return n.low != 0 || (count > 64 && (n.high & ((std::uint64_t(1) << (count - 64)) - 1)) != 0);
    };
    if (shift < 64) {
        if ((n.high >> shift) != 0) return false;
        q = (n.high << (64 - shift)) | (n.low >> shift);
    } else {
        q = n.high >> (shift - 64);
    }
    if (bit(shift - 1) && (anyBelow(shift - 1) || (q & 1))) ++q;
    return true;
}

// The first 18 significant digits of a magnitude from 0.01 up to 2^52 (its binary point
// inside its mantissa), as an integer from 10^17 to 10^18 - 1, and the decimal exponent of
// the first: integer arithmetic on the exact value, rounded as std::to_chars rounds, so
// that a point of a line graph costs no general conversion. False outside that range.
bool EighteenDigits(double magnitude, std::uint64_t& q, int& exponent) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = int(bits >> 52);  // the magnitude is positive
    const int shift = 1075 - biased;     // magnitude = mantissa / 2^shift
    if (shift <= 0 || magnitude < 0.01) return false;
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    // floor(log10) of 2^(biased - 1023), the first guess at the exponent; the
    // magnitude's is that or one more. 78913 / 2^18 is log10(2) closely enough here.
    exponent = ((biased - 1023) * 78913) >> 18;
    for (int attempt = 0; attempt < 2; ++attempt, ++exponent) {
        const int scale = 17 - exponent;
        if (scale < 0 || scale > 19 || !ShiftRounded(Multiply(mantissa, kPowersOfTen[scale]), shift, q)) return false;
        if (q < kPowersOfTen[18]) break;
    }
    if (q == kPowersOfTen[18]) {  // 99...9.5 rounded up to the next power of ten
        q = kPowersOfTen[17];
        ++exponent;
    }
    return q >= kPowersOfTen[17] && q < kPowersOfTen[18];
}

// The 18 digits of `q` rounded to `precision`, a next digit of 5 or more rounding the
// magnitude up, trailing zeros dropped.
Decimal DigitsOf(std::uint64_t q, int exponent, int precision) {
    const std::uint64_t unit = kPowersOfTen[18 - precision];
    std::uint64_t kept = q / unit + (q % unit >= unit / 2 ? 1 : 0);
    Decimal d;
    d.exponent = exponent;
    if (kept == kPowersOfTen[precision]) {  // 9.99... became 10.0...
        kept = kPowersOfTen[precision - 1];
        ++d.exponent;
    }
    d.count = precision;
    while (d.count > 1 && kept % 10 == 0) {
        kept /= 10;
        --d.count;
    }
    d.integer = kept;
    return d;
}

// `d` with its digits written out as characters.
Decimal Spelled(Decimal d) {
    std::uint64_t rest = d.integer;
    for (int i = d.count - 1; rest != 0 && i >= 0; --i, rest /= 10) d.digits[i] = char('0' + rest % 10);
    return d;
}

// 10^0 to 10^22, the powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double nearest to the positive decimal `d` where one operation on exact operands
// gives it: at most 15 digits (an exact integer), a power of ten up to 22, and
// arithmetic rounded to double at each operation (not so on an x87 unit, whose wider
// registers would round twice). False where the decimal must be read in full.
bool TryExactValue(const Decimal& d, double& value) {
    const int power = d.exponent - (d.count - 1);
    if (FLT_EVAL_METHOD != 0 || d.count > 15 || power < -22 || power > 22) return false;
    std::uint64_t integer = d.integer;
    if (integer == 0)
        for (int i = 0; i < d.count; ++i) integer = integer * 10 + std::uint64_t(d.digits[i] - '0');
    value = power < 0 ? double(integer) / kExactPowersOfTen[-power] : double(integer) * kExactPowersOfTen[power];
    return true;
}

// Rounds the first 18 significant digits (themselves rounded to nearest) to
// `precision` digits, a next digit of 5 or more rounding the magnitude up.
Decimal RoundToDigits(double magnitude, int precision) {
    std::uint64_t q = 0;
    int exponent = 0;
    if (EighteenDigits(magnitude, q, exponent)) return DigitsOf(q, exponent, precision);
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

// A decimal separator that cannot be read as part of a number's digits, sign or exponent.
bool IsPlainSeparator(char16_t c) {
    return !IsDigit(c) && c != u'+' && c != u'-' && c != u'E' && c != u'e';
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
    const Decimal d = Spelled(RoundToDigits(std::fabs(value), precision));
    std::u16string text;
    text.reserve(24);
    if (value < 0) text += u'-';
    // Integer digits d.exponent + 1 at most `precision`, and at least 1E-5.
    if (d.exponent < precision && d.exponent >= -5) AppendFixed(text, d, fs.DecimalSeparator);
    else AppendScientific(text, d, fs.DecimalSeparator);
    return text;
}

bool TryReadBackG(double value, int precision, const FormatSettings& fs, double& back) {
    if (value == 0 || !std::isfinite(value) || !IsPlainSeparator(fs.DecimalSeparator))
        return TryStrToFloat(FloatToStrG(value, precision, fs), back, fs);
    const Decimal d = RoundToDigits(std::fabs(value), std::clamp(precision, 1, 17));
    if (TryExactValue(d, back)) {
        if (value < 0) back = -back;
        return true;
    }
    // The same digits as "[-]ddd" and the exponent of the last, which the C++ library
    // reads as it reads the text: correctly rounded.
    char plain[48];
    char* end = plain;
    if (value < 0) *end++ = '-';
    end = std::copy_n(Spelled(d).digits, d.count, end);
    *end++ = 'e';
    end = std::to_chars(end, plain + sizeof plain, d.exponent - (d.count - 1)).ptr;
    double parsed = 0;
    const auto res = std::from_chars(plain, end, parsed);
    // Beyond the range of a double the text's own reading decides (a signed zero or none).
    if (res.ec != std::errc()) return TryStrToFloat(FloatToStrG(value, precision, fs), back, fs);
    back = parsed;
    return true;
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
