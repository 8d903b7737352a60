// gallery <outdir>: renders the drawing surface's test cards below into outdir as BMP.
// The charts themselves are drawn by examples/gallery.py through the Python host.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/surface/surface.h"

namespace {

using pv::RGB;
using pv::TCanvas;
using pv::TColor;

// One named test card: main calls draw on a fresh bitmap and writes the result to name plus ".bmp"
// in the output directory.
struct Picture {
    const char* name;  // file name without extension
    std::function<void(pv::TBitmap&)> draw;
};

constexpr TColor kInk = RGB(0, 0, 0);
constexpr TColor kPaper = RGB(255, 255, 255);
constexpr TColor kMark = RGB(220, 0, 0);

// Sets the size, then fills the whole bitmap with one rectangle whose pen and brush are both the
// given colour. The pen and brush stay set to that colour afterwards, so callers set them again
// before drawing.
void Clear(pv::TBitmap& b, int width, int height, TColor colour) {
    b.SetSize(width, height);
    TCanvas& c = b.Canvas();
    c.Pen = {colour, 1, pv::TPenStyle::psSolid};
    c.Brush.SetColor(colour);
    c.Rectangle(0, 0, width, height);
}

// Resets alignment and escapement and makes the brush clear, so the caption has no background box.
// These canvas settings persist after the call, which is why the drawing routines set font and
// brush again after their caption.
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
    // The pen stays red after the cross, so a caller that draws lines afterwards must set its own
    // pen. Each arm runs from 3 before to 4 past the point.
    c.Pen = {kMark, 1, pv::TPenStyle::psSolid};
    c.MoveTo(x - 3, y);
    c.LineTo(x + 4, y);
    c.MoveTo(x, y - 3);
    c.LineTo(x, y + 4);
}

// Eight lines, each 220 wide and falling 6 pixels, start 20 below the caption and are spaced 12
// apart. The last one starts at top + 104.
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
    // Width 3 applies only to the pie; the next pen assignment puts it back to 1 for the polygon.
    c.Pen.Width = 3;
    c.Brush.SetColor(RGB(160, 230, 160));
    // The bounding box is 61 pixels square. The radial points are its right middle (left + 221,
    // top + 45) and its top middle (left + 190, top + 15), so the wedge is a quarter of the
    // ellipse.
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
    // Maps an angle to a point on radius r + 0.5, with sin for x and cos for y, so angle 0 lies
    // straight below the centre. For r = 80, angle 0 gives (cx, cy + 80.5), which rounds to (cx,
    // cy + 80) or (cx, cy + 81) by the current rounding mode.
    auto at = [&](double a) {
        return pv::TPoint{int(std::nearbyint(cx + std::sin(a) * (r + 0.5))), int(std::nearbyint(cy + std::cos(a) * (r + 0.5)))};
    };
    c.Pen = {kInk, 1, pv::TPenStyle::psSolid};
    c.Brush.SetColor(kInk);
    // The box runs from cx - r to cx + r + 1, so it is 2r + 1 wide and the pixel at the centre
    // sits in its middle. The wedges use the same box.
    c.Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
    double a = 0;
    for (int i = 0; i < 6; ++i) {
        // The values add up to 100, so the six wedges close the circle at 2π. The first wedge
        // spans 0 to 0.6π.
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
            // A 3 by 3 grid 110 wide and 34 high. For example, i = 2 and j = 1 put the point at
            // (left + 270, top + 74), right-aligned on the baseline.
            const int x = left + 50 + i * 110, y = top + 40 + j * 34;
            c.Font.Size = 10;
            c.Font.Color = kInk;
            c.Brush.SetColor(RGB(200, 230, 255));
            c.SetTextAlign({hs[i], vs[j]});
            c.TextOut(x, y, u"Align gy");
            Cross(c, x, y);
        }
    // Puts the default alignment back for the text drawn after this block.
    c.SetTextAlign({});
}

void DrawAngles(TCanvas& c, int cx, int cy) {
    Caption(c, cx - 60, cy - 95, u"Turned text: every 45 degrees");
    // Escapement counts tenths of a degree: 0 to 3150 in steps of 450 gives eight texts. The six
    // leading blanks keep the visible words away from the shared centre.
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
    // The doubled backslashes make the caption show the characters \r\n literally, not a line
    // break.
    Caption(c, left, top, u"Several lines\\r\\n, right-aligned");
    c.Font.Size = 10;
    c.Font.Color = kInk;
    c.Brush.SetColor(RGB(230, 255, 230));
    c.SetTextAlign({pv::THAlign::Right, pv::TVAlign::Top});
    // The text mixes CR LF and a lone LF between its lines. Each line is right-aligned on x = left
    // + 180.
    c.TextOutLines(left + 180, top + 20, u"First line\r\nsecond\nthird, longest line");
    Cross(c, left + 180, top + 20);
    c.SetTextAlign({});
}

void TestCard(pv::TBitmap& b) {
    // The pixel format is set before Clear calls SetSize.
    b.SetPixelFormat(pv::TPixelFormat::pf24bit);
    Clear(b, 760, 560, kPaper);
    TCanvas& c = b.Canvas();
    DrawPens(c, 10, 10);
    DrawShapes(c, 300, 10);
    DrawPie(c, 110, 290, 80);
    DrawAlignments(c, 230, 130);
    DrawAngles(c, 640, 300);
    DrawLines(c, 230, 290);
    // A dotted frame inset 2 pixels on each side of the 760 by 560 card.
    c.Pen = {kInk, 1, pv::TPenStyle::psDot};
    c.Brush.SetStyle(pv::TBrushStyle::bsClear);
    c.Rectangle(2, 2, 758, 558);
}

// The same kind of drawing on a 16-colour palette: only these colours appear.
void PaletteCard(pv::TBitmap& b) {
    b.SetPixelFormat(pv::TPixelFormat::pf4bit);
    // Ten colours: paper, ink and mark, the six pie colours, and the light blue behind the text.
    b.SetPalette({kPaper, kInk, kMark, RGB(230, 80, 60), RGB(250, 190, 50), RGB(90, 170, 80), RGB(60, 130, 210),
                  RGB(150, 90, 200), RGB(120, 120, 120), RGB(200, 230, 255)});
    Clear(b, 400, 300, kPaper);
    TCanvas& c = b.Canvas();
    DrawPie(c, 120, 150, 90);
    c.Font.Size = 12;
    c.Font.Color = kInk;
    c.Brush.SetColor(RGB(200, 230, 255));
    c.TextOut(230, 40, u"4-bit palette");
    // 900 tenths of a degree, so the text is turned a quarter turn.
    c.Font.Escapement = 900;
    c.TextOut(360, 260, u"turned 90");
}

const std::vector<Picture>& Pictures() {
    // Built once, on the first call. Its order is the order in which files are written and
    // printed.
    static const std::vector<Picture> pictures = {
        {"testcard", TestCard},
        {"palettecard", PaletteCard},
    };
    return pictures;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2. Any picture that fails makes the exit 1, after all
    // pictures have been tried.
    if (argc != 2) {
        std::fprintf(stderr, "usage: gallery <outdir>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    int failures = 0;
    for (const Picture& p : Pictures()) {
        // Each picture has its own try, so one failure is reported on stderr and the loop goes on.
        // The directory is not created here; if it is missing, the stream fails and the picture
        // counts as a failure.
        try {
            pv::TBitmap bitmap;
            p.draw(bitmap);
            const std::vector<std::uint8_t> bytes = pv::EncodeBmp(bitmap);
            const std::filesystem::path file = dir / (std::string(p.name) + ".bmp");
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // Checked after the write, so it covers both a file that would not open and a write
            // that failed.
            if (!out) throw std::runtime_error("cannot write " + file.string());
            std::printf("%s\n", file.string().c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", p.name, e.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
