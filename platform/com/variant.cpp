/*
 * Implements ChangeType by routing on the source type. Text is parsed by FromText, integers and
 * booleans (both held as int64) go through FromInteger, and reals go through FromReal; numbers
 * become text by decimal or %G formatting. FromText and FromReal both end in FromInteger for
 * integer targets, so every integer target gets the same range check and DISP_E_OVERFLOW.
 * Identity, VT_VARIANT and VT_EMPTY cases are settled before any conversion is tried.
 */
#include "platform/com/variant.h"
#include "platform/rounding.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace pv {
namespace {

bool IsIntegerType(VARTYPE vt) {
    return vt == VT_I2 || vt == VT_I4 || vt == VT_I8 || vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4;
}

bool IsRealType(VARTYPE vt) { return vt == VT_R4 || vt == VT_R8; }

// The range is checked on the int64 before narrowing, so a cast never wraps: 40000 fails for VT_I2
// but fits VT_UI2. VT_I8, VT_R4, VT_R8 and VT_BOOL accept every value.
HRESULT FromInteger(std::int64_t v, VARTYPE to, Variant& out) {
    auto fits = [v](std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; };
    switch (to) {
    case VT_I2:
        if (!fits(INT16_MIN, INT16_MAX)) return DISP_E_OVERFLOW;
        out = Variant(std::int16_t(v));
        return S_OK;
    case VT_I4:
        if (!fits(INT32_MIN, INT32_MAX)) return DISP_E_OVERFLOW;
        out = Variant(std::int32_t(v));
        return S_OK;
    case VT_I8: out = Variant(v); return S_OK;
    case VT_UI1:
        if (!fits(0, UINT8_MAX)) return DISP_E_OVERFLOW;
        out = Variant(std::uint8_t(v));
        return S_OK;
    case VT_UI2:
        if (!fits(0, UINT16_MAX)) return DISP_E_OVERFLOW;
        out = Variant(std::uint16_t(v));
        return S_OK;
    case VT_UI4:
        if (!fits(0, UINT32_MAX)) return DISP_E_OVERFLOW;
        out = Variant(std::uint32_t(v));
        return S_OK;
    case VT_R4: out = Variant(float(v)); return S_OK;
    case VT_R8: out = Variant(double(v)); return S_OK;
    // Any non-zero value is true; Variant(bool) stores it as -1.
    case VT_BOOL: out = Variant(v != 0); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT FromReal(double v, VARTYPE to, Variant& out) {
    if (to == VT_R8) {
        out = Variant(v);
        return S_OK;
    }
    if (to == VT_R4) {
        // Only finite values beyond the float range overflow; infinities and NaN pass into the
        // float unchanged.
        if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return DISP_E_OVERFLOW;
        out = Variant(float(v));
        return S_OK;
    }
    if (to == VT_BOOL) {
        out = Variant(v != 0);
        return S_OK;
    }
    if (!IsIntegerType(to)) return DISP_E_TYPEMISMATCH;
    // The default rounding mode rounds halves to the even neighbour, as the runtime does.
    const double r = NearestEven(v);
    // Checked before the cast because converting an out-of-range double to int64 is undefined;
    // 2^63 is exact in double, so 9.3e18 fails here.
    if (!(r >= -0x1p63 && r < 0x1p63)) return DISP_E_OVERFLOW;  // NaN fails too
    return FromInteger(std::int64_t(r), to, out);
}

std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot give npos here, since a non-blank character was found.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// ASCII form of a text, or empty when it holds anything else (no number then).
std::string Ascii(const BSTR& text) {
    std::string s;
    for (char16_t c : text) {
        // One non-ASCII unit empties the whole result, which FromText then rejects as
        // DISP_E_TYPEMISMATCH.
        if (c > 0x7F) return {};
        s += char(c);
    }
    return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

HRESULT FromText(const BSTR& text, VARTYPE to, Variant& out) {
    if (to == VT_BSTR) {
        out = Variant(text);
        return S_OK;
    }
    const std::string ascii = Ascii(text);
    std::string_view s = Trimmed(ascii);
    // The words true and false count only for a VT_BOOL target; other text for VT_BOOL is parsed
    // as a number, so "2" gives true.
    if (to == VT_BOOL) {
        if (EqualsIgnoringCase(s, "true")) return out = Variant(true), S_OK;
        if (EqualsIgnoringCase(s, "false")) return out = Variant(false), S_OK;
    }
    // from_chars accepts no leading '+', so it is dropped; a '-' is left for from_chars. The check
    // below then requires a digit or '.', which rejects "inf", "nan" and blank text.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const std::size_t digitsAt = !s.empty() && s.front() == '-' ? 1 : 0;
    if (s.size() <= digitsAt || !(std::isdigit(static_cast<unsigned char>(s[digitsAt])) || s[digitsAt] == '.'))
        return DISP_E_TYPEMISMATCH;
    const char* end = s.data() + s.size();
    std::int64_t whole = 0;
    // The integer parse runs first so large integers keep full precision; it must consume all the
    // text, so "1.5", "1e3" or an int64 overflow falls through to the double parse.
    auto [p, ec] = std::from_chars(s.data(), end, whole);
    if (ec == std::errc() && p == end) return FromInteger(whole, to, out);
    double real = 0;
    auto [q, ec2] = std::from_chars(s.data(), end, real);
    // Trailing characters are a type mismatch; a value too large for double is an overflow.
    if (q != end) return DISP_E_TYPEMISMATCH;
    if (ec2 == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    if (ec2 != std::errc()) return DISP_E_TYPEMISMATCH;
    return FromReal(real, to, out);
}

BSTR Widen(std::string_view s) { return BSTR(s.begin(), s.end()); }

BSTR RealText(double v, int digits) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, v);
    return Widen(buffer);
}

}  // namespace

HRESULT ChangeType(const Variant& from, VARTYPE to, Variant& out) {
    const VARTYPE vt = from.vt();
    // A same-type request copies the value as it is, which is the only way a byte array converts
    // besides VT_VARIANT.
    if (to == VT_VARIANT || to == vt) {
        out = from;
        return S_OK;
    }
    if (vt == VT_EMPTY) {
        if (to == VT_BSTR) return out = Variant(BSTR()), S_OK;
        // FromInteger with 0 gives false for VT_BOOL and 0.0 for reals; byte-array targets fall to
        // its DISP_E_TYPEMISMATCH.
        return FromInteger(0, to, out);
    }
    if (to == VT_EMPTY) {
        out = Variant();
        return S_OK;
    }
    if (vt == VT_BSTR) return FromText(from.Text(), to, out);
    // Tested before the integer branch so a boolean renders as True or False rather than its
    // stored -1.
    if (vt == VT_BOOL && to == VT_BSTR) return out = Variant(Widen(from.Integer() ? "True" : "False")), S_OK;
    if (IsIntegerType(vt) || vt == VT_BOOL) {
        if (to == VT_BSTR) return out = Variant(Widen(std::to_string(from.Integer()))), S_OK;
        // A VT_BOOL true passes as -1, so it converts to VT_I2 as -1 but overflows VT_UI1.
        return FromInteger(from.Integer(), to, out);
    }
    if (IsRealType(vt)) {
        if (to == VT_BSTR) return out = Variant(RealText(from.Real(), vt == VT_R4 ? 7 : 15)), S_OK;
        return FromReal(from.Real(), to, out);
    }
    // Byte arrays and any other source type end here.
    return DISP_E_TYPEMISMATCH;
}

}  // namespace pv
