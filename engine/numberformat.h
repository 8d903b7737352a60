// Number texts of the chart: a value written through a number pattern.
//
// The notation is the one the engine's pattern builders produce:
//   [#,##]0.[places]   places: "#" (dropped when trailing zeros) or "0" (always written)
// The value is rounded to the number of places, looking at its first 18 significant
// digits, halves away from zero. "," anywhere before the point groups the integer
// digits by threes; "." is where the regional decimal separator goes, written only
// when a decimal digit follows. Other characters carry no meaning and are skipped.
#pragma once

#include <string>
#include <string_view>

#include "platform/regional/regional.h"

namespace pv {

// Decimal places worth writing: the 18th significant digit of the smallest
// denormal double stands at place 341. Patterns are never built longer than this.
inline constexpr int MaxPatternPlaces = 341;

// `value` in `pattern`; NaN gives "NAN", infinities "INF" and "-INF" (as FloatToStrG).
std::u16string FormatFloat(std::u16string_view pattern, double value, const FormatSettings& fs);

}  // namespace pv
