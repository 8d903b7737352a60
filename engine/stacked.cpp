// Vertical and horizontal stacked bar charts: not built yet.
#include "engine/plotvane.h"
#include "platform/errors.h"

namespace pv {

void TPlotvane::DrawVStackedBarChart() { throw ENotImplemented(); }

void TPlotvane::DrawHStackedBarChart() { throw ENotImplemented(); }

}  // namespace pv
