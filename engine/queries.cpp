// Coordinate queries: values at pixels of the last line graph, and pixels of the
// last picture.
#include <cstdint>

#include "engine/plotvane.h"

namespace pv {

// The scale of the last line graph (XLinePX, YLinePX, kept when other graph types
// render). Until a rendering has filled the read-back values, after creation and
// after ClearData, every pixel reads 0. The pixel difference is taken in whole
// numbers, the division in floating point.
double TPlotvane::GraphX(Integer pixelX) const {
    if (FXPixelsPerUnit == 0 || XLinePX == 0) return 0;
    return FXOffset + double(std::int64_t(pixelX) - FOriginX) / XLinePX;
}

double TPlotvane::GraphY(Integer pixelY) const {
    if (FYPixelsPerUnit == 0 || YLinePX == 0) return 0;
    return FYOffset - double(std::int64_t(pixelY) - FOriginY) / YLinePX;
}

TColor TPlotvane::PixelColour(Integer x, Integer y) const {
    return FBitmap ? FBitmap->Pixel(x, y) : TColor(0xFFFFFFFF);
}

}  // namespace pv
