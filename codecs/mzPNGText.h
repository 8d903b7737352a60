// The creation time of the PNG text metadata: a date-time (days since
// 1899-12-30, the time of day as the fraction) and its text layout
// "Www, DD Mon YYYY HH:MM:SS" with English names.
#pragma once

#include <string>
#include <string_view>

namespace pv {

// Empty for a value outside the years 1 to 9999 (or not a number).
std::u16string CreationTimeText(double dateTime);
// The fixed layout above; failing that, a date and time in the process's
// regional format; failing that, the current local time.
double CreationTimeFromText(std::u16string_view text);

}  // namespace pv
