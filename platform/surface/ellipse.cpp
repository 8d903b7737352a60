// Ellipse rows, outline rings and pie sectors.
#include <algorithm>

#include "platform/surface/raster.h"

namespace pv::raster {
namespace {

TRange Meet(TRange a, TRange b) { return {std::max(a.x0, b.x0), std::min(a.x1, b.x1)}; }

}  // namespace

TRange TEllipseRows::Compute(i64 y) const {
    if (box_.Empty() || y < box_.top || y >= box_.bottom) return {};
    const double w = double(box_.right - box_.left), h = double(box_.bottom - box_.top);
    // Offsets from the centre in half pixels: the pixel centre is inside when
    // (dx / w)^2 + (dy / h)^2 <= 1.
    const double dy = double(2 * y + 1 - (box_.top + box_.bottom));
    const i64 reach = i64(std::floor(w * std::sqrt(std::max(0.0, (h - dy) * (h + dy))) / h));
    const i64 twiceCentre = box_.left + box_.right - 1;  // mirror of x is twiceCentre - x
    const i64 right = FloorDiv(twiceCentre + reach, 2);
    return {twiceCentre - right, right + 1};
}

TEllipseRing::TEllipseRing(TBox outer, i64 thickness)
    : outer_(outer), inner_(outer.Grown(-thickness, -thickness)), thickness_(thickness) {}

TRange TEllipseRing::Inside(i64 y) const {
    if (thickness_ > 1) return inner_.Row(y);
    // One pixel wide: a pixel is inside when its four neighbours are in the ellipse.
    const TRange row = outer_.Row(y), above = outer_.Row(y - 1), below = outer_.Row(y + 1);
    if (row.Empty() || above.Empty() || below.Empty()) return {};
    return Meet(Meet(TRange{row.x0 + 1, row.x1 - 1}, above), below);
}

void TRingStamp::Remake(const TBox& box, i64 thickness) {
    const i64 width = box.right - box.left, height = box.bottom - box.top;
    if (height > kMaxRows) {
        tall_.emplace(box, thickness);
        return;
    }
    tall_.reset();
    if (width != width_ || height != height_ || thickness != thickness_) {
        const TEllipseRing atOrigin({0, 0, width, height}, thickness);
        rows_.resize(std::size_t(std::max<i64>(height, 0)));
        for (i64 y = 0; y < height; ++y) rows_[std::size_t(y)] = {atOrigin.Outer(y), atOrigin.Inside(y)};
        width_ = width, height_ = height, thickness_ = thickness;
    }
}

TSector::TSector(TPoint64 centre2, TPoint64 from, TPoint64 to, TPoint64 rayCentre2) : centre2_(centre2) {
    if (from.x == to.x && from.y == to.y) return;  // the same point asks for the whole turn
    auto ray = [&](TPoint64 p) {
        TPoint64 d{2 * p.x - rayCentre2.x, 2 * p.y - rayCentre2.y};
        if (d.x == 0 && d.y == 0) d.x = 1;  // a point on the centre counts as pointing right
        return d;
    };
    start_ = ray(from);
    end_ = ray(to);
    // > 0 when the end ray lies less than half a turn counter-clockwise (on screen) of the start.
    const double turn = double(start_.y) * double(end_.x) - double(start_.x) * double(end_.y);
    const double along = double(start_.x) * double(end_.x) + double(start_.y) * double(end_.y);
    // Rays the same way from two points on one ray (a tiny wedge whose ends
    // rounded onto it) sweep nothing.
    if (turn == 0 && along > 0)
        kind_ = TKind::None;
    else
        kind_ = turn >= 0 ? TKind::Both : TKind::Either;
    // A sweep of at most half a turn is spanned by its two rays: when both
    // point down (up), no pixel of it lies above (below) the centre.
    if (kind_ == TKind::Both) side_ = start_.y > 0 && end_.y > 0 ? 1 : start_.y < 0 && end_.y < 0 ? -1 : 0;
}

// Columns x of row y where normal . (2x - cx, 2y - cy) >= 0.
TRange TSector::HalfPlane(i64 y, TPoint64 normal) const {
    const double py = double(2 * y - centre2_.y);
    const double k = double(normal.y) * py;  // normal.x * px + k >= 0
    if (normal.x == 0) return k >= 0 ? TRange{-kUnbounded, kUnbounded} : TRange{};
    const double bound = (double(centre2_.x) - k / double(normal.x)) / 2;  // in x
    const double limit = double(kUnbounded);
    if (normal.x > 0) return {i64(std::clamp(std::ceil(bound), -limit, limit)), kUnbounded};
    return {-kUnbounded, i64(std::clamp(std::floor(bound), -limit, limit)) + 1};
}

int TSector::PartRow(i64 y, TRange (&ranges)[2]) const {
    if (kind_ == TKind::None) return 0;
    // Rows on the far side of the centre are passed without arithmetic; the
    // two rows next to it are left to the exact test.
    const i64 py = 2 * y - centre2_.y;
    if ((side_ > 0 && py < -3) || (side_ < 0 && py > 3)) return 0;
    // Counter-clockwise of the start ray, and clockwise of the end ray.
    const TRange afterStart = HalfPlane(y, {start_.y, -start_.x});
    const TRange beforeEnd = HalfPlane(y, {-end_.y, end_.x});
    if (kind_ == TKind::Both) {
        ranges[0] = Meet(afterStart, beforeEnd);
        return ranges[0].Empty() ? 0 : 1;
    }
    int n = 0;
    for (const TRange& r : {afterStart, beforeEnd})
        if (!r.Empty()) ranges[n++] = r;
    return n;
}

}  // namespace pv::raster
