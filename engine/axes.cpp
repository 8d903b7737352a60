// Value axes and grid: built with the bar charts.
#include "engine/plotvane.h"
#include "platform/errors.h"

namespace pv {

void TPlotvane::DrawVerticalValueAxis(TGraphType) { throw ENotImplemented(); }

void TPlotvane::DrawHorizontalValueAxis(TGraphType) { throw ENotImplemented(); }

void TPlotvane::DrawGrid(TGraphType) { throw ENotImplemented(); }

}  // namespace pv
