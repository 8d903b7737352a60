// The fuzz bytes read as a stream of small decisions. Past the end every read
// gives zero, so any input is a complete program for a harness.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace pv::fuzz {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    bool Empty() const { return p_ == end_; }
    std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
    bool Bool() { return Byte() & 1; }
    // Where the next read starts, and a way back there to read the same again.
    const std::uint8_t* Position() const { return p_; }
    void Seek(const std::uint8_t* at) { p_ = at; }
    // 0 .. n-1 (n at most 256).
    unsigned Pick(unsigned n) { return n ? Byte() % n : 0; }

    template <class T>
    T Raw() {
        T v{};
        std::uint8_t b[sizeof(T)]{};
        for (auto& x : b) x = Byte();
        std::memcpy(&v, b, sizeof(T));
        return v;
    }

    // Integers weighted towards the values that break arithmetic.
    std::int64_t Int() {
        switch (Pick(10)) {
        case 0: return 0;
        case 1: return -1;
        case 2: return std::numeric_limits<std::int32_t>::max();
        case 3: return std::numeric_limits<std::int32_t>::min();
        case 4: return std::numeric_limits<std::int64_t>::max();
        case 5: return std::numeric_limits<std::int64_t>::min();
        case 6: return 65535;
        case 7: return std::int8_t(Byte());
        case 8: return Raw<std::int16_t>();
        default: return Raw<std::int32_t>();
        }
    }
    // Small coordinates most of the time, extremes some of the time.
    int Coord() {
        switch (Pick(8)) {
        case 0: return std::numeric_limits<int>::max();
        case 1: return std::numeric_limits<int>::min();
        case 2: return Raw<std::int32_t>();
        case 3: return Raw<std::int16_t>();
        default: return int(Byte()) - 64;
        }
    }
    double Real() {
        switch (Pick(12)) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return std::numeric_limits<double>::infinity();
        case 2: return -std::numeric_limits<double>::infinity();
        case 3: return 1e308;
        case 4: return -1e308;
        case 5: return -0.0;
        case 6: return std::numeric_limits<double>::denorm_min();
        case 7: return std::numeric_limits<double>::max();
        case 8: return double(std::int8_t(Byte())) / 4;
        case 9: return Raw<std::int32_t>() / 100.0;
        default: return Raw<double>();
        }
    }
    // Up to `max` UTF-16 units: ASCII, a few wider characters, lone surrogates, NUL.
    std::u16string Text(unsigned max = 12) {
        std::u16string s;
        unsigned n = Pick(max + 1);
        for (unsigned i = 0; i < n; ++i) {
            switch (Pick(8)) {
            case 0: s += char16_t(0xD800 + Pick(4)); break;       // lone high surrogate
            case 1: s += char16_t(0xDC00 + Pick(4)); break;       // lone low surrogate
            case 2: s += Raw<char16_t>(); break;
            case 3: s += Bool() ? u'\0' : u'\n'; break;
            default: s += char16_t(0x20 + Pick(95)); break;
            }
        }
        return s;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

}  // namespace pv::fuzz
