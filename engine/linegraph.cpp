// Line graph frame, X axis and series: not built yet.
#include "engine/plotvane.h"
#include "platform/errors.h"

namespace pv {

void TPlotvane::DrawLineGraph() { throw ENotImplemented(); }

void TPlotvane::DrawPoint(Integer, Integer, TPointStyle, Word, TColor) { throw ENotImplemented(); }

}  // namespace pv
