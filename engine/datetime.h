// Date and time texts of the chart axes.
//
// A value is an automation date: whole days since 30 December 1899, the fraction the
// time of day. For negative values the integer part is the day and the magnitude of
// the fraction the time (-1.25 is 29 December 1899, 06:00). The value is rounded to
// the millisecond first, so a time that rounds up to 24:00 starts the next day.
//
// Pattern elements, letters in either case:
//   d dd ddd dddd ddddd dddddd   day, day with zero, short and long day name,
//                                ShortDateFormat, LongDateFormat
//   m mm mmm mmmm                month, month with zero, short and long month name;
//                                m and mm right after an hour element are minutes
//   yy yyyy                      two-digit, four-digit year (y as yy, yyy as yyyy)
//   e ee, g gg                   era year and era name: the calendar of FormatSettings
//                                is the Gregorian one, which has no eras, so e is the
//                                year, ee the year with at least two digits, g empty
//   h hh, n nn, s ss             hour, minute, second, without and with a leading zero;
//                                the hour counts 1 to 12 when the pattern has am/pm
//   z zzz                        milliseconds, without and with leading zeros
//   t tt                         ShortTimeFormat, LongTimeFormat
//   c                            ShortDateFormat, and a blank and LongTimeFormat
//                                unless the time is midnight
//   am/pm a/p                    the pattern's own letters for morning or afternoon
//   ampm                         TimeAMString or TimePMString
//   / :                          DateSeparator, TimeSeparator
//   '...' "..."                  copied without the quotes
// Anything else is copied unchanged. Elements that name a regional pattern expand it
// one level deep: inside an expanded pattern they write nothing, so a pattern that
// names itself ends.
#pragma once

#include <string>
#include <string_view>

#include "platform/regional/regional.h"

namespace pv {

// A date text never grows beyond this many characters; no axis shows more.
inline constexpr std::size_t MaxDateTextLength = 65536;

// `value` in `pattern`. Raises EConvertError "Invalid date value." when `value` is
// NaN or outside 1 January 0001 to 31 December 9999.
std::u16string FormatDateTime(std::u16string_view pattern, double value,
                              const FormatSettings& fs);

// Whether `value`, rounded to the millisecond, is at midnight (the rule of c).
// Raises as FormatDateTime does.
bool IsMidnight(double value);

}  // namespace pv
