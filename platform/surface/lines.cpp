// Lines and polygon fills.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "platform/surface/raster.h"

namespace pv::raster {
namespace {

i64 Abs(i64 v) { return v < 0 ? -v : v; }
int Sign(i64 v) { return (v > 0) - (v < 0); }

constexpr void SetStep(TDash& dash, int step) { dash.mask[std::size_t(step >> 6)] |= std::uint64_t(1) << (step & 63); }

// Pattern from its alternating on and off run lengths.
constexpr TDash MakeDash(std::initializer_list<int> runs) {
    TDash dash{{0, 0}, 0};
    bool on = true;
    for (int run : runs) {
        for (int i = 0; i < run; ++i, ++dash.period)
            if (on) SetStep(dash, dash.period);
        on = !on;
    }
    return dash;
}

// The cosmetic patterns of a one-pixel pen.
constexpr TDash kSolid = MakeDash({1});
constexpr TDash kDash = MakeDash({18, 6});
constexpr TDash kDot = MakeDash({1, 1});
constexpr TDash kDashDot = MakeDash({9, 6, 3, 6});
constexpr TDash kDashDotDot = MakeDash({9, 3, 3, 3, 3, 3});

// Where the minor coordinate of a line stands at step t: offset = round-half-up
// of t * minor / steps, kept as quotient and remainder of (2 t minor + steps) / (2 steps).
struct TLineOffset {
    i64 offset;
    i64 remainder;
};

TLineOffset OffsetAt(i64 t, i64 minor, i64 steps) {
    if (t == 0) return {0, steps};  // a line's start, unclipped
    const i64 denominator = 2 * steps;
    i64 numerator = 0;
    if (!__builtin_mul_overflow(2 * t, minor, &numerator) && numerator <= std::numeric_limits<i64>::max() - steps) {
        numerator += steps;
        return {numerator / denominator, numerator % denominator};
    }
    // Only for lines thousands of millions of pixels long: close is enough.
    const long double exact = (static_cast<long double>(2 * t) * minor + steps) / denominator;
    const i64 offset = i64(std::floor(exact));
    const i64 remainder = std::clamp<i64>(i64((exact - offset) * denominator), 0, denominator - 1);
    return {offset, remainder};
}

// Open interval of x on which c * x + k lies strictly between lo and hi.
struct TInterval {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool Empty() const { return !(lo < hi); }
};

TInterval Between(double c, double k, double lo, double hi) {
    if (c == 0) return (k > lo && k < hi) ? TInterval{} : TInterval{0, 0};
    const double a = (lo - k) / c, b = (hi - k) / c;
    return c > 0 ? TInterval{a, b} : TInterval{b, a};
}

TInterval Intersect(TInterval a, TInterval b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

TInterval Hull(TInterval a, TInterval b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

TInterval DiscRow(double cx, double cy, double r, double y) {
    const double dy = y - cy;
    if (!(dy * dy < r * r)) return {0, 0};
    const double h = std::sqrt(r * r - dy * dy);
    return {cx - h, cx + h};
}

// First pixel column whose sample point (scale x) lies at or right of edge a-b
// on the sample row; a.y <= sampleY < b.y.
i64 EdgeColumn(TPoint64 a, TPoint64 b, i64 sampleY, int scale) {
    const i64 dy = b.y - a.y, dx = b.x - a.x;
    i64 run = 0, base = 0, sum = 0;
    if (!__builtin_mul_overflow(sampleY - a.y, dx, &run) && !__builtin_mul_overflow(a.x, dy, &base) &&
        !__builtin_add_overflow(run, base, &sum))
        return CeilDiv(sum, dy * scale);
    return i64(std::ceil((a.x + static_cast<long double>(sampleY - a.y) * dx / dy) / scale));
}

bool OnBitmap(const TPixelWriter& out, TPoint64 p) { return p.x >= 0 && p.x < out.Width() && p.y >= 0 && p.y < out.Height(); }

i64 ToPixel(double v) {
    constexpr double kLimit = 4.0e18;
    return i64(std::clamp(v, -kLimit, kLimit));
}

}  // namespace

TDash DashOf(TPenStyle style) {
    switch (style) {
    case TPenStyle::psDash: return kDash;
    case TPenStyle::psDot: return kDot;
    case TPenStyle::psDashDot: return kDashDot;
    case TPenStyle::psDashDotDot: return kDashDotDot;
    default: return kSolid;
    }
}

TDash StretchDash(const TDash& dash, const TScaling& scaling) {
    if (scaling.Unit()) return dash;
    TDash stretched{{0, 0}, int(std::min<i64>(scaling.Edge(dash.period), TDash::kMaxPeriod))};
    for (int i = 0; i < dash.period; ++i) {
        if (!dash.On(i)) continue;
        const i64 end = std::min<i64>(scaling.Edge(i + 1), stretched.period);
        for (i64 step = scaling.Edge(i); step < end; ++step) SetStep(stretched, int(step));
    }
    return stretched;
}

i64 ThinLine(TPixelWriter& out, TPixelWriter* gaps, TPoint64 p0, TPoint64 p1, const TDash& dash, i64 phase) {
    const i64 dx = p1.x - p0.x, dy = p1.y - p0.y;
    const bool xMajor = Abs(dx) >= Abs(dy);
    const i64 steps = xMajor ? Abs(dx) : Abs(dy);
    if (steps == 0) return 0;
    const i64 minor = xMajor ? Abs(dy) : Abs(dx);
    const int majorSign = Sign(xMajor ? dx : dy), minorSign = Sign(xMajor ? dy : dx);
    const i64 a0 = xMajor ? p0.x : p0.y, b0 = xMajor ? p0.y : p0.x;
    const i64 majorSize = xMajor ? out.Width() : out.Height();
    const i64 minorSize = xMajor ? out.Height() : out.Width();

    // Steps whose pixel lies on the bitmap: all of them when both ends do (most
    // lines); else first along the major axis...
    i64 first = 0, last = steps;
    if (!OnBitmap(out, p0) || !OnBitmap(out, p1)) {
        if (majorSign > 0) {
            first = std::max(first, -a0);
            last = std::min(last, majorSize - a0);
        } else {
            first = std::max(first, a0 - majorSize + 1);
            last = std::min(last, a0 + 1);
        }
        // ...then where the minor offset stays in [kLow, kHigh].
        if (minor == 0) {
            if (b0 < 0 || b0 >= minorSize) return steps;
        } else {
            const i64 kLow = minorSign > 0 ? -b0 : b0 - minorSize + 1;
            const i64 kHigh = minorSign > 0 ? minorSize - 1 - b0 : b0;
            first = std::max(first, CeilMulDiv(2 * kLow - 1, steps, 2 * minor));
            last = std::min(last, CeilMulDiv(2 * kHigh + 1, steps, 2 * minor));
        }
        if (first >= last) return steps;
    }

    TLineOffset at = OffsetAt(first, minor, steps);
    const i64 denominator = 2 * steps;
    i64 pattern = dash.StepOf(first + phase);
    for (i64 t = first; t < last; ++t) {
        TPixelWriter* to = dash.On(pattern) ? &out : gaps;
        if (to) {
            const i64 a = a0 + majorSign * t, b = b0 + minorSign * at.offset;
            xMajor ? to->Dot(a, b) : to->Dot(b, a);
        }
        if (++pattern == dash.period) pattern = 0;
        at.remainder += 2 * minor;
        if (at.remainder >= denominator) {
            at.remainder -= denominator;
            ++at.offset;
        }
    }
    return steps;
}

i64 ScaledThinLine(TPixelWriter& out, TPixelWriter* gaps, TPoint64 p0, TPoint64 p1, const TScaling& scaling,
                   const TDash& dash, i64 phase) {
    if (scaling.Unit()) return ThinLine(out, gaps, p0, p1, dash, phase);
    const bool xMajor = Abs(p1.x - p0.x) >= Abs(p1.y - p0.y);
    // Along the major axis the line covers whole blocks: running backwards, it
    // starts at the far pixel of its first block and stops at that of its end block.
    const auto major = [&](i64 from, i64 to) {
        return to >= from ? std::array<i64, 2>{scaling.Edge(from), scaling.Edge(to)}
                          : std::array<i64, 2>{scaling.Edge(from + 1) - 1, scaling.Edge(to + 1) - 1};
    };
    TPoint64 a, b;
    if (xMajor) {
        const auto [from, to] = major(p0.x, p1.x);
        a = {from, scaling.Edge(p0.y)};
        b = {to, scaling.Edge(p1.y)};
    } else {
        const auto [from, to] = major(p0.y, p1.y);
        a = {scaling.Edge(p0.x), from};
        b = {scaling.Edge(p1.x), to};
    }
    // The copies lie side by side across the axis ThinLine steps along.
    const bool acrossY = Abs(b.x - a.x) >= Abs(b.y - a.y);
    i64 steps = 0;
    for (i64 k = 0; k < scaling.Across(1); ++k) {
        const TPoint64 offset = acrossY ? TPoint64{0, k} : TPoint64{k, 0};
        steps = ThinLine(out, gaps, {a.x + offset.x, a.y + offset.y}, {b.x + offset.x, b.y + offset.y}, dash, phase);
    }
    return steps;
}

void WideLine(TPixelWriter& out, TPoint64 p0, TPoint64 p1, int width, const TScaling& scaling) {
    if (p0.x == p1.x && p0.y == p1.y) return;
    // An even width has one more pixel before the line than after it.
    const double shift = width % 2 == 0 ? -0.5 : 0.0;
    const double r = scaling.Across(width) / 2.0;
    const double ax = scaling.Centre(double(p0.x) + shift), ay = scaling.Centre(double(p0.y) + shift);
    const double bx = scaling.Centre(double(p1.x) + shift), by = scaling.Centre(double(p1.y) + shift);
    const double length = std::hypot(bx - ax, by - ay);
    const double ux = (bx - ax) / length, uy = (by - ay) / length;

    const TRows rows = ClipRows(out, ToPixel(std::floor(std::min(ay, by) - r)) + 1,
                                ToPixel(std::ceil(std::max(ay, by) + r)));
    for (i64 y = rows.first; y < rows.last; ++y) {
        const double fy = double(y);
        // Along the line within [0, length], across it within (-r, r).
        const TInterval band = Intersect(Between(ux, (fy - ay) * uy - ax * ux, -1e-9, length + 1e-9),
                                         Between(-uy, (fy - ay) * ux + ax * uy, -r, r));
        const TInterval row = Hull(Hull(DiscRow(ax, ay, r, fy), DiscRow(bx, by, r, fy)), band);
        if (row.Empty()) continue;
        out.Span(y, ToPixel(std::floor(row.lo)) + 1, ToPixel(std::ceil(row.hi)));
    }
}

void FillPolygon(TPixelWriter& out, std::span<const TPoint64> points, int scale) {
    if (points.size() < 3) return;
    i64 top = points[0].y, bottom = points[0].y;
    for (const TPoint64& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const TRows rows = ClipRows(out, CeilDiv(top, scale), CeilDiv(bottom, scale));
    std::vector<i64> crossings;
    crossings.reserve(points.size());
    for (i64 y = rows.first; y < rows.last; ++y) {
        const i64 sampleY = y * scale;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            TPoint64 a = points[i], b = points[i + 1 < points.size() ? i + 1 : 0];
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            if (sampleY >= a.y && sampleY < b.y) crossings.push_back(EdgeColumn(a, b, sampleY, scale));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) out.Span(y, crossings[i], crossings[i + 1]);
    }
}

}  // namespace pv::raster
