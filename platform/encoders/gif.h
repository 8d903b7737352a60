// GIF output: one frame, at most 256 colours, an optimised global colour table.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/surface.h"

namespace pv {

// A palette bitmap keeps its palette; a 24-bit bitmap is reduced to at most
// 256 colours. Unused colours are dropped and the rest ordered by use, most
// used first. When transparent, a graphic-control extension is written whose
// transparent flag is on only if transColour is in the colour table.
// Raises EInvalidGraphic for an empty picture or one wider or taller than GIF
// can describe (65535 pixels).
std::vector<std::uint8_t> EncodeGif(const TBitmap& bitmap, bool transparent, TColor transColour);

}  // namespace pv
