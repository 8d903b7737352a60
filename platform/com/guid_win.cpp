#include <cstring>

#include "platform/com/guid.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>
#include <objbase.h>

namespace pv {

GUID NewGuid() {
    ::GUID made{};
    if (FAILED(CoCreateGuid(&made))) throw std::runtime_error("Cannot create a GUID.");
    GUID g;
    static_assert(sizeof g == sizeof made);
    std::memcpy(&g, &made, sizeof g);
    return g;
}

}  // namespace pv
