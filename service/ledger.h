// What a document costs the server, counted before it is spent: a document is
// refused (422, naming the limit's flag) before the allocation that would take it
// over a limit, not after.
//
// Memory is a model, deterministic and measured once against the server's peak
// resident size (ledger.cpp): the document's text, every row a method
// call adds and every byte of text given to the object are held to the end; the
// answer is held twice (its body and the gzip copy); a member that paints holds
// its bitmap and encoding for as long as it runs, and SVG its text of every row. Each is charged at the most
// the measurements found it to cost, with a margin.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "service/render.h"

namespace pv::service {

// A document over one of the limits; `Flag` names it as the server's flag does.
class LimitExceeded : public std::runtime_error {
public:
    LimitExceeded(std::string_view flag, const std::string& detail) : std::runtime_error(detail), Flag(flag) {}
    std::string_view Flag;
};

// What a painting member makes of its bitmap, by the type of its result.
enum class Painting : std::uint8_t {
    Bitmap,   // nothing (DummyGraph)
    Picture,  // the encoded bytes (PNGPie...)
    Base64,   // the encoded bytes as Base64 text (Base64Out)
};

class Ledger {
public:
    // Throws LimitExceeded when the document's text alone is over the memory limit.
    Ledger(const Limits& limits, std::size_t documentBytes);

    // A method call's rows and the text of its arguments (UTF-8 bytes, counted
    // once per row they reach), or a put's text.
    void Hold(std::uint64_t rows, std::uint64_t textBytes);
    // A member about to paint a picture of `pixels`.
    void Paint(std::uint64_t pixels, Painting what) const;
    // A member about to write the chart as SVG: text for every row.
    void DrawSvg() const;
    // Bytes about to join the answer.
    void Answer(std::uint64_t bytes);

private:
    void Add(std::uint64_t bytes);
    void Check(std::uint64_t held) const;

    const Limits& limits_;
    std::uint64_t held_;
    std::uint64_t rows_ = 0;
    std::uint64_t answer_ = 0;
};

}  // namespace pv::service
