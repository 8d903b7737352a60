// The HTML image map: one area element per drawn element that has a link entry,
// wrapped in a map element at the end of the rendering.
#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "engine/markup.h"
#include "engine/plotvane.h"

namespace pv {

namespace {

void AppendNumber(std::u16string& out, Integer value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

bool HasLink(const TPlotvane& pv, Integer k) {
    const std::size_t links = std::min({pv.IMURLList.size(), pv.IMTitleList.size(), pv.IMAreaExtra.size()});
    return k >= 0 && std::size_t(k) < links;
}

// Appends "<area shape=... coords=... href=... title=... extra alt=... />" for link entry k.
// URLs and titles often come from user data: escaped, they cannot leave their
// attribute and inject markup into the page.
void AppendArea(TPlotvane& pv, std::u16string_view shape, std::initializer_list<Integer> coords, Integer k,
                const TAreaItem& item) {
    if (!HasLink(pv, k)) return;
    const std::u16string& url = pv.IMURLList[std::size_t(k)];
    const std::u16string& title = pv.IMTitleList[std::size_t(k)];
    // The map's markup is written, and later copied out, a character at a time.
    pv.FWork.Spend(1 + url.size() + 2 * title.size() + pv.IMAreaExtra[std::size_t(k)].size());
    // Without a title the link would have no accessible name.
    pv.FImageMapAreas.push_back(
        {shape, std::vector<Integer>(coords), k, pv.FIMAlt && title.empty() ? pv.AreaAlt(item) : title});
    std::u16string& out = pv.FImageMapText;
    out += u"<area shape=\"";
    out += shape;
    out += u"\" coords=\"";
    bool first = true;
    for (Integer c : coords) {
        if (!first) out += u',';
        AppendNumber(out, c);
        first = false;
    }
    if (!url.empty()) {
        out += u"\" href=\"";
        AppendEscaped(out, url);
    }
    out += u"\" title=\"";
    AppendEscaped(out, title);
    out += u"\" ";
    out += pv.IMAreaExtra[std::size_t(k)];
    out += u" alt=\"";
    AppendEscaped(out, pv.FImageMapAreas.back().Alt);
    out += u"\" />";
}

}  // namespace

void TPlotvane::AddRectArea(Integer x1, Integer y1, Integer x2, Integer y2, Integer k, const TAreaItem& item) {
    AppendArea(*this, u"rect", {x1, y1, x2, y2}, k, item);
}

void TPlotvane::AddPolyArea(Integer endX, Integer endY, Integer startX, Integer startY, Integer k,
                            double startAngle, double endAngle, const TAreaItem& item) {
    if (!HasLink(*this, k)) return;
    const double f = (endAngle - startAngle) / 4;
    const TPoint p1 = PiePoint(startAngle + f);
    const TPoint p2 = PiePoint(startAngle + 2 * f);
    const TPoint p3 = PiePoint(startAngle + 3 * f);
    AppendArea(*this, u"poly",
               {endX, endY, FCentreX, FCentreY, startX, startY, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y}, k, item);
}

void TPlotvane::AddCircleArea(Integer x, Integer y, Integer k, const TAreaItem& item) {
    AppendArea(*this, u"circle", {x, y, 2 * Integer(FPointSize)}, k, item);
}

void TPlotvane::WrapImageMap(bool withId) {
    std::u16string map;
    map.reserve(FImageMapText.size() + FImageMapExtra.size() + 2 * FIMName.size() + 32);
    map += u"<map name=\"";
    map += FIMName;
    if (withId) {
        map += u"\" id=\"";
        map += FIMName;
        map += u"\" >";
    } else {
        map += u"\">";
    }
    map += FImageMapText;
    map += FImageMapExtra;
    map += u"</map>";
    FImageMapText = std::move(map);
}

}  // namespace pv
