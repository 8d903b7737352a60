// Web outputs whose drawing is still being built: they fail clearly until then.
#include "engine/plotvane.h"
#include "platform/errors.h"

namespace pv {

std::u16string TPlotvane::SVG(TGraphType) { throw Exception("Not implemented."); }

}  // namespace pv
