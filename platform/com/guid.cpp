/*
 * Writes Data1, Data2 and Data3 as 8, 4 and 4 digits, then the eight Data4 bytes as two digits
 * each, with a dash after the second of them.
 */
#include "platform/com/guid.h"

namespace pv {

std::u16string GuidToString(const GUID& g) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string s;
    s.reserve(36);
    auto put = [&](std::uint32_t v, int count) {
        // Digits come most significant first: put(0xAB, 2) appends "AB", and put(0x5, 2) appends
        // "05".
        for (int shift = 4 * (count - 1); shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
    };
    put(g.Data1, 8);
    s += u'-';
    put(g.Data2, 4);
    s += u'-';
    put(g.Data3, 4);
    s += u'-';
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == 2) s += u'-';
        put(g.Data4[i], 2);
    }
    return s;
}

}  // namespace pv
