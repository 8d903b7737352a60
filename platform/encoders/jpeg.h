// JPEG output through libjpeg: baseline, three colour components, the
// library's defaults apart from the quality.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/surface.h"

namespace pv {

// quality goes to the library unchanged; it takes 1 to 100 and limits any
// other value to that range. The library's errors are raised as pv::Exception
// with its message; an empty picture raises EInvalidGraphic.
std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality);

}  // namespace pv
