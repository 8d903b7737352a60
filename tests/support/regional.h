// The regional settings tests run under: an English (US) machine, and one that
// writes 1.234,5.
#pragma once

#include "platform/regional/regional.h"

namespace pv::test {

inline FormatSettings DecimalComma() {
    FormatSettings fs = FormatSettings::EnglishUS();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    return fs;
}

inline const FormatSettings kUS = FormatSettings::EnglishUS();
inline const FormatSettings kComma = DecimalComma();

}  // namespace pv::test
