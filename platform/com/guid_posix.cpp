#include "platform/com/guid.h"

#include <algorithm>
#include <random>

namespace pv {

GUID NewGuid() {
    // random_device reads the kernel's entropy source; a GUID must not repeat
    // across processes, so no seeded engine stands in between.
    std::random_device source;
    std::array<std::uint8_t, 16> b;
    for (std::size_t i = 0; i < b.size(); i += 4) {
        const std::uint32_t r = source();
        for (std::size_t k = 0; k < 4; ++k) b[i + k] = std::uint8_t(r >> (8 * k));
    }
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);  // variant 10
    GUID g;
    g.Data1 = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    g.Data2 = std::uint16_t(b[4] << 8 | b[5]);
    g.Data3 = std::uint16_t(b[6] << 8 | b[7]);
    std::copy(b.begin() + 8, b.end(), g.Data4.begin());
    return g;
}

}  // namespace pv
