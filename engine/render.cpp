// The render driver: data check, the order of the drawing steps per graph type,
// the bitmap with its colour census, the background and the text measurements
// that every step shares.
#include <algorithm>
#include <cmath>

#include "engine/plotvane.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/text/utf.h"

namespace pv {

namespace {

void ThrowInvalidGraphType() { throw EInvalidGraphic("Invalid graph type."); }

// Bar, line and stacked graphs need their own data; a pie without data is just empty.
void CheckData(const TPlotvane& pv, TGraphType graphType) {
    bool empty = false;
    switch (graphType) {
        case dgtPie: return;
        case dgtVBar:
        case dgtHBar: empty = pv.NameList.empty(); break;
        case dgtLine: empty = pv.Points.empty(); break;
        case dgtVStackedBar:
        case dgtHStackedBar: empty = pv.StackedGroupList.empty(); break;
        default: ThrowInvalidGraphType();
    }
    if (empty) throw EInvalidGraphic("No data items or points defined.");
}

// Later steps draw over earlier ones: chart, overlays, legend, title, captions.
void DrawGraphSteps(TPlotvane& pv, TGraphType graphType) {
    const bool linesOverBars = pv.FShowLinesWithBars && !pv.Points.empty();
    switch (graphType) {
        case dgtPie:
            pv.DrawPieChart();
            pv.DrawLegend(dgtPie);
            pv.DrawTitle();
            return;
        case dgtVBar:
        case dgtHBar:
            if (graphType == dgtVBar) pv.DrawVBarChart(); else pv.DrawHBarChart();
            if (pv.FShowTrendLine) pv.DrawTrendLine(graphType);
            if (linesOverBars) pv.DrawLinesWithBars(graphType);
            pv.DrawLegend(graphType);
            break;
        case dgtLine:
            pv.DrawLineGraph();
            pv.DrawLineLegend();
            pv.DrawTitle();
            pv.DrawAxisCaptions(dgtLine);
            pv.DrawMarkers();
            pv.DrawLineGraphTexts();
            return;
        case dgtVStackedBar:
        case dgtHStackedBar:
            if (graphType == dgtVStackedBar) pv.DrawVStackedBarChart(); else pv.DrawHStackedBarChart();
            if (linesOverBars) pv.DrawLinesWithBars(graphType);
            pv.DrawStackedLegend();
            break;
        default: ThrowInvalidGraphType();
    }
    pv.DrawTitle();
    pv.DrawAxisCaptions(graphType);
}

// The handle rendering: main step, legend, title, captions and line-graph texts only.
void DrawHandleSteps(TPlotvane& pv, TGraphType graphType) {
    switch (graphType) {
        case dgtPie:
            pv.DrawPieChart();
            pv.DrawLegend(dgtPie);
            pv.DrawTitle();
            return;
        case dgtVBar:
        case dgtHBar:
            if (graphType == dgtVBar) pv.DrawVBarChart(); else pv.DrawHBarChart();
            pv.DrawLegend(graphType);
            pv.DrawTitle();
            pv.DrawAxisCaptions(graphType);
            return;
        case dgtLine:
            pv.DrawLineGraph();
            pv.DrawLineLegend();
            pv.DrawTitle();
            pv.DrawAxisCaptions(dgtLine);
            pv.DrawLineGraphTexts();
            return;
        case dgtVStackedBar:
        case dgtHStackedBar: return;
        default: ThrowInvalidGraphType();
    }
}

// The type is known to the steps (the areas' alt texts read it); the kind is
// set once the picture is done, so a failed rendering leaves nothing described.
void BeginRendering(TPlotvane& pv, TGraphType graphType) {
    pv.FLastRendering = TRendering::None;
    pv.FLastGraphType = graphType;
    pv.FWork.Start(std::uint64_t(std::max(pv.FWorkBudget, Integer(0))));
}

// Colour text of an extra line: the signed decimal integer after the last comma.
std::u16string ExtraLineColour(std::u16string_view entry) {
    const auto comma = entry.rfind(u',');
    const auto field = comma == std::u16string_view::npos ? entry : entry.substr(comma + 1);
    return GetColour(TColor(TPlotvane::StrToInt(field)));
}

}  // namespace

void TPlotvane::DrawGraph(TGraphType graphType) {
    FImageMapText.clear();
    FImageMapAreas.clear();
    BeginRendering(*this, graphType);
    CheckData(*this, graphType);
    NewBitmap();
    DrawGraphSteps(*this, graphType);
    DrawTextItems();
    if (!ExtraLines.empty()) DrawExtraLines();
    FLastRendering = TRendering::Raster;
}

void TPlotvane::GetGraph(std::unique_ptr<TBitmap>& bitmap, TGraphType graphType) {
    DrawGraph(graphType);
    bitmap = std::make_unique<TBitmap>(*FBitmap);
    if (FUseImageMap) WrapImageMap(true);
}

std::unique_ptr<TBitmap> TPlotvane::ReleaseGraph(TGraphType graphType) {
    DrawGraph(graphType);
    // The picture is released to be encoded, which reads every pixel again.
    FWork.Spend(std::uint64_t(FBitmap->Width()) * std::uint64_t(FBitmap->Height()) / kPixelsPerEncodeUnit);
    if (FUseImageMap) WrapImageMap(true);
    // The caller may keep the bitmap past this engine and its meter.
    FBitmap->Canvas().SetWorkMeter(nullptr);
    return std::move(FBitmap);
}

HBITMAP TPlotvane::Handle(TGraphType graphType) {
    BeginRendering(*this, graphType);
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->Canvas().SetWorkMeter(&FWork);
    DrawHandleSteps(*this, graphType);
    const HBITMAP handle = FBitmap->ReleaseHandle();
    if (FUseImageMap) WrapImageMap(false);
    FLastRendering = TRendering::Handle;
    return handle;
}

void TPlotvane::NewBitmap() {
    // A drawing for a vector side needs the canvas's measures and palette, not pixels.
    FBitmap = std::make_unique<TBitmap>(FVectorSide ? TRaster::Absent : TRaster::Pixels);
    FBitmap->Canvas().SetWorkMeter(&FWork);
    if (FVectorSide) FBitmap->Canvas().SetVectorSide(FVectorSide, false);
}

void TPlotvane::PrepareBitmap(TGraphType graphType) {
    NewBitmap();

    // Gathered first and sorted once: adding thousands of colours one by one
    // into the sorted list would move its tail on every insertion.
    std::vector<std::u16string> census;
    const auto addList = [&census](const auto& list) {
        for (const auto& colour : list) census.push_back(UpperCaseAscii(colour));
    };
    // A line's colour once, not once per point: the census keeps one of equal colours.
    const auto addLines = [&census, this] {
        for (std::size_t r = 0; r < Points.RunCount(); ++r) census.push_back(UpperCaseAscii(Points.RunColour(r)));
    };
    const bool bars = graphType == dgtVBar || graphType == dgtHBar;
    const bool stacked = graphType == dgtVStackedBar || graphType == dgtHStackedBar;
    if (graphType == dgtPie || bars) addList(ColourList);
    if (graphType == dgtLine) {
        addLines();
        for (const auto& marker : MarkerList) census.push_back(GetColour(marker.Colour));
    }
    if (stacked) addList(StackedColourList);
    if ((bars || stacked) && FShowLinesWithBars) addLines();
    if (FCustomLegend) addList(CustomLegendColourList);
    for (TColor colour : {FBGColour, FLabelBGColour, FLabelFont.Color, FLegendBGColour,
                          FLegendFont.Color, FTitleBGColour, FTitleFont.Color, FAxisTextBGColour,
                          FAxisTextFont.Color, FGridColour, FTransColour, FGraphPen, FPlotAreaColor,
                          FTextBGColor, FTextFont.Color, FLineGraphTextBGColor, FLineGraphFont.Color,
                          FLineGraphBorderColor, FLineGraphLeaderColor, FStackedTextBGColor,
                          FStackedTextFont.Color, FTrendLineColour})
        census.push_back(GetColour(colour));
    for (const auto& line : ExtraLines) census.push_back(ExtraLineColour(line));

    // Stable, so of colour texts equal but for case the first listed is kept.
    std::ranges::stable_sort(census, [](const std::u16string& a, const std::u16string& b) {
        return CompareTextIgnoringCase(a, b) < 0;
    });
    ColoursUsed.Clear();
    for (auto& colour : census) ColoursUsed.Add(std::move(colour));

    const std::size_t n = ColoursUsed.size();
    if (n > 256) {
        FBitmap->SetPixelFormat(TPixelFormat::pf24bit);
        return;
    }
    FBitmap->SetPixelFormat(n <= 16 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit);
    std::vector<TColor> palette(n <= 16 ? 16 : 256, 0);  // entries past the census stay black
    for (std::size_t i = 0; i < n; ++i) palette[i] = SetColour(ColoursUsed[i], 0);
    FBitmap->SetPalette(std::move(palette));
}

void TPlotvane::PaintBackground() {
    TCanvas& canvas = FBitmap->Canvas();
    // Drawing stays in chart units; the canvas magnifies it onto the larger bitmap.
    // A vector side takes the chart's own units, so an SVG is the same at any Scale.
    canvas.SetScale(FVectorSide ? 1 : FScale);
    FBitmap->SetSize(canvas.PixelEdge(FWidth), canvas.PixelEdge(FHeight));
    canvas.Brush.SetColor(FBGColour);
    canvas.Pen.Color = FBGColour;
    canvas.Rectangle(0, 0, FWidth, FHeight);
}

Integer TPlotvane::MeasureTextWidth(std::u16string_view s) {
    return s.empty() ? 0 : FBitmap->Canvas().TextExtent(s).cx;
}

Integer TPlotvane::MeasureTextHeight(std::u16string_view s) {
    return FBitmap->Canvas().TextExtent(s).cy;
}

TBrushStyle TPlotvane::SelectTextKind(const TFont& font, TColor background, bool transparent) {
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Font = font;
    canvas.Brush.SetColor(background);
    const TBrushStyle remembered = canvas.Brush.Style();
    if (transparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
    return remembered;
}

Integer TPlotvane::StrToInt(std::u16string_view text) {
    const auto fail = [text] { throw EConvertError("'" + ToUtf8(text) + "' is not a valid integer value"); };
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) i = 1;
    if (i == text.size()) fail();
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') fail();
        value = value * 10 + (text[i] - u'0');
        if (value > 2147483648LL) fail();
    }
    if (negative) value = -value;
    if (value > 2147483647LL) fail();
    return Integer(value);
}

Integer TPlotvane::FontHeight(const TFont& font) {
    const long long height = font.PixelHeight();
    return Integer(std::min(height < 0 ? -height : height, 1LL << 24));
}

Integer TPlotvane::ClampPixel(std::int64_t value) {
    constexpr std::int64_t limit = std::int64_t(1) << 30;
    return Integer(std::clamp(value, -limit, limit));
}

Integer TPlotvane::RoundPixel(double value) {
    constexpr double limit = double(1 << 30);
    if (std::isnan(value)) return 0;
    return Integer(NearestEven(std::clamp(value, -limit, limit)));
}

}  // namespace pv
