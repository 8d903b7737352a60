// Drawing one line as the text layer lays it out (faces per character,
// bidirectional order, shaping; Latin at hinted advances without kerning), with
// underline and strike-out across the advance width, all turned about the
// reference point. Quarter turns move whole pixels (pixel
// (x, y) goes where its centre goes), so turned text has exactly the pixels of
// upright text; other angles use outlines rotated before rendering, placed at
// the rounded turned pen positions.
#include "platform/text/text.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"
#include "platform/text/fontstore.h"
#include "platform/text/utf.h"

namespace pv::text {
namespace {

int NormalEscapement(int escapement) { return (escapement % 3600 + 3600) % 3600; }

// Counter-clockwise on screen (y down) by escapement tenths of a degree; exact for quarter turns.
struct Turn {
    double c = 1, s = 0;
    explicit Turn(int escapement) {
        static constexpr double kQuarter[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        if (escapement % 900 == 0) {
            c = kQuarter[escapement / 900][0];
            s = kQuarter[escapement / 900][1];
        } else {
            const double a = escapement * M_PI / 1800.0;
            c = std::cos(a);
            s = std::sin(a);
        }
    }
    double X(double x, double y) const { return x * c + y * s; }
    double Y(double x, double y) const { return -x * s + y * c; }
};

// Nearest integer, halves to even.
int Nearest(double v) { return static_cast<int>(NearestEven(std::clamp(v, -2e9, 2e9))); }

void AddClipped(std::vector<Span>& ink, const Rect& clip, int y, long long x0, long long x1) {
    if (y < clip.top || y >= clip.bottom) return;
    x0 = std::max<long long>(x0, clip.left);
    x1 = std::min<long long>(x1, clip.right);
    if (x0 < x1) ink.push_back({y, static_cast<int>(x0), static_cast<int>(x1)});
}

void AddGlyph(std::vector<Span>& ink, const Rect& clip, const detail::GlyphInk& g, int ox, int oy) {
    if (g.ink.empty() || oy + g.bottom <= clip.top || oy + g.top >= clip.bottom ||
        ox + g.right <= clip.left || ox + g.left >= clip.right)
        return;
    const bool inside = oy + g.top >= clip.top && oy + g.bottom <= clip.bottom && ox + g.left >= clip.left &&
                        ox + g.right <= clip.right;
    if (!inside) {
        for (const Span& s : g.ink) AddClipped(ink, clip, oy + s.y, ox + s.x0, ox + s.x1);
        return;
    }
    // The usual case: the whole glyph is kept, so its spans are moved in one go.
    const size_t first = ink.size();
    ink.insert(ink.end(), g.ink.begin(), g.ink.end());
    for (size_t i = first; i < ink.size(); ++i) ink[i] = {ink[i].y + oy, ink[i].x0 + ox, ink[i].x1 + ox};
}

// Pixels whose centres lie in the turned rectangle [x0, x1) x [y0, y1).
void AddTurnedRect(std::vector<Span>& ink, const Rect& clip, const Turn& turn,
                   double x0, double y0, double x1, double y1) {
    if (x0 >= x1 || y0 >= y1) return;
    const double xs[4] = {turn.X(x0, y0), turn.X(x1, y0), turn.X(x1, y1), turn.X(x0, y1)};
    const double ys[4] = {turn.Y(x0, y0), turn.Y(x1, y0), turn.Y(x1, y1), turn.Y(x0, y1)};
    const double top = std::max<double>(*std::min_element(ys, ys + 4), clip.top);
    const double bottom = std::min<double>(*std::max_element(ys, ys + 4), clip.bottom);
    for (int row = static_cast<int>(std::floor(top)); row < bottom; ++row) {
        const double yc = row + 0.5;
        double left = INFINITY, right = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if ((ys[i] <= yc) == (ys[j] <= yc)) continue;
            const double x = xs[i] + (yc - ys[i]) * (xs[j] - xs[i]) / (ys[j] - ys[i]);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (left < right)
            AddClipped(ink, clip, row, static_cast<long long>(std::ceil(left - 0.5)),
                       static_cast<long long>(std::ceil(right - 0.5)));
    }
}

}  // namespace

Metrics GetMetrics(const FontSpec& font) { return detail::VisitGlyphs(font, {}, 0).face.cell; }

int MeasureWidth(const FontSpec& font, std::u16string_view line) {
    return static_cast<int>(std::max(0LL, detail::VisitGlyphs(font, ToCodePoints(line), 0).width));
}

Rendered Render(const FontSpec& font, std::u16string_view line, int left, int top, int escapement,
                const Rect& clip) {
    const int turned = NormalEscapement(escapement);
    const Turn turn(turned);
    Rendered out;
    const detail::LineMetrics laid = detail::VisitGlyphs(
        font, ToCodePoints(line), turned, [&](const detail::FaceMetrics& fm, const detail::GlyphInk& g, int x, int y) {
            const double px = static_cast<double>(left) + x, py = static_cast<double>(top) + fm.cell.ascent + y;
            AddGlyph(out.ink, clip, g, Nearest(turn.X(px, py)), Nearest(turn.Y(px, py)));
        });
    const detail::FaceMetrics& m = laid.face;

    const double x0 = left, x1 = static_cast<double>(left) + std::max(0LL, laid.width),
                 baseline = static_cast<double>(top) + m.cell.ascent;
    if (font.underline)
        AddTurnedRect(out.ink, clip, turn, x0, baseline + m.underlineTop, x1,
                      baseline + m.underlineTop + m.underlineThickness);
    if (font.strikeOut)
        AddTurnedRect(out.ink, clip, turn, x0, baseline + m.strikeTop, x1, baseline + m.strikeTop + m.strikeThickness);

    const double y0 = top, y1 = static_cast<double>(top) + m.cell.height;
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i)
        out.cell[i] = {Nearest(turn.X(corners[i][0], corners[i][1])), Nearest(turn.Y(corners[i][0], corners[i][1]))};
    return out;
}

}  // namespace pv::text
