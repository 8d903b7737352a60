// The charts the suite measures, made through the automation object by name as
// a script makes them: one default chart of each kind, and the pictures that
// stress each pixel format.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/text/utf.h"

namespace pv::bench {

// Late-bound calls on a Draw object; a failing member throws with its message.
class TScript {
public:
    void Put(std::u16string_view name, Variant value) {
        Check(name, InvokeByName(*draw_, name, DISPATCH_PROPERTYPUT, {&value, 1}));
    }
    void Call(std::u16string_view name, std::vector<Variant> args) {
        Check(name, InvokeByName(*draw_, name, DISPATCH_METHOD, args));
    }
    // The picture bytes of an output property ("PNGPie", ...).
    std::size_t Output(std::u16string_view name) {
        const InvokeResult r = InvokeByName(*draw_, name, DISPATCH_PROPERTYGET);
        Check(name, r);
        return r.Value.Array().Bytes.size();
    }
    // The characters of a text property ("SVGPie", ...).
    std::size_t TextOutput(std::u16string_view name) {
        const InvokeResult r = InvokeByName(*draw_, name, DISPATCH_PROPERTYGET);
        Check(name, r);
        return r.Value.Text().size();
    }
    Tdraw& Draw() { return *draw_; }

private:
    static void Check(std::u16string_view name, const InvokeResult& r) {
        if (!r.ok()) throw std::runtime_error(ToUtf8(name) + ": " + ToUtf8(r.Excep.Description));
    }
    ComPtr<Tdraw> draw_ = Tdraw::Create();
};

struct TChart {
    const char* name;
    TxGraphType type;
    const char16_t* kind;  // the output properties' suffix: "Pie", "Bar", "Line"
    std::function<void(TScript&)> make;
};

inline std::u16string ItemName(int i) { return u"Region " + std::u16string(1, char16_t(u'A' + i % 26)) + FromUtf8(std::to_string(i / 26)); }

// Items with random colours ("R"), as a script colours them; random colours
// come from a table, so a picture of more than 256 colours needs distinct ones.
inline void AddItems(TScript& s, int count, bool distinct = false) {
    for (int i = 0; i < count; ++i) {
        char colour[16] = "R";
        if (distinct) std::snprintf(colour, sizeof colour, "%02X%02X%02X", i * 53 % 256, i / 256 * 64 + 32, 160);
        s.Call(u"AddData", {ItemName(i), double(10 + i % 9), FromUtf8(colour)});
    }
}

inline const std::vector<TChart>& Charts() {
    static const std::vector<TChart> charts = {
        // 400 x 300, 8 items, labels with values and a legend: a 4-bit picture.
        {"pie", gtPie, u"Pie", [](TScript& s) { AddItems(s, 8); }},
        {"pie_percent", gtPie, u"Pie",
         [](TScript& s) {
             AddItems(s, 6);
             s.Put(u"ShowPercent", true);
             s.Put(u"Decimals", std::int32_t(1));
             s.Put(u"Title", u"Sales by region");
         }},
        {"pie_8bit", gtPie, u"Pie", [](TScript& s) { AddItems(s, 40); }},
        // Twelve bars with their grid, as a monthly report draws them.
        {"bars", gtBar, u"Bar",
         [](TScript& s) {
             s.Put(u"ShowGrid", true);
             for (int i = 0; i < 12; ++i) s.Call(u"AddData", {ItemName(i), double(20 + i * 37 % 60), u"R"});
         }},
        // Four lines of 250 points each.
        {"lines", gtLine, u"Line",
         [](TScript& s) {
             const char16_t* colours[] = {u"E6503C", u"FABE32", u"5AAA50", u"3C82D2"};
             for (int line = 0; line < 4; ++line)
                 for (int x = 0; x < 250; ++x)
                     s.Call(u"AddPoint", {double(x), 50 + 40 * std::sin(x / 20.0 + line) + 5 * line, colours[line],
                                          u"Line " + FromUtf8(std::to_string(line + 1))});
         }},
        {"pie_24bit", gtPie, u"Pie",
         [](TScript& s) {
             AddItems(s, 300, true);
             s.Put(u"ShowLabel", false);
             s.Put(u"LegendTextSize", std::int32_t(4));
         }},
    };
    return charts;
}

// The chart's own object, made.
inline std::unique_ptr<TScript> Made(const TChart& chart) {
    auto script = std::make_unique<TScript>();
    chart.make(*script);
    return script;
}

// The chart's picture as the output members render it.
inline std::unique_ptr<TBitmap> Picture(const TChart& chart) {
    const TxGraphType type = chart.type;
    const TGraphType engineType = type == gtPie ? dgtPie : type == gtBar ? dgtVBar : type == gtLine ? dgtLine : dgtVStackedBar;
    return Made(chart)->Draw().Graph->ReleaseGraph(engineType);
}

}  // namespace pv::bench
