#include "automation/draw.h"

#include <cmath>
#include <limits>

#include "automation/conversions.h"
#include "platform/errors.h"

namespace pv {
namespace {

// A double rounded to the nearest single, halves to even. A plain conversion is
// undefined beyond the single range, so magnitudes there are rounded by hand:
// down to the largest single below the halfway point to 2^128, to infinity from it.
float ToSingle(double v) {
    constexpr float largest = std::numeric_limits<float>::max();
    if (std::fabs(v) <= largest || std::isnan(v)) return float(v);
    const float magnitude = std::fabs(v) < 0x1.ffffffp127 ? largest : std::numeric_limits<float>::infinity();
    return std::copysign(magnitude, float(v > 0 ? 1 : -1));
}

}  // namespace

ComPtr<Tdraw> Tdraw::Create() { return MakeComObject<Tdraw>(); }

Tdraw::Tdraw() : DispatchFrom(DrawTypeInfo()) { Initialize(); }

Tdraw::~Tdraw() = default;

HRESULT Tdraw::QueryInterface(const GUID& iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IDraw || iid == IID_IDraw2) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The defaults a script sees: the engine's own and the member initialisers of
// Tdraw, except that line-graph texts get a background (the bare engine leaves
// them transparent). The random-colour start goes through its checked setter.
void Tdraw::Initialize() {
    Graph = std::make_unique<TPlotvane>();
    Graph->SetRNDColour(0);
    Graph->FLineGraphTextTransparent = false;
}

// ---- Data

void Tdraw::AddData(const BSTR& Name, double Value, const BSTR& Colour) {
    Graph->AddData(Name, Value, Colour);
}

BSTR Tdraw::ReadName(std::uint16_t Index) { return Graph->ReadName(Index); }

float Tdraw::ReadValue(std::uint16_t Index) { return ToSingle(Graph->ReadValue(Index)); }

BSTR Tdraw::ReadColor(std::uint16_t Index) { return Graph->ReadColor(Index); }

void Tdraw::ClearData() { Graph->ClearData(); }

std::int32_t Tdraw::DataCount() { return Graph->DataCount(); }

void Tdraw::AddPoint(double X, double Y, const BSTR& Color, const BSTR& LineName) {
    Graph->AddPoint(X, Y, Color, LineName);
}

void Tdraw::AddXValue(double Name, const BSTR& Value) { Graph->AddXValue(Name, Value); }

void Tdraw::AddYValue(double Name, const BSTR& Value) { Graph->AddYValue(Name, Value); }

void Tdraw::AddText(const BSTR& Value, std::int32_t X, std::int32_t Y, float Angle) {
    Graph->AddText(Value, X, Y, Angle);
}

void Tdraw::AddMapArea(const BSTR& URL, const BSTR& HelpText, const BSTR& ExtraHTML) {
    Graph->AddMapArea(URL, HelpText, ExtraHTML);
}

void Tdraw::SetImageMapParams(const BSTR& MapName, bool DataArea, bool MapLabel, bool Legend) {
    Graph->FIMName = MapName;
    Graph->FIMDataArea = DataArea;
    Graph->FIMLabel = MapLabel;
    Graph->FIMLegend = Legend;
}

void Tdraw::AddLineGraphText(const BSTR& Text, double X, double Y, float Angle) {
    Graph->AddLineGraphText(Text, ToSingle(X), ToSingle(Y), Angle);
}

void Tdraw::AddGroupedData(const BSTR& Group, const BSTR& Name, double Value, const BSTR& Color) {
    Graph->AddStackedData(Group, Name, Value, Color);
}

void Tdraw::AddExtraLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                         std::int32_t Thickness, TxGridStyle PenStyle, const BSTR& Colour) {
    Graph->AddExtraLine(X1, Y1, X2, Y2, Thickness, PenStyleOf(PenStyle, TPenStyle::psSolid),
                        SetColour(Colour, 0x000000));
}

void Tdraw::AddMarker(double X, double Y, TxPointStyle PointStyle, std::int32_t PointSize,
                      const BSTR& Colour) {
    const TPointStyle style =
        PointStyle >= psxNone && PointStyle <= psxTriangleD ? TPointStyle(PointStyle) : dgpsNone;
    Graph->AddMarker(X, Y, style, Word(PointSize), Colour);
}

void Tdraw::AddCustomLegend(const BSTR& Value, const BSTR& Colour) {
    Graph->AddCustomLegend(Value, Colour);
}

void Tdraw::ClearCustomLegend() { Graph->ClearCustomLegend(); }

// ---- Computed

BSTR Tdraw::Version() { return BSTR(kVersionText); }

BSTR Tdraw::CreateGUID() { return GuidToString(NewGuid()); }

BSTR Tdraw::AltText() { return Graph->AltText(); }

BSTR Tdraw::DataTableHTML() { return Graph->DataTableHTML(); }

// The high byte (a system-colour mark) is not looked up: the low three bytes print as they are.
BSTR Tdraw::OLEColorToStr(OLE_COLOR Color) { return GetColour(TColor(Color) & 0xFFFFFF); }

// ---- Graph types

TGraphType Tdraw::GraphTypeOf(TOutputKind kind) const {
    switch (kind) {
    case TOutputKind::Pie: return dgtPie;
    case TOutputKind::Bar: return FVerticalBars ? dgtVBar : dgtHBar;
    case TOutputKind::Line: return dgtLine;
    case TOutputKind::StackedBar: return FVerticalBars ? dgtVStackedBar : dgtHStackedBar;
    }
    throw EInvalidGraphic("Invalid graph type.");
}

TGraphType Tdraw::GraphTypeOf(TxGraphType type) const {
    switch (type) {
    case gtPie: return GraphTypeOf(TOutputKind::Pie);
    case gtBar: return GraphTypeOf(TOutputKind::Bar);
    case gtLine: return GraphTypeOf(TOutputKind::Line);
    case gtStackedBar: return GraphTypeOf(TOutputKind::StackedBar);
    }
    throw EInvalidGraphic("Invalid graph type.");
}

}  // namespace pv
