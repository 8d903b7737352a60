// The chart's value texts: number patterns, date patterns and the general
// float text with its parser, under English and a comma-decimal setting.
// Round trip: a value with 15 significant digits parses back from its text.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/datetime.h"
#include "engine/numberformat.h"
#include "fuzz/reader.h"
#include "platform/errors.h"
#include "platform/regional/regional.h"

namespace {

using namespace pv;

const FormatSettings& Settings(fuzz::ByteReader& in) {
    static const FormatSettings english = FormatSettings::EnglishUS();
    static const FormatSettings comma = [] {
        FormatSettings fs = FormatSettings::EnglishUS();
        fs.DecimalSeparator = u',';
        fs.ThousandSeparator = u'.';
        fs.DateSeparator = u'.';
        fs.ShortDateFormat = u"dd.MM.yyyy c t";  // names itself: must still end
        fs.LongTimeFormat = u"tt hh:nn";
        return fs;
    }();
    return in.Bool() ? comma : english;
}

// Patterns from the letters that mean something, with the odd stray character.
std::u16string Pattern(fuzz::ByteReader& in, std::u16string_view alphabet) {
    std::u16string p;
    for (unsigned i = 0, n = in.Pick(40); i < n; ++i)
        p += in.Pick(8) ? alphabet[in.Pick(alphabet.size())] : in.Raw<char16_t>();
    return p;
}

void RoundTrip(double x, const FormatSettings& fs) {
    if (!std::isfinite(x)) return;
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.14e", x);
    double x15 = std::strtod(digits, nullptr);  // x with 15 significant digits
    if (!std::isfinite(x15)) return;
    std::u16string text = FloatToStrG(x15, 15, fs);
    double back = 0;
    if (!TryStrToFloat(text, back, fs) || back != x15) {
        std::fprintf(stderr, "round trip of %.17g failed\n", x15);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    while (!in.Empty()) {
        const FormatSettings& fs = Settings(in);
        double x = in.Real();
        switch (in.Pick(4)) {
        case 0: FormatFloat(Pattern(in, u"#0.,#0#0E+-;'\" "), x, fs); break;
        case 1: {
            // Dates: mostly within the valid range, sometimes anywhere.
            double when = in.Pick(4) ? in.Raw<std::int32_t>() % 2958466 + in.Byte() / 256.0 : x;
            try {
                FormatDateTime(Pattern(in, u"dmyhnsztceg/:'\"ampAMP "), when, fs);
            } catch (const EConvertError&) {
            }
            break;
        }
        case 2: {
            double v = 0;
            TryStrToFloat(in.Text(30), v, fs);
            FloatToStrG(x, 1 + int(in.Pick(17)), fs);
            break;
        }
        default: RoundTrip(x, fs); break;
        }
    }
    return 0;
}
