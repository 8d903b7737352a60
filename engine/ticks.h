// Tick stepping shared by the value axes, the line graph's X axis and the grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/plotvane.h"

namespace pv {

// Ticks 1, 2, ... of one side of an axis, tick i at Round(i x perTick) pixels from
// the origin: at most `count` of them, none beyond `length` pixels, and none from
// the first for which `beyond(i)` holds. `draw(i, distance)` draws one.
//
// No axis is longer than 65535 pixels, so past 65536 ticks a side they would
// only pile onto the same pixels: then every k-th tick is taken, so that a
// sliver of a graduation still gives the whole axis in bounded time. Ticks on
// one pixel are drawn once, the last of them, as it would end up on top. Tick
// numbers are doubles, so that no step overflows.
template <class Beyond, class Draw>
void ForEachTick(double count, double perTick, double length, Beyond beyond, Draw draw) {
    constexpr double MaxTicksPerSide = 65536;
    // A side of L pixels holds the ticks up to (L + 1/2) / S: count one more pixel.
    const double fit = perTick > 0 ? std::min(count, (length + 1) / perTick) : count;
    const double step = fit > MaxTicksPerSide ? std::ceil(fit / MaxTicksPerSide) : 1;
    double pending = 0;  // the last tick seen, drawn once the next one leaves its pixel
    Integer pendingDistance = 0;
    for (double i = 1; i <= count && std::isfinite(i); i += step) {
        if (beyond(i)) break;
        const Integer distance = TPlotvane::RoundPixel(i * perTick);
        if (distance > length) break;
        if (pending != 0 && distance != pendingDistance) draw(pending, pendingDistance);
        pending = i;
        pendingDistance = distance;
    }
    if (pending != 0) draw(pending, pendingDistance);
}

// One axis's graduation: tick i of the positive side stands for offset + i x grad,
// tick j of the negative side for offset - j x grad; ticks lie perTick pixels apart.
struct TTickScale {
    double grad, offset, top, perTick;
};

// The positive side, up to `count` ticks, the end of the axis at `top` and `length`
// pixels. `draw(value, distance)`.
template <class Draw>
void ForPositiveTicks(const TPlotvane& pv, const TTickScale& s, double count, double length, Draw draw) {
    const auto value = [&s](double i) { return s.grad * i + s.offset; };
    ForEachTick(
        count, s.perTick, length, [&](double i) { return pv.IsBeyondAxisEnd(value(i), s.top); },
        [&](double i, Integer distance) { draw(value(i), distance); });
}

// The negative side, down to `length` pixels; none without a pixel scale.
template <class Draw>
void ForNegativeTicks(const TTickScale& s, double length, Draw draw) {
    if (!(s.perTick > 0)) return;
    ForEachTick(
        std::numeric_limits<double>::infinity(), s.perTick, length, [](double) { return false; },
        [&](double j, Integer distance) { draw(s.offset - s.grad * j, distance); });
}

}  // namespace pv
