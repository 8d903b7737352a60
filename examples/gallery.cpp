// gallery <outdir>: renders the surface test cards below into outdir as BMP, then
// a few charts made through the automation object, by name as a script makes
// them, in the formats each one lists.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/surface/surface.h"
#include "platform/text/utf.h"

namespace {

using pv::RGB;
using pv::TCanvas;
using pv::TColor;

struct Picture {
    const char* name;  // file name without extension
    std::function<void(pv::TBitmap&)> draw;
};

constexpr TColor kInk = RGB(0, 0, 0);
constexpr TColor kPaper = RGB(255, 255, 255);
constexpr TColor kMark = RGB(220, 0, 0);

void Clear(pv::TBitmap& b, int width, int height, TColor colour) {
    b.SetSize(width, height);
    TCanvas& c = b.Canvas();
    c.Pen = {colour, 1, pv::TPenStyle::psSolid};
    c.Brush.SetColor(colour);
    c.Rectangle(0, 0, width, height);
}

void Caption(TCanvas& c, int x, int y, const std::u16string& text) {
    c.SetTextAlign({});
    c.Font.Escapement = 0;
    c.Font.Size = 8;
    c.Font.Color = kInk;
    c.Brush.SetStyle(pv::TBrushStyle::bsClear);
    c.TextOut(x, y, text);
}

// A small cross on a reference point, so text placement can be judged.
void Cross(TCanvas& c, int x, int y) {
    c.Pen = {kMark, 1, pv::TPenStyle::psSolid};
    c.MoveTo(x - 3, y);
    c.LineTo(x + 4, y);
    c.MoveTo(x, y - 3);
    c.LineTo(x, y + 4);
}

void DrawPens(TCanvas& c, int left, int top) {
    Caption(c, left, top, u"Pen styles; widths 2, 3, 6");
    const std::pair<pv::TPenStyle, int> pens[] = {
        {pv::TPenStyle::psSolid, 1}, {pv::TPenStyle::psDash, 1},  {pv::TPenStyle::psDot, 1},
        {pv::TPenStyle::psDashDot, 1}, {pv::TPenStyle::psDashDotDot, 1}, {pv::TPenStyle::psSolid, 2},
        {pv::TPenStyle::psSolid, 3}, {pv::TPenStyle::psSolid, 6}};
    int y = top + 20;
    for (auto [style, width] : pens) {
        c.Pen = {RGB(0, 60, 160), width, style};
        c.MoveTo(left, y);
        c.LineTo(left + 220, y + 6);
        y += 12;
    }
}

void DrawShapes(TCanvas& c, int left, int top) {
    Caption(c, left, top, u"Rectangle, ellipse, pie, polygon");
    c.Pen = {kInk, 1, pv::TPenStyle::psSolid};
    c.Brush.SetColor(RGB(255, 220, 120));
    c.Rectangle(left, top + 20, left + 60, top + 70);
    c.Brush.SetColor(RGB(120, 200, 255));
    c.Ellipse(left + 70, top + 20, left + 150, top + 70);
    c.Pen.Width = 3;
    c.Brush.SetColor(RGB(160, 230, 160));
    c.Pie(left + 160, top + 15, left + 221, top + 76, left + 221, top + 45, left + 190, top + 15);
    c.Pen = {kInk, 1, pv::TPenStyle::psSolid};
    c.Brush.SetColor(RGB(240, 150, 200));
    const pv::TPoint star[] = {{left + 260, top + 15}, {left + 272, top + 75}, {left + 232, top + 35},
                               {left + 290, top + 35}, {left + 248, top + 75}};
    c.Polygon(star);
}

// A pie of six wedges the way charts draw them: an outline disc, then wedges.
void DrawPie(TCanvas& c, int cx, int cy, int r) {
    const double values[] = {30, 20, 15, 15, 12, 8};
    const TColor colours[] = {RGB(230, 80, 60),  RGB(250, 190, 50), RGB(90, 170, 80),
                              RGB(60, 130, 210), RGB(150, 90, 200), RGB(120, 120, 120)};
    auto at = [&](double a) {
        return pv::TPoint{int(std::nearbyint(cx + std::sin(a) * (r + 0.5))), int(std::nearbyint(cy + std::cos(a) * (r + 0.5)))};
    };
    c.Pen = {kInk, 1, pv::TPenStyle::psSolid};
    c.Brush.SetColor(kInk);
    c.Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
    double a = 0;
    for (int i = 0; i < 6; ++i) {
        const double b = a + values[i] / 100 * 2 * M_PI;
        const pv::TPoint s = at(a), e = at(b);
        c.Brush.SetColor(colours[i]);
        c.Pie(cx - r, cy - r, cx + r + 1, cy + r + 1, s.x, s.y, e.x, e.y);
        a = b;
    }
}

void DrawAlignments(TCanvas& c, int left, int top) {
    Caption(c, left, top, u"Nine reference points (red crosses)");
    const pv::THAlign hs[] = {pv::THAlign::Left, pv::THAlign::Centre, pv::THAlign::Right};
    const pv::TVAlign vs[] = {pv::TVAlign::Top, pv::TVAlign::Baseline, pv::TVAlign::Bottom};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int x = left + 50 + i * 110, y = top + 40 + j * 34;
            c.Font.Size = 10;
            c.Font.Color = kInk;
            c.Brush.SetColor(RGB(200, 230, 255));
            c.SetTextAlign({hs[i], vs[j]});
            c.TextOut(x, y, u"Align gy");
            Cross(c, x, y);
        }
    c.SetTextAlign({});
}

void DrawAngles(TCanvas& c, int cx, int cy) {
    Caption(c, cx - 60, cy - 95, u"Turned text: every 45 degrees");
    for (int angle = 0; angle < 3600; angle += 450) {
        c.Font.Size = 9;
        c.Font.Escapement = angle;
        c.Font.Color = RGB(0, 0, 120);
        c.Brush.SetStyle(pv::TBrushStyle::bsClear);
        c.TextOut(cx, cy, u"      " + std::u16string(angle == 900 ? u"90 reads up" : u"angle"));
    }
    c.Font.Escapement = 0;
    Cross(c, cx, cy);
}

void DrawLines(TCanvas& c, int left, int top) {
    Caption(c, left, top, u"Several lines\\r\\n, right-aligned");
    c.Font.Size = 10;
    c.Font.Color = kInk;
    c.Brush.SetColor(RGB(230, 255, 230));
    c.SetTextAlign({pv::THAlign::Right, pv::TVAlign::Top});
    c.TextOutLines(left + 180, top + 20, u"First line\r\nsecond\nthird, longest line");
    Cross(c, left + 180, top + 20);
    c.SetTextAlign({});
}

void TestCard(pv::TBitmap& b) {
    b.SetPixelFormat(pv::TPixelFormat::pf24bit);
    Clear(b, 760, 560, kPaper);
    TCanvas& c = b.Canvas();
    DrawPens(c, 10, 10);
    DrawShapes(c, 300, 10);
    DrawPie(c, 110, 290, 80);
    DrawAlignments(c, 230, 130);
    DrawAngles(c, 640, 300);
    DrawLines(c, 230, 290);
    c.Pen = {kInk, 1, pv::TPenStyle::psDot};
    c.Brush.SetStyle(pv::TBrushStyle::bsClear);
    c.Rectangle(2, 2, 758, 558);
}

// The same kind of drawing on a 16-colour palette: only these colours appear.
void PaletteCard(pv::TBitmap& b) {
    b.SetPixelFormat(pv::TPixelFormat::pf4bit);
    b.SetPalette({kPaper, kInk, kMark, RGB(230, 80, 60), RGB(250, 190, 50), RGB(90, 170, 80), RGB(60, 130, 210),
                  RGB(150, 90, 200), RGB(120, 120, 120), RGB(200, 230, 255)});
    Clear(b, 400, 300, kPaper);
    TCanvas& c = b.Canvas();
    DrawPie(c, 120, 150, 90);
    c.Font.Size = 12;
    c.Font.Color = kInk;
    c.Brush.SetColor(RGB(200, 230, 255));
    c.TextOut(230, 40, u"4-bit palette");
    c.Font.Escapement = 900;
    c.TextOut(360, 260, u"turned 90");
}

const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = {
        {"testcard", TestCard},
        {"palettecard", PaletteCard},
    };
    return pictures;
}

// ---- Charts through the automation object

// Late-bound calls on a Draw object; a failing member throws with its message.
class Script {
public:
    void Put(std::u16string_view name, pv::Variant value) {
        Check(name, pv::InvokeByName(*draw_, name, pv::DISPATCH_PROPERTYPUT, {&value, 1}));
    }
    void Call(std::u16string_view name, std::vector<pv::Variant> args) {
        Check(name, pv::InvokeByName(*draw_, name, pv::DISPATCH_METHOD, args));
    }

private:
    static void Check(std::u16string_view name, const pv::InvokeResult& r) {
        if (!r.ok()) throw std::runtime_error(pv::ToUtf8(name) + ": " + pv::ToUtf8(r.Excep.Description));
    }
    pv::ComPtr<pv::Tdraw> draw_ = pv::Tdraw::Create();
};

struct Format {
    const char16_t* name;  // as in the Save members: SavePNGPie, SaveGIFBar, SaveJPGLine, ...
    const char* extension;
};
constexpr Format kPNG{u"PNG", ".png"}, kGIF{u"GIF", ".gif"}, kJPG{u"JPG", ".jpg"}, kBMP{u"BMP", ".bmp"};

struct Chart {
    const char* name;
    const char16_t* kind;  // Pie, Bar, Line or StackedBar
    std::function<void(Script&)> make;
    std::vector<Format> formats;
};

void AddRegions(Script& s) {
    const std::pair<const char16_t*, double> regions[] = {{u"North", 120}, {u"South", 95}, {u"East", 60},
                                                          {u"West", 48},   {u"Centre", 30}, {u"Islands", 12}};
    const char16_t* colours[] = {u"E6503C", u"FABE32", u"5AAA50", u"3C82D2", u"965AC8", u"787878"};
    for (std::size_t i = 0; i < std::size(regions); ++i)
        s.Call(u"AddData", {regions[i].first, regions[i].second, colours[i]});
}

void PercentPie(Script& s) {
    AddRegions(s);
    s.Put(u"ShowPercent", true);
    s.Put(u"Decimals", std::int32_t(1));
    s.Put(u"LegendTextSize", std::int32_t(10));
    s.Put(u"LegendBGColor", u"FFF8DC");
}

void TitledPie(Script& s) {
    AddRegions(s);
    s.Put(u"Title", u"Sales by region");
    s.Put(u"TitleSize", std::int32_t(14));
    s.Put(u"TitleX", std::int32_t(10));
    s.Put(u"TitleY", std::int32_t(8));
    s.Put(u"TextColor", u"1E3C78");
    s.Call(u"AddText", {u"First half, in thousands", std::int32_t(10), std::int32_t(280), 0.0f});
    s.Call(u"AddText", {u"draft", std::int32_t(380), std::int32_t(290), 90.0f});
}

void TransparentPie(Script& s) {
    AddRegions(s);
    s.Put(u"BGColor", u"F0F0F0");
    s.Put(u"LabelBGColor", u"F0F0F0");
    s.Put(u"LegendBGColor", u"F0F0F0");
    s.Put(u"TransColor", u"F0F0F0");
    s.Put(u"Transparent", true);
}

// More than 16 colours: an 8-bit palette picture.
void ManyWedges(Script& s) {
    for (int i = 0; i < 20; ++i)
        s.Call(u"AddData", {u"Item " + std::u16string(1, char16_t(u'A' + i)), double(5 + i % 7), u"R"});
    s.Put(u"ShowLabel", false);
    s.Put(u"LegendTextSize", std::int32_t(6));
}

// Two weeks of readings from three sensors, added as they arrive: one point per
// sensor in turn.
void AddReadings(Script& s) {
    const char16_t* sensors[] = {u"Hall", u"Office", u"Store"};
    const char16_t* colours[] = {u"E6503C", u"3C82D2", u"5AAA50"};
    for (int day = 0; day <= 14; ++day)
        for (int k = 0; k < 3; ++k)
            s.Call(u"AddPoint", {double(day), 12 + 4 * k + 3 * std::sin(day / (2.0 + k)), colours[k], sensors[k]});
    s.Put(u"XAxisText", u"Day");
    s.Put(u"YAxisText", u"Temperature");
}

void PlainLines(Script& s) {
    AddReadings(s);
    s.Put(u"Title", u"Temperatures");
    s.Put(u"TitleX", std::int32_t(50));
    s.Put(u"TitleY", std::int32_t(20));
    s.Put(u"ShowGrid", true);
    s.Put(u"GridColor", u"C8C8C8");
}

// Every symbol, markers, annotated points and an extra line.
void AnnotatedLines(Script& s) {
    AddReadings(s);
    s.Put(u"PointStyle", std::int32_t(6));
    s.Put(u"PointSize", std::int32_t(3));
    s.Put(u"LineWidth", std::int32_t(2));
    s.Put(u"PlotAreaColor", u"FFF8DC");
    s.Put(u"ShowPlotBorder", true);
    s.Put(u"XValuesVertical", false);
    for (int style = 1; style <= 8; ++style)
        s.Call(u"AddMarker", {1.5 * style, 26.0, std::int32_t(style), std::int32_t(3), u"965AC8"});
    s.Put(u"LineGraphTextBorder", true);
    s.Put(u"LineGraphTextLeader", true);
    s.Put(u"LineGraphTextX", std::int32_t(12));
    s.Put(u"LineGraphTextY", std::int32_t(18));
    s.Call(u"AddLineGraphText", {u"Heating on\nat 7:00", 3.0f, 13.0f, 0.0f});
    s.Call(u"AddLineGraphText", {u"peak", 10.0f, 22.0f, 90.0f});
    s.Call(u"AddExtraLine", {std::int32_t(50), std::int32_t(130), std::int32_t(300), std::int32_t(130),
                             std::int32_t(1), std::int32_t(1), std::int32_t(0x3C3CC8)});
}

// Negative parts on both axes and user labels on the X axis.
void NegativeAndLabels(Script& s) {
    for (int i = -6; i <= 8; ++i) s.Call(u"AddPoint", {double(i), 0.4 * i * i - 6, u"3C82D2", u"curve"});
    s.Put(u"XAxisNegative", std::int32_t(90));
    s.Put(u"YAxisNegative", std::int32_t(60));
    s.Put(u"OriginX", std::int32_t(140));
    s.Put(u"OriginY", std::int32_t(190));
    s.Put(u"XGrad", 2.0);
    s.Put(u"XTop", 8.0);
    s.Put(u"UseXAxisLabels", true);
    s.Call(u"AddXValue", {-4.0, u"cold"});
    s.Call(u"AddXValue", {4.0, u"warm"});
    s.Put(u"ShowLegend", false);
}

// Twelve months with grid, totals, a trend line and a target line over the bars.
void MonthlyBars(Script& s) {
    const char16_t* months[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    const double sales[] = {42, 38, 51, 47, 60, 72, 68, 75, 63, 55, 49, 70};
    for (int i = 0; i < 12; ++i) s.Call(u"AddData", {months[i], sales[i], u"3C82D2"});
    for (int i = 0; i < 12; ++i) s.Call(u"AddPoint", {double(i), 50.0 + 2 * i, u"E6503C", u"Target"});
    s.Put(u"ShowGrid", true);
    s.Put(u"ShowBarTotal", true);
    s.Put(u"ShowTrendLine", true);
    s.Put(u"TrendLineColor", u"5AAA50");
    s.Put(u"TrendLineName", u"Trend");
    s.Put(u"ShowLinesWithBars", true);
    s.Put(u"Title", u"Monthly sales");
    s.Put(u"TitleX", std::int32_t(10));
    s.Put(u"TitleY", std::int32_t(8));
}

// Gains and losses on horizontal bars: names move right of the axis for losses.
void ProfitBars(Script& s) {
    AddRegions(s);
    s.Call(u"AddData", {u"Overseas", -35.0, u"E6503C"});
    s.Put(u"VerticalBars", false);
    s.Put(u"OriginX", std::int32_t(120));
    s.Put(u"YAxisNegative", std::int32_t(60));
    s.Put(u"ShowBarTotal", true);
    s.Put(u"ShowGrid", true);
    s.Put(u"ShowPlotBorder", true);
    s.Put(u"PlotAreaColor", u"FFF8DC");
}

void AddQuarters(Script& s) {
    const char16_t* products[] = {u"Tea", u"Coffee", u"Cocoa"};
    const char16_t* colours[] = {u"5AAA50", u"965AC8", u"FABE32"};
    const double values[4][3] = {{12, 20, 5}, {15, 22, 4}, {18, 19, 9}, {21, 25, 12}};
    const char16_t* quarters[] = {u"Q1", u"Q2", u"Q3", u"Q4"};
    for (int q = 0; q < 4; ++q)
        for (int p = 0; p < 3; ++p) s.Call(u"AddGroupedData", {quarters[q], products[p], values[q][p], colours[p]});
}

void StackedQuarters(Script& s) {
    AddQuarters(s);
    s.Put(u"ShowStackedValue", true);
    s.Put(u"ShowBarTotal", true);
    s.Put(u"ShowGrid", true);
}

void HorizontalStacked(Script& s) {
    AddQuarters(s);
    s.Put(u"VerticalBars", false);
    s.Put(u"ShowStackedValue", true);
    s.Put(u"StackedTextAlign", std::int32_t(pv::stCentreH));
    s.Put(u"ShowBarTotal", true);
}

const std::vector<Chart>& Charts() {
    static const std::vector<Chart> charts = {
        {"pie", u"Pie", AddRegions, {kPNG, kGIF, kJPG, kBMP}},
        {"pie_percent", u"Pie", PercentPie, {kPNG}},
        {"pie_title_texts", u"Pie", TitledPie, {kPNG}},
        {"pie_transparent", u"Pie", TransparentPie, {kPNG, kGIF}},
        {"pie_many", u"Pie", ManyWedges, {kGIF, kPNG}},
        {"line", u"Line", PlainLines, {kPNG, kGIF, kJPG, kBMP}},
        {"line_annotated", u"Line", AnnotatedLines, {kPNG}},
        {"line_negative_labels", u"Line", NegativeAndLabels, {kPNG}},
        {"bars", u"Bar", MonthlyBars, {kPNG, kGIF, kJPG, kBMP}},
        {"bars_horizontal", u"Bar", ProfitBars, {kPNG, kGIF}},
        {"stacked", u"StackedBar", StackedQuarters, {kPNG, kGIF, kJPG, kBMP}},
        {"stacked_horizontal", u"StackedBar", HorizontalStacked, {kPNG, kGIF}},
    };
    return charts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gallery <outdir>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    int failures = 0;
    for (const Picture& p : Pictures()) {
        try {
            pv::TBitmap bitmap;
            p.draw(bitmap);
            const std::vector<std::uint8_t> bytes = pv::EncodeBmp(bitmap);
            const std::filesystem::path file = dir / (std::string(p.name) + ".bmp");
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) throw std::runtime_error("cannot write " + file.string());
            std::printf("%s\n", file.string().c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", p.name, e.what());
            ++failures;
        }
    }
    for (const Chart& chart : Charts()) {
        try {
            Script script;
            chart.make(script);
            for (const Format& f : chart.formats) {
                const std::filesystem::path file = dir / (std::string(chart.name) + f.extension);
                script.Call(std::u16string(u"Save") + f.name + chart.kind, {pv::FromUtf8(file.string())});
                std::printf("%s\n", file.string().c_str());
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", chart.name, e.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
