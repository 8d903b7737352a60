// The pixels a rendered text inks, as a set the text tests compare.
#pragma once

#include "platform/text/text.h"

#include <set>
#include <utility>

namespace pv::text {

using Pixels = std::set<std::pair<int, int>>;

inline Pixels PixelsOf(const Rendered& r) {
    Pixels p;
    for (const Span& s : r.ink)
        for (int x = s.x0; x < s.x1; ++x) p.insert({x, s.y});
    return p;
}

}  // namespace pv::text
