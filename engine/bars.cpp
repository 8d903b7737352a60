// Vertical and horizontal bar charts: not built yet.
#include "engine/plotvane.h"
#include "platform/errors.h"

namespace pv {

void TPlotvane::DrawVBarChart() { throw ENotImplemented(); }

void TPlotvane::DrawHBarChart() { throw ENotImplemented(); }

}  // namespace pv
