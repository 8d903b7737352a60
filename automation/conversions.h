// How a property of IDraw meets its field. Each conversion names the type the
// interface uses (Wire) and how a get reads and a put writes the field. A put
// never fails: a value the field cannot take is absorbed by the conversion's rule.
#pragma once

#include <algorithm>
#include <limits>
#include <memory>

#include "automation/draw.h"

namespace pv {

// I4 over a 16-bit unsigned field: the put keeps the low 16 bits, the get zero-extends.
struct AsWord {
    using Wire = std::int32_t;
    static Wire Get(Word field) { return field; }
    static void Put(Word& field, Wire v) { field = Word(v); }
};

template <class T>
struct AsSame {
    using Wire = T;
    static Wire Get(const T& field) { return field; }
    static void Put(T& field, Wire v) { field = std::move(v); }
};

using AsInteger = AsSame<std::int32_t>;
using AsDouble = AsSame<double>;
using AsSingle = AsSame<float>;
using AsBool = AsSame<bool>;  // -1/0 out, any non-zero in: VARIANT_BOOL does that
using AsText = AsSame<BSTR>;

// Colour text: the get writes six hex digits, red first; a put of text that is no
// colour keeps the field's value.
struct AsColour {
    using Wire = BSTR;
    static Wire Get(TColor field) { return GetColour(field); }
    static void Put(TColor& field, const BSTR& text) { field = SetColour(text, field); }
};

// Colour text whose unreadable put gives a fixed colour instead.
template <TColor Fallback>
struct AsColourOr {
    using Wire = BSTR;
    static Wire Get(TColor field) { return GetColour(field); }
    static void Put(TColor& field, const BSTR& text) { field = SetColour(text, Fallback); }
};

using AsColourOrWhite = AsColourOr<0xFFFFFF>;
using AsColourOrBlack = AsColourOr<0x000000>;

// The engine's pen styles run solid, dash, dot; the interface's solid, dot, dash.
constexpr TxGridStyle GridStyleOf(TPenStyle style) {
    switch (style) {
    case TPenStyle::psDash: return gsDash;
    case TPenStyle::psDot: return gsDot;
    default: return gsSolid;
    }
}

// The pen style of a grid style; a value outside the enumeration gives `otherwise`.
constexpr TPenStyle PenStyleOf(TxGridStyle style, TPenStyle otherwise) {
    switch (style) {
    case gsSolid: return TPenStyle::psSolid;
    case gsDot: return TPenStyle::psDot;
    case gsDash: return TPenStyle::psDash;
    default: return otherwise;
    }
}

// GridStyle: an unknown style leaves the field as it was.
struct AsGridStyle {
    using Wire = TxGridStyle;
    static Wire Get(TPenStyle field) { return GridStyleOf(field); }
    static void Put(TPenStyle& field, Wire v) { field = PenStyleOf(v, field); }
};

// PointStyle: only psxNone to psxCross can be set; any other value sets none.
struct AsPointStyle {
    using Wire = TxPointStyle;
    static Wire Get(TPointStyle field) { return Wire(field); }
    static void Put(TPointStyle& field, Wire v) {
        field = v >= psxNone && v <= psxCross ? TPointStyle(v) : dgpsNone;
    }
};

// Alignment rule A: 0 to 8 by position, anything else top-left.
struct AlignRuleA {
    using Wire = TxTextAlign;
    static Wire Get(TTextAlign field) { return Wire(field); }
    static void Put(TTextAlign& field, Wire v) {
        field = v >= taTopLeft && v <= taBottomRight ? TTextAlign(v) : dgtaTopLeft;
    }
};

// Alignment rule B: 0 to 5 by position, anything else leaves the field.
struct AlignRuleB {
    using Wire = TxStackedTextAlign;
    static Wire Get(TStackedTextAlign field) { return Wire(field); }
    static void Put(TStackedTextAlign& field, Wire v) {
        if (v >= stCentreH && v <= stRightV) field = TStackedTextAlign(v);
    }
};

// DateTimeFormat: 1 date, 2 time, anything else date and time (0).
struct AsDateTimeFormat {
    using Wire = std::int32_t;
    static Wire Get(TDateTimeFormat field) { return Wire(field); }
    static void Put(TDateTimeFormat& field, Wire v) {
        field = v == 1 ? dtDate : v == 2 ? dtTime : dtDateTime;
    }
};

// RNDColor goes through the engine's setter, which ignores values outside 0 to 210.
struct AsRandomColourIndex {
    using Wire = std::int32_t;
    static Wire Get(const std::unique_ptr<TPlotvane>& graph) { return graph->FRNDColour; }
    static void Put(std::unique_ptr<TPlotvane>& graph, Wire v) { graph->SetRNDColour(v); }
};

// Scale goes through the engine's setter, which holds it to 1..4 and keeps the
// value it has for NaN.
struct AsScale {
    using Wire = double;
    static Wire Get(const std::unique_ptr<TPlotvane>& graph) { return graph->FScale; }
    static void Put(std::unique_ptr<TPlotvane>& graph, Wire v) { graph->SetScale(v); }
};

// WorkBudget: a negative budget means no bound, as 0 does; a billion units
// (minutes of drawing) is as much as any bound needs.
struct AsWorkBudget {
    using Wire = std::int32_t;
    static Wire Get(Integer field) { return field; }
    static void Put(Integer& field, Wire v) { field = std::clamp(v, 0, 1'000'000'000); }
};

// WorkUsed: the meter's count, held to the interface's integer.
struct AsWorkUsed {
    using Wire = std::int32_t;
    static Wire Get(const std::unique_ptr<TPlotvane>& graph) {
        return Wire(std::min<std::uint64_t>(graph->FWork.Used(), std::numeric_limits<Wire>::max()));
    }
};

}  // namespace pv
