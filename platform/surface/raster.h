// Inside the surface: shapes turned into clipped spans. Coordinates are 64-bit so
// that any int a script passes, plus a pen's half width, stays exact; loops only
// ever run over rows and columns that lie on the bitmap.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/surface/pixelwriter.h"
#include "platform/surface/surface.h"

namespace pv::raster {

using i64 = std::int64_t;

struct TPoint64 {
    i64 x = 0;
    i64 y = 0;
};

// Columns [x0, x1) of one row; empty when x0 >= x1.
struct TRange {
    i64 x0 = 0;
    i64 x1 = 0;
    bool Empty() const { return x0 >= x1; }
};

// Pixels [left, right) x [top, bottom).
struct TBox {
    i64 left = 0;
    i64 top = 0;
    i64 right = 0;
    i64 bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    TBox Grown(i64 before, i64 after) const { return {left - before, top - before, right + after, bottom + after}; }
};

// Canvas units to raster pixels at `factor` pixels per unit. A canvas coordinate
// names a pixel edge, so the unit pixel [x, x + 1) becomes the block
// [Edge(x), Edge(x + 1)) and a picture is drawn magnified. At 1 every mapping is
// the identity, which keeps unscaled pictures exactly as they were.
struct TScaling {
    double factor = 1;

    bool Unit() const { return factor == 1; }
    // round(factor x c), halves up; blocks of consecutive units tile the row.
    i64 Edge(i64 c) const { return Unit() ? c : i64(std::floor(factor * double(c) + 0.5)); }
    TBox Box(const TBox& b) const { return {Edge(b.left), Edge(b.top), Edge(b.right), Edge(b.bottom)}; }
    // Whole pixels across a length of `units` (a positive length keeps at least one).
    i64 Across(i64 units) const { return Unit() ? units : std::max<i64>(1, Edge(units)); }
    // Where a pixel-centre coordinate of the unit picture lands, as a pixel-centre coordinate.
    double Centre(double c) const { return factor * (c + 0.5) - 0.5; }
    // Sub-pixel steps per pixel of polygon vertices (see FillPolygon), and a unit
    // pixel-centre vertex on that grid.
    int Grid() const { return Unit() ? 1 : 256; }
    TPoint64 OnGrid(TPoint64 p) const {
        if (Unit()) return p;
        return {std::llround(Centre(double(p.x)) * 256), std::llround(Centre(double(p.y)) * 256)};
    }
};

constexpr i64 FloorDiv(i64 a, i64 b) {  // b > 0
    const i64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

constexpr i64 CeilDiv(i64 a, i64 b) {  // b > 0
    const i64 q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Ceiling of a * b / c for c > 0: exact while a * b fits in 64 bits, which covers
// every picture; beyond that (coordinates near the int limits) within a pixel.
inline i64 CeilMulDiv(i64 a, i64 b, i64 c) {
    i64 product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return CeilDiv(product, c);
    return i64(std::ceil(static_cast<long double>(a) * b / c));
}

// Sorted corners: a box given right-to-left or bottom-to-top is the same box.
inline TBox BoxOf(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Rows [first, last) of a range of y, cut to the bitmap. A bitmap without
// columns has no row to visit, however tall it is.
struct TRows {
    i64 first = 0;
    i64 last = 0;
};
inline TRows ClipRows(const TPixelWriter& out, i64 top, i64 bottom) {
    if (out.Width() <= 0) return {};
    return {top < 0 ? 0 : top, bottom > out.Height() ? out.Height() : bottom};
}

// On/off pattern of a one-pixel pen, one bit per step from the low bit; long
// enough for the longest pattern at the largest canvas scale.
struct TDash {
    static constexpr int kMaxPeriod = 128;
    std::array<std::uint64_t, 2> mask{1, 0};
    int period = 1;
    // Step `i` of one period, 0 <= i < period.
    bool On(i64 i) const { return (mask[std::size_t(i >> 6)] >> (i & 63)) & 1; }
    // Where step `n` (n >= 0) falls in a period; a solid pen's lines spare the division.
    i64 StepOf(i64 n) const { return period == 1 ? 0 : n % period; }
};
TDash DashOf(TPenStyle style);
// The pattern for a line magnified by `scaling`: unit step i covers steps [Edge(i), Edge(i + 1)).
TDash StretchDash(const TDash& dash, const TScaling& scaling);

// Fills the pixels of a box.
inline void FillBox(TPixelWriter& out, const TBox& box) {
    const TRows rows = ClipRows(out, box.top, box.bottom);
    for (i64 y = rows.first; y < rows.last; ++y) out.Span(y, box.left, box.right);
}

// How the pen draws: nothing (clear), or `width` pixels across. One-pixel pens
// keep their dash pattern; wider ones draw solid.
struct TStroke {
    bool visible;
    int width;
    bool insideFrame;
    TDash dash;
    bool Patterned() const { return dash.period > 1; }
};

inline TStroke StrokeOf(const TPen& pen) {
    const int width = std::max(pen.Width, 1);
    const bool solid =
        pen.Style == TPenStyle::psSolid || pen.Style == TPenStyle::psClear || pen.Style == TPenStyle::psInsideFrame;
    return {pen.Style != TPenStyle::psClear, width, pen.Style == TPenStyle::psInsideFrame,
            width == 1 && !solid ? DashOf(pen.Style) : TDash{}};
}

// Box of the outline's outside edge: a centred pen reaches half its width
// (the odd pixel before the line) beyond the outermost pixels.
inline TBox OutlineBox(const TBox& box, const TStroke& stroke) {
    if (stroke.insideFrame) return box;
    return box.Grown(stroke.width / 2, (stroke.width - 1) / 2);
}

// A one-pixel line from p0 towards p1 without the end pixel. The pattern runs
// from step `phase`; its gaps go to `gaps` when given (an opaque background).
// Returns the number of steps, so a path can carry the pattern on.
i64 ThinLine(TPixelWriter& out, TPixelWriter* gaps, TPoint64 p0, TPoint64 p1, const TDash& dash, i64 phase);
// The one-pixel canvas line p0-p1 (canvas units, end excluded) magnified: as many
// thin lines side by side along the minor axis as a unit is pixels wide, running
// over the blocks of the unit line's pixels; `dash` is already stretched. Returns
// the steps taken, as ThinLine does.
i64 ScaledThinLine(TPixelWriter& out, TPixelWriter* gaps, TPoint64 p0, TPoint64 p1, const TScaling& scaling,
                   const TDash& dash, i64 phase);
// A solid line `width` canvas pixels across (width > 1), centred on p0-p1 (canvas
// units), round ends; magnified by `scaling`, `width` becoming Across(width).
void WideLine(TPixelWriter& out, TPoint64 p0, TPoint64 p1, int width, const TScaling& scaling = {});
// Pixels inside the polygon (even-odd), right and bottom edges excluded as with
// rectangles. Points are in 1/scale pixel; pixel (x, y) is sampled at
// (scale x, scale y), so scale 2 with corners shifted by -1 samples pixel centres.
void FillPolygon(TPixelWriter& out, std::span<const TPoint64> points, int scale = 1);

// Rows of the ellipse inscribed in a box: the pixels whose centre lies inside it.
class TEllipseRows {
public:
    explicit TEllipseRows(TBox box) : box_(box) {}
    // A thin outline asks for each row three times (as itself and as the
    // neighbour of the rows around it): the last four rows are remembered.
    TRange Row(i64 y) const {
        TRemembered& slot = remembered_[std::size_t(y & 3)];
        if (slot.y != y) slot = {y, Compute(y)};
        return slot.range;
    }

private:
    struct TRemembered {
        i64 y = INT64_MIN;
        TRange range;
    };
    TRange Compute(i64 y) const;

    TBox box_;
    mutable std::array<TRemembered, 4> remembered_{};
};

// An ellipse outline `thickness` pixels wide whose outside edge is `outer`, and
// what it encloses. A thickness of 1 gives the thin, 8-connected boundary.
class TEllipseRing {
public:
    TEllipseRing(TBox outer, i64 thickness);
    TRange Outer(i64 y) const { return outer_.Row(y); }
    // The part of Outer(y) that the outline does not cover (may be empty).
    TRange Inside(i64 y) const;

private:
    TEllipseRows outer_;
    TEllipseRows inner_;
    i64 thickness_;
};

// A row of an ellipse ring: the outline's extent and the part of it the outline
// does not cover.
struct TRingRow {
    TRange outer;
    TRange inside;
};

// The rows of the last ring asked for: a ring's rows depend only on its size
// and thickness, so a run of equal symbols (and the wedges of one pie) compute
// them once, from the box's top-left corner. Rings taller than kMaxRows are
// worked out row by row, as only their rows inside the bitmap need computing.
class TRingStamp {
public:
    static constexpr i64 kMaxRows = 1024;
    // Makes Row answer for the ring of outside edge `box` and `thickness`.
    void Use(const TBox& box, i64 thickness) {
        left_ = box.left, top_ = box.top;
        if (tall_ || box.right - box.left != width_ || box.bottom - box.top != height_ || thickness != thickness_)
            Remake(box, thickness);
    }
    // Row y of the ring, and its outline's extent alone; inside the box's rows.
    TRingRow Row(i64 y) const {
        if (tall_) return {tall_->Outer(y), tall_->Inside(y)};
        const TRingRow& row = rows_[std::size_t(y - top_)];
        return {{row.outer.x0 + left_, row.outer.x1 + left_}, {row.inside.x0 + left_, row.inside.x1 + left_}};
    }
    TRange Outer(i64 y) const {
        if (tall_) return tall_->Outer(y);
        const TRange& outer = rows_[std::size_t(y - top_)].outer;
        return {outer.x0 + left_, outer.x1 + left_};
    }

private:
    void Remake(const TBox& box, i64 thickness);

    i64 width_ = -1, height_ = -1, thickness_ = -1;  // of the rows kept
    i64 left_ = 0, top_ = 0;
    std::vector<TRingRow> rows_;
    std::optional<TEllipseRing> tall_;
};

// The pixels whose centre lies in the sweep that runs counter-clockwise on the
// screen from the ray towards `from` to the ray towards `to`, about `centre2`
// (given doubled, so a box's half-pixel centre stays exact). The rays' directions
// are taken from `rayCentre2`, the centre in the frame of `from` and `to`: for a
// magnified pie, the unit one.
class TSector {
public:
    TSector(TPoint64 centre2, TPoint64 from, TPoint64 to) : TSector(centre2, from, to, centre2) {}
    TSector(TPoint64 centre2, TPoint64 from, TPoint64 to, TPoint64 rayCentre2);
    // The up to two ranges of row y inside the sweep; returns how many. A whole
    // turn (every symbol's dot) is answered here, without a call.
    int Row(i64 y, TRange (&ranges)[2]) const {
        if (kind_ != TKind::Full) return PartRow(y, ranges);
        ranges[0] = {-kUnbounded, kUnbounded};
        return 1;
    }

private:
    static constexpr i64 kUnbounded = INT64_MAX / 4;
    enum class TKind { None, Full, Both, Either };
    int PartRow(i64 y, TRange (&ranges)[2]) const;
    TRange HalfPlane(i64 y, TPoint64 normal) const;

    TPoint64 centre2_;
    TPoint64 start_;  // doubled offsets of the two rays
    TPoint64 end_;
    TKind kind_ = TKind::Full;
    int side_ = 0;  // 1: only rows below the centre can hold pixels; -1: only rows above
};

}  // namespace pv::raster
