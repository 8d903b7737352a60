// Trend line and lines over bars: not built yet.
#include "engine/plotvane.h"
#include "platform/errors.h"

namespace pv {

void TPlotvane::DrawTrendLine(TGraphType) { throw ENotImplemented(); }

void TPlotvane::DrawLinesWithBars(TGraphType) { throw ENotImplemented(); }

}  // namespace pv
